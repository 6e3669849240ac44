#pragma once
// The profile's notification presenter: each notification a page shows goes to the desktop's
// service, and what the user does with it goes back to the page (its onclick, its onclose). UI thread.

#include <QObject>
#include <QUrl>

#include <map>
#include <memory>

class QWebEngineNotification;
class QWebEngineProfile;
class TDesktopNotifications;

class TPageNotifications : public QObject
{
    Q_OBJECT
public:
    TPageNotifications(TDesktopNotifications *desktop, QObject *parent);
    ~TPageNotifications() override;

    // Presents the profile's notifications from now on (once however often it is called).
    void present(QWebEngineProfile *profile);

signals:
    // The user clicked a notification of that site: its window should come to the front.
    void clicked(const QUrl &origin);

private:
    void show(std::unique_ptr<QWebEngineNotification> notification);

    TDesktopNotifications *m_desktop;
    QWebEngineProfile *m_profile = nullptr;
    // By the desktop's id, until the desktop or the page ends them.
    std::map<quint64, std::unique_ptr<QWebEngineNotification>> m_shown;
};
