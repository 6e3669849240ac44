#include "engine/notifications/TDesktopNotifications.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

#include <utility>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// A service that does not answer by then is taken for missing.
constexpr int CallTimeoutMs = 5000;

// The icon as the "image-data" hint carries it: (iiibiiay), RGBA rows.
struct ImageData {
    QImage image;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ImageData &data)
{
    const QImage image = data.image.convertToFormat(QImage::Format_RGBA8888);
    argument.beginStructure();
    argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ImageData &)
{
    return argument; // only ever sent
}

// A body in the service's markup shows the page's own words, never its tags.
QString markupEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The errors that mean nobody answers for the service.
bool meansMissing(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::NoNetwork:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

Q_DECLARE_METATYPE(ImageData)

TDesktopNotifications::TDesktopNotifications(QObject *parent) : QObject(parent) {}

void TDesktopNotifications::listen()
{
    // Not before the first notification: connecting to the bus and asking it who owns the
    // service's name are calls that wait, and the program is made while its home page loads.
    if (std::exchange(m_listening, true))
        return;
    qDBusRegisterMetaType<ImageData>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Named by the service, so only the name's owner is heard (the bus checks the sender).
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                SLOT(serviceClosed(uint, uint)));
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                SLOT(serviceActionInvoked(uint, QString)));
}

quint64 TDesktopNotifications::show(const TDesktopNotification &notification, quint64 replaced)
{
    listen(); // before the service can answer about it
    const quint64 id = m_nextId++;
    m_entries.insert(id, Entry{notification, replaced});
    if (m_capabilities == Capabilities::Known)
        send(id);
    else
        askCapabilities(); // sends what waits once answered
    return id;
}

void TDesktopNotifications::close(quint64 id)
{
    const auto entry = m_entries.find(id);
    if (entry == m_entries.end())
        return;
    if (!entry->serviceId) {
        // Not taken yet: it goes the moment it is.
        entry->closing = true;
        return;
    }
    const uint serviceId = entry->serviceId;
    m_entries.erase(entry);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << serviceId;
    QDBusConnection::sessionBus().asyncCall(call, CallTimeoutMs);
}

void TDesktopNotifications::askCapabilities()
{
    if (m_capabilities == Capabilities::Asking)
        return;
    m_capabilities = Capabilities::Asking;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        const QDBusPendingReply<QStringList> reply = *answer;
        const QList<quint64> waiting = m_entries.keys();
        if (reply.isError()) {
            // Asked again with the next notification: a service may start later.
            m_capabilities = Capabilities::Unknown;
            const bool missing = meansMissing(reply.error());
            for (quint64 id : waiting)
                fail(id, missing);
            return;
        }
        m_capabilities = Capabilities::Known;
        m_markup = reply.value().contains(QStringLiteral("body-markup"));
        for (quint64 id : waiting)
            if (m_entries.contains(id) && !m_entries.value(id).sent)
                send(id);
    });
}

void TDesktopNotifications::send(quint64 id)
{
    Entry &entry = m_entries[id];
    entry.sent = true;
    const TDesktopNotification &notification = entry.notification;
    const uint replacedServiceId = m_entries.value(entry.replaced).serviceId;
    QVariantMap hints;
    const QString desktopId = QGuiApplication::desktopFileName();
    if (!desktopId.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopId);
    if (!notification.icon.isNull())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(ImageData{notification.icon}));
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call << QGuiApplication::applicationDisplayName() << replacedServiceId << desktopId << notification.summary
         << (m_markup ? markupEscaped(notification.body) : notification.body) << notification.actions << hints
         << -1;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, id](QDBusPendingCallWatcher *answer) { answered(id, answer); });
}

void TDesktopNotifications::answered(quint64 id, QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    const auto entry = m_entries.find(id);
    if (entry == m_entries.end())
        return;
    if (reply.isError()) {
        const bool missing = meansMissing(reply.error());
        if (missing)
            m_capabilities = Capabilities::Unknown; // the next service may read other things
        fail(id, missing);
        return;
    }
    // The one it replaces is this one's now.
    if (entry->replaced && m_entries.value(entry->replaced).serviceId == reply.value())
        m_entries.remove(entry->replaced);
    entry->serviceId = reply.value();
    if (entry->closing) {
        close(id);
        return;
    }
    emit shown(id);
}

void TDesktopNotifications::fail(quint64 id, bool missing)
{
    if (!m_entries.remove(id))
        return;
    emit failed(id);
    if (missing && !m_missingSaid) {
        m_missingSaid = true;
        emit serviceMissing();
    }
}

quint64 TDesktopNotifications::idOf(uint serviceId) const
{
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry)
        if (entry->serviceId == serviceId)
            return entry.key();
    return 0;
}

void TDesktopNotifications::serviceClosed(uint serviceId, uint)
{
    if (const quint64 id = idOf(serviceId)) {
        m_entries.remove(id);
        emit closed(id);
    }
}

void TDesktopNotifications::serviceActionInvoked(uint serviceId, const QString &key)
{
    if (const quint64 id = idOf(serviceId))
        emit actionInvoked(id, key);
}
