#include "engine/notifications/TPageNotifications.h"

#include "engine/notifications/TDesktopNotifications.h"

#include <QCoreApplication>
#include <QWebEngineNotification>
#include <QWebEngineProfile>

TPageNotifications::TPageNotifications(TDesktopNotifications *desktop, QObject *parent)
    : QObject(parent), m_desktop(desktop)
{
    connect(m_desktop, &TDesktopNotifications::shown, this, [this](quint64 id) {
        if (const auto shown = m_shown.find(id); shown != m_shown.end())
            shown->second->show(); // the page's onshow
    });
    connect(m_desktop, &TDesktopNotifications::actionInvoked, this, [this](quint64 id, const QString &key) {
        const auto shown = m_shown.find(id);
        if (shown == m_shown.end() || key != QLatin1String("default"))
            return;
        const QUrl origin = shown->second->origin();
        shown->second->click(); // the page's onclick
        emit clicked(origin);
    });
    connect(m_desktop, &TDesktopNotifications::closed, this, [this](quint64 id) {
        if (const auto shown = m_shown.find(id); shown != m_shown.end()) {
            const std::unique_ptr<QWebEngineNotification> notification = std::move(shown->second);
            m_shown.erase(shown);
            notification->close(); // the page's onclose
        }
    });
    // Never shown: the page hears nothing more of it.
    connect(m_desktop, &TDesktopNotifications::failed, this, [this](quint64 id) { m_shown.erase(id); });
}

TPageNotifications::~TPageNotifications()
{
    // Nothing of the profile's may call in once this is gone.
    if (m_profile)
        m_profile->setNotificationPresenter({});
    for (const auto &shown : m_shown)
        m_desktop->close(shown.first);
}

void TPageNotifications::present(QWebEngineProfile *profile)
{
    if (m_profile)
        return;
    m_profile = profile;
    connect(profile, &QObject::destroyed, this, [this] { m_profile = nullptr; });
    profile->setNotificationPresenter(
        [this](std::unique_ptr<QWebEngineNotification> notification) { show(std::move(notification)); });
}

void TPageNotifications::show(std::unique_ptr<QWebEngineNotification> notification)
{
    // A notification with the tag of one still shown takes its place.
    quint64 replaced = 0;
    for (auto shown = m_shown.begin(); shown != m_shown.end(); ++shown) {
        if (shown->second->matches(notification.get())) {
            replaced = shown->first;
            m_shown.erase(shown);
            break;
        }
    }
    TDesktopNotification desktop;
    desktop.summary = notification->title();
    // The site stands first, so that no page can pass for another or for the program.
    const QString site = notification->origin().host();
    desktop.body = notification->message().isEmpty() ? site : site + QLatin1Char('\n') + notification->message();
    desktop.icon = notification->icon();
    desktop.actions = {QStringLiteral("default"), QCoreApplication::translate("TPageNotifications", "Show")};
    const quint64 id = m_desktop->show(desktop, replaced);
    // The page takes it back (its close(), or it went): it leaves the screen too.
    connect(notification.get(), &QWebEngineNotification::closed, this, [this, id] {
        if (const auto shown = m_shown.find(id); shown != m_shown.end()) {
            shown->second.release()->deleteLater(); // it is raising this signal
            m_shown.erase(shown);
            m_desktop->close(id);
        }
    });
    m_shown.emplace(id, std::move(notification));
}
