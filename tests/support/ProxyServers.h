#pragma once
// Debian's own proxy servers for the tests, on 127.0.0.1: tinyproxy (HTTP, optionally with Basic
// authentication) and a SOCKS4 and SOCKS5 proxy: Dante's danted where Debian has it (12), OpenSSH's
// dynamic forwarding (ssh -D through an sshd of the test's own) where it does not (13). Each
// program runs in the foreground with a configuration of its own in a temporary folder, is ended by
// its PID, and logs to a file there.
//
// Chromium sends loopback destinations direct, so pages go through a proxy only for the agency's
// made-up hosts. tinyproxy hands every request to the test site as its upstream (the site takes
// the absolute-form request a proxy sends), so the host never needs resolving. The SOCKS proxies
// resolve nothing for SOCKS4 (the engine sends the address it resolved itself, with the address's
// port: the host rules' port does not travel, so the agency's pages are asked for at 127.0.0.1 port
// 80); for SOCKS5 the engine sends the name, which the proxy (danted, or sshd for ssh -D) can only
// resolve for hosts the system knows.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class RealProxy
{
public:
    virtual ~RealProxy(); // ends its programs by their PIDs, the last started first
    // Writes its configuration, starts its programs one after the other and waits until each is
    // ready, so that it accepts connections on port().
    bool start();
    quint16 port() const { return m_port; }
    // What it has logged so far (with more than one program, each one's log under its name).
    QString log() const;
    // Log lines containing text.
    int logLines(const QString &text) const;
    QString errorString() const { return m_error; }

protected:
    // One program of the proxy, started once the one before it is ready.
    struct Program
    {
        QString program;
        QStringList arguments;
        // Its log file, in the folder (a name, not a path).
        QString logName;
        // The line it logs there once it is ready.
        QString readyLine;
        // Its standard error is that log file (what it reports before its logging is set up goes
        // there too); otherwise it writes the log itself and its standard error is the suite's.
        bool logOnStandardError = false;
    };

    // Writes what its programs need into the folder for a proxy on port and gives them in the
    // order they start; none, with fail() called, when it cannot.
    virtual QList<Program> prepare(quint16 port) = 0;

    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool writeFile(const QString &name, const QByteArray &content);
    // The log file logName of one of its programs.
    QString logOf(const QString &logName) const;
    void fail(const QString &error) { m_error = error; }

private:
    bool startProgram(const Program &program);

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QStringList m_logNames;
    quint16 m_port = 0;
    QString m_error;
};

// A proxy of one program with a configuration file of its own, which writes its log itself.
class ConfiguredProxy : public RealProxy
{
protected:
    virtual QString program() const = 0;
    virtual QStringList arguments(const QString &configFile) const = 0;
    virtual QByteArray configuration(quint16 port, const QString &logFile) const = 0;
    // The log line that says it is ready.
    virtual QString readyLine() const = 0;

private:
    QList<Program> prepare(quint16 port) override;
};

class TinyProxy : public ConfiguredProxy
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

class DanteProxy : public ConfiguredProxy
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

// OpenSSH's dynamic forwarding as a SOCKS4 and SOCKS5 proxy, as a user without Dante would have
// one: `ssh -N -D 127.0.0.1:port()` logged in, with a key of the folder's own, to an sshd of the
// folder's own on another loopback port, which lets that key in for the current user and for
// nothing but forwarding. ssh takes the SOCKS requests and hands each to sshd, which resolves the
// host and connects. As root, sshd needs its privilege separation folder (/run/sshd), made when
// missing, and the sshd user of Debian's openssh-server.
class OpenSshProxy : public RealProxy
{
public:
    // Connections sshd made, or tried, for a client to port on 127.0.0.1.
    int connectionsTo(quint16 port) const;
    // Requests sshd refused because it could not resolve host.
    int unresolved(const QString &host) const;

protected:
    QList<Program> prepare(quint16 port) override;

private:
    bool makeKey(const QString &name);
};

// The system's SOCKS4 and SOCKS5 proxy for a suite: danted where it is installed, otherwise
// OpenSSH's (OpenSshProxy). TOLVAREN_TEST_SOCKS=danted or =openssh chooses one.
class SocksProxy
{
public:
    SocksProxy();
    ~SocksProxy();
    SocksProxy(const SocksProxy &) = delete;
    SocksProxy &operator=(const SocksProxy &) = delete;

    bool start();
    quint16 port() const;
    QString log() const;
    QString errorString() const;
    // Connections it made, or tried, for a client to port on 127.0.0.1.
    int connectionsTo(quint16 port) const;
    // Requests it refused because it could not resolve host.
    int unresolved(const QString &host) const;
    // What it is, for messages: "danted" or "ssh -D (OpenSSH)".
    QString name() const;

private:
    const RealProxy &proxy() const;

    // One of the two.
    std::unique_ptr<DanteProxy> m_dante;
    std::unique_ptr<OpenSshProxy> m_openSsh;
};
