#pragma once
// Debian's dunst as the desktop's notification service (org.freedesktop.Notifications) on the
// suite's session bus and display, with a configuration of its own in a temporary folder: a rule
// records every notification it shows, and dunstctl acts as the user on the one on top.
// The suite runs in a session that starts no notification service by itself
// (support/with-bus-without-notifications), so there is none while this is stopped.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class NotificationServer
{
public:
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        uint id = 0; // the service's
    };

    ~NotificationServer() { (void)stop(); }
    // Starts it and waits until it owns the service's name on the bus.
    [[nodiscard]] bool start();
    // Ends it and waits until the name is free.
    [[nodiscard]] bool stop();
    // What it has shown since it started, in order.
    QList<Shown> shown() const;
    [[nodiscard]] bool waitForShown(int count, int timeoutMs = 20000) const;
    // The user's acts on the notification on top: its default action (a click on it), closing it.
    [[nodiscard]] bool click() { return control({QStringLiteral("action"), QStringLiteral("0")}); }
    [[nodiscard]] bool closeTop() { return control({QStringLiteral("close")}); }
    // How many it shows now.
    int displayed();

private:
    // dunstctl with arguments, waited for in an event loop; its output in output.
    bool control(const QStringList &arguments, QString *output = nullptr);

    QTemporaryDir m_dir;
    QProcess m_process;
};
