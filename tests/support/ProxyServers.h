#pragma once
// Debian's own proxy servers for the tests, on 127.0.0.1: tinyproxy (HTTP, optionally with Basic
// authentication) and Dante's danted (SOCKS4 and SOCKS5). Each runs in the foreground with a
// configuration of its own in a temporary folder, is ended by its PID, and logs to a file there.
//
// Chromium sends loopback destinations direct, so pages go through a proxy only for the agency's
// made-up hosts. tinyproxy hands every request to the test site as its upstream (the site takes
// the absolute-form request a proxy sends), so the host never needs resolving. danted resolves
// nothing for SOCKS4 (the engine sends the address it resolved itself, with the address's port: the
// host rules' port does not travel, so the agency's pages are asked for at 127.0.0.1 port 80); for
// SOCKS5 the engine sends the name, which danted can only resolve for hosts the system knows.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class RealProxy
{
public:
    virtual ~RealProxy(); // ends it by its PID
    // Writes its configuration, starts it and waits until it accepts connections.
    bool start();
    quint16 port() const { return m_port; }
    // What it has logged so far.
    QString log() const;
    // Log lines containing text.
    int logLines(const QString &text) const;
    QString errorString() const { return m_error; }

protected:
    virtual QString program() const = 0;
    virtual QStringList arguments(const QString &configFile) const = 0;
    virtual QByteArray configuration(quint16 port, const QString &logFile) const = 0;
    // The log line that says it is ready.
    virtual QString readyLine() const = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

class TinyProxy : public RealProxy
{
public:
    // Forwards everything to the site on originPort; asks for user and password when given.
    explicit TinyProxy(quint16 originPort, const QByteArray &user = {}, const QByteArray &password = {});
    // The requests it received for url (the absolute form, "http://host/path"), answered or refused.
    int requests(const QString &url) const;
    // The Via header it adds to what it forwards.
    static QByteArray via();

protected:
    QString program() const override { return QStringLiteral("tinyproxy"); }
    QStringList arguments(const QString &configFile) const override;
    QByteArray configuration(quint16 port, const QString &logFile) const override;
    QString readyLine() const override { return QStringLiteral("Accepting connections"); }

private:
    quint16 m_originPort;
    QByteArray m_user;
    QByteArray m_password;
};

class DanteProxy : public RealProxy
{
public:
    // Connections it made, or tried, for a client to port on 127.0.0.1.
    int connectionsTo(quint16 port) const;
    // Requests it refused because it could not resolve host.
    int unresolved(const QString &host) const;

protected:
    QString program() const override { return QStringLiteral("danted"); }
    QStringList arguments(const QString &configFile) const override;
    QByteArray configuration(quint16 port, const QString &logFile) const override;
    QString readyLine() const override { return QStringLiteral("running"); }
};
