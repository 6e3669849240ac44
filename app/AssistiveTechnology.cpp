#include "app/AssistiveTechnology.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace AssistiveTechnology {

#if defined(Q_OS_LINUX)
namespace {

// A bus that does not answer must not hold the start-up; a running launcher answers within
// milliseconds.
constexpr int ReplyTimeoutMs = 1000;

bool statusProperty(const QDBusConnection &bus, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, ReplyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace
#endif

bool active()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return false; // no session bus to ask
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // No launcher, no assistive technology: one would have started it to find the bus. Asked
    // without activating it, as Qt's own bridge does.
    const QDBusConnectionInterface *daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon || !daemon->isServiceRegistered(QStringLiteral("org.a11y.Bus")))
        return false;
    return statusProperty(bus, QStringLiteral("IsEnabled")) || statusProperty(bus, QStringLiteral("ScreenReaderEnabled"));
#elif defined(Q_OS_WIN)
    BOOL screenReader = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &screenReader, 0) && screenReader;
#else
    return false;
#endif
}

} // namespace AssistiveTechnology
