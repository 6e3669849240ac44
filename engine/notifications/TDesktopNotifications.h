#pragma once
// The desktop's notification service (org.freedesktop.Notifications on the session bus, which every
// Linux desktop runs): shows, replaces and closes notifications, and tells what the user did with
// them. Nothing here waits on the service: a service that hangs or is missing never holds the
// window. UI thread.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusPendingCallWatcher;

struct TDesktopNotification {
    QString summary; // plain text
    QString body;    // plain text; made safe where the service reads markup
    QImage icon;     // none when null
    // Key and caption pairs; the key "default" is a click on the notification itself.
    QStringList actions;
};

class TDesktopNotifications : public QObject
{
    Q_OBJECT
public:
    explicit TDesktopNotifications(QObject *parent = nullptr);

    // Shows notification, in place of replaced when that one still shows (0: none). The id is
    // this program's own and never 0; its events follow.
    quint64 show(const TDesktopNotification &notification, quint64 replaced = 0);
    // Takes a notification off the screen; no closed() follows.
    void close(quint64 id);

signals:
    // The service showed it.
    void shown(quint64 id);
    void actionInvoked(quint64 id, const QString &key);
    // Gone from the screen: closed by the user, expired or taken off by the service. The last event.
    void closed(quint64 id);
    // It cannot be shown: there is no service, or it refused. The last event.
    void failed(quint64 id);
    // No service answers: raised once, the first time a notification cannot be shown.
    void serviceMissing();

private slots:
    // The service's signals, from the bus.
    void serviceClosed(uint serviceId, uint reason);
    void serviceActionInvoked(uint serviceId, const QString &key);

private:
    struct Entry {
        TDesktopNotification notification;
        quint64 replaced = 0;
        uint serviceId = 0; // 0 until the service has taken it
        bool sent = false;
        bool closing = false; // closed before the service answered
    };

    void listen();
    void askCapabilities();
    void send(quint64 id);
    void answered(quint64 id, QDBusPendingCallWatcher *call);
    quint64 idOf(uint serviceId) const;
    // Said to be unable to show id; no service at all when missing.
    void fail(quint64 id, bool missing);

    QHash<quint64, Entry> m_entries;
    quint64 m_nextId = 1;
    enum class Capabilities { Unknown, Asking, Known } m_capabilities = Capabilities::Unknown;
    bool m_markup = false; // the service reads a body as markup
    bool m_missingSaid = false;
    bool m_listening = false; // to the service's signals
};
