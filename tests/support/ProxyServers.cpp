#include "ProxyServers.h"

#include "Wait.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

} // namespace

RealProxy::~RealProxy()
{
    // The last started first: ssh -D before the sshd it is logged in to.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        QProcess &process = **it;
        if (process.state() == QProcess::NotRunning)
            continue;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(5000)) {
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished(5000);
        }
    }
}

bool RealProxy::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_port = freePort();
    if (!m_port) {
        m_error = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }
    const QList<Program> programs = prepare(m_port);
    if (programs.isEmpty())
        return false;
    for (const Program &program : programs)
        m_logNames << program.logName;
    for (const Program &program : programs)
        if (!startProgram(program))
            return false;
    return true;
}

bool RealProxy::startProgram(const Program &program)
{
    const QString name = QFileInfo(program.program).fileName();
    m_processes.push_back(std::make_unique<QProcess>());
    QProcess &process = *m_processes.back(); // ended by the destructor, whatever follows
    if (program.logOnStandardError)
        process.setStandardErrorFile(filePath(program.logName), QIODevice::Append);
    else
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(filePath(name + QStringLiteral(".stdout")));
    process.start(program.program, program.arguments);
    if (!process.waitForStarted(10000)) {
        m_error = program.program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    const auto readyOrEnded = [&] {
        return logOf(program.logName).contains(program.readyLine) || process.state() == QProcess::NotRunning;
    };
    if (!Wait::until(readyOrEnded, 10000) || process.state() == QProcess::NotRunning) {
        m_error = name + QStringLiteral(" did not start: ") + log();
        return false;
    }
    return true;
}

bool RealProxy::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        m_error = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    return true;
}

QString RealProxy::logOf(const QString &logName) const
{
    QFile file(filePath(logName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // OpenSSH ends the lines it logs on its standard error with "\r\n".
    return QString::fromUtf8(file.readAll().replace("\r\n", "\n"));
}

QString RealProxy::log() const
{
    if (m_logNames.size() == 1)
        return logOf(m_logNames.first());
    QString all;
    for (const QString &name : m_logNames) {
        QString text = logOf(name);
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        all += QStringLiteral("==> %1 <==\n").arg(name) + text;
    }
    return all;
}

int RealProxy::logLines(const QString &text) const
{
    int count = 0;
    for (const QString &line : log().split(QLatin1Char('\n')))
        if (line.contains(text))
            ++count;
    return count;
}

QList<RealProxy::Program> ConfiguredProxy::prepare(quint16 port)
{
    const QString configName = QStringLiteral("proxy.conf");
    const QString logName = QStringLiteral("proxy.log");
    if (!writeFile(configName, configuration(port, filePath(logName))))
        return {};
    return {{program(), arguments(filePath(configName)), logName, readyLine()}};
}

TinyProxy::TinyProxy(quint16 originPort, const QByteArray &user, const QByteArray &password)
    : m_originPort(originPort), m_user(user), m_password(password)
{
}

QStringList TinyProxy::arguments(const QString &configFile) const
{
    return {QStringLiteral("-d"), QStringLiteral("-c"), configFile};
}

QByteArray TinyProxy::configuration(quint16 port, const QString &logFile) const
{
    QByteArray config = "Port " + QByteArray::number(port) + "\nListen 127.0.0.1\nTimeout 60\nMaxClients 50\n"
                        "LogLevel Info\nLogFile \"" + QFile::encodeName(logFile) + "\"\n"
                        "ViaProxyName \"tinyproxy\"\n"
                        // The site plays the upstream: it takes the request as a proxy sends it.
                        "Upstream http 127.0.0.1:" + QByteArray::number(m_originPort) + "\n";
    if (!m_user.isEmpty())
        config += "BasicAuth " + m_user + ' ' + m_password + '\n';
    return config;
}

int TinyProxy::requests(const QString &url) const
{
    // "Request (file descriptor 4): GET http://host/path HTTP/1.1"
    const QRegularExpression line(QStringLiteral("Request \\(file descriptor \\d+\\): [A-Z]+ %1 HTTP/")
                                      .arg(QRegularExpression::escape(url)));
    return int(log().count(line));
}

QByteArray TinyProxy::via()
{
    return "1.1 tinyproxy (tinyproxy/";
}

QStringList DanteProxy::arguments(const QString &configFile) const
{
    return {QStringLiteral("-f"), configFile, QStringLiteral("-N"), QStringLiteral("1")};
}

QByteArray DanteProxy::configuration(quint16 port, const QString &logFile) const
{
    return "logoutput: " + QFile::encodeName(logFile) + "\n"
           "internal: 127.0.0.1 port = " + QByteArray::number(port) + "\n"
           "external: 127.0.0.1\n"
           "clientmethod: none\n"
           "socksmethod: none\n"
           "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 log: connect disconnect error }\n"
           "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 log: connect disconnect error }\n";
}

int DanteProxy::connectionsTo(quint16 port) const
{
    // "pass(1): tcp/connect [: 127.0.0.1.38410 127.0.0.1.1080 -> 127.0.0.1.33839 127.0.0.1.8099", or
    // for one refused, "tcp/connect ]: ... 127.0.0.1.80 -> 0: remote peer error (Connection refused)"
    const QRegularExpression line(
        QStringLiteral("tcp/connect (\\[: .* 127\\.0\\.0\\.1\\.%1$|\\]: .* 127\\.0\\.0\\.1\\.%1 -> 0: remote peer error)")
            .arg(port),
        QRegularExpression::MultilineOption);
    return int(log().count(line));
}

int DanteProxy::unresolved(const QString &host) const
{
    return logLines(QStringLiteral("could not resolve hostname \"%1\"").arg(host));
}

namespace {

// An installed program's full path: on the PATH, or in the system's sbin folders, which a user's PATH
// may not name (sshd must be started by its full path: it starts itself again for each connection).
QString installedProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(name, {"/usr/local/sbin", "/usr/sbin", "/sbin"});
}

} // namespace

bool OpenSshProxy::makeKey(const QString &name)
{
    QProcess keygen;
    keygen.setProcessChannelMode(QProcess::MergedChannels);
    keygen.start(installedProgram(QStringLiteral("ssh-keygen")),
                 {"-q", "-t", "ed25519", "-N", "", "-C", "tolvaren-test", "-f", filePath(name)});
    if (!keygen.waitForFinished(10000) || keygen.exitStatus() != QProcess::NormalExit
        || keygen.exitCode() != 0) {
        fail(QStringLiteral("ssh-keygen could not make %1: %2 %3")
                 .arg(name, keygen.errorString(), QString::fromUtf8(keygen.readAll())));
        return false;
    }
    return true;
}

QList<RealProxy::Program> OpenSshProxy::prepare(quint16 port)
{
    const QString sshd = installedProgram(QStringLiteral("sshd"));
    const QString ssh = installedProgram(QStringLiteral("ssh"));
    if (sshd.isEmpty() || ssh.isEmpty() || installedProgram(QStringLiteral("ssh-keygen")).isEmpty()) {
        fail(QStringLiteral("OpenSSH is not installed (Debian's openssh-server and openssh-client)"));
        return {};
    }
    quint16 sshdPort = freePort();
    for (int i = 0; i < 10 && sshdPort == port; ++i)
        sshdPort = freePort();
    if (!sshdPort || sshdPort == port) {
        fail(QStringLiteral("no second free port on 127.0.0.1"));
        return {};
    }
    const passwd *user = ::getpwuid(::geteuid());
    if (!user) {
        fail(QStringLiteral("no user name for uid %1").arg(::geteuid()));
        return {};
    }
    const QByteArray userName = user->pw_name;
    // As root, sshd drops its privileges in a child chrooted to this empty folder, which Debian's
    // service makes when it starts (it does not here).
    if (::geteuid() == 0 && ::mkdir("/run/sshd", 0755) != 0 && errno != EEXIST) {
        fail(QStringLiteral("cannot make /run/sshd, sshd's privilege separation folder: %1")
                 .arg(QString::fromLocal8Bit(::strerror(errno))));
        return {};
    }
    if (!makeKey(QStringLiteral("host_key")) || !makeKey(QStringLiteral("client_key")))
        return {};
    QFile hostKey(filePath(QStringLiteral("host_key.pub")));
    QFile clientKey(filePath(QStringLiteral("client_key.pub")));
    if (!hostKey.open(QIODevice::ReadOnly) || !clientKey.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("ssh-keygen left no public key"));
        return {};
    }
    const QByteArray sshdPortText = QByteArray::number(sshdPort);
    // The client's key lets it in for port forwarding only; the client knows the server's key.
    if (!writeFile(QStringLiteral("authorized_keys"), "restrict,port-forwarding " + clientKey.readAll())
        || !writeFile(QStringLiteral("known_hosts"), "[127.0.0.1]:" + sshdPortText + ' ' + hostKey.readAll()))
        return {};
    const QByteArray config =
        "ListenAddress 127.0.0.1:" + sshdPortText + "\n"
        "HostKey \"" + QFile::encodeName(filePath(QStringLiteral("host_key"))) + "\"\n"
        "PidFile none\n"
        // Each direct-tcpip channel, the connection made ("connected to") and the one refused.
        "LogLevel DEBUG\n"
        "AllowUsers " + userName + "\n"
        "AuthenticationMethods publickey\n"
        "AuthorizedKeysFile \"" + QFile::encodeName(filePath(QStringLiteral("authorized_keys"))) + "\"\n"
        "PermitRootLogin prohibit-password\n"
        "PasswordAuthentication no\n"
        "KbdInteractiveAuthentication no\n"
        "UsePAM no\n"
        // The folder's parent, /tmp, is anyone's to write.
        "StrictModes no\n"
        "AllowTcpForwarding local\n"
        "AllowAgentForwarding no\n"
        "AllowStreamLocalForwarding no\n"
        "X11Forwarding no\n"
        "PermitTTY no\n"
        "PrintMotd no\n";
    if (!writeFile(QStringLiteral("sshd_config"), config))
        return {};

    Program server;
    server.program = sshd;
    // In the foreground, logging to its standard error: sshd.log.
    server.arguments = {"-D", "-e", "-f", filePath(QStringLiteral("sshd_config"))};
    server.logName = QStringLiteral("sshd.log");
    server.readyLine = QStringLiteral("Server listening on 127.0.0.1 port %1.").arg(sshdPort);
    server.logOnStandardError = true;

    Program client;
    client.program = ssh;
    // No configuration file, no agent, no prompt; -vv logs each SOCKS request ("dynamic request").
    client.arguments = {"-N", "-n", "-vv", "-F", "none",
                        "-D", "127.0.0.1:" + QString::number(port),
                        "-p", QString::number(sshdPort),
                        "-i", filePath(QStringLiteral("client_key")),
                        "-o", "IdentitiesOnly=yes",
                        "-o", "IdentityAgent=none",
                        "-o", "BatchMode=yes",
                        "-o", "StrictHostKeyChecking=yes",
                        "-o", "UserKnownHostsFile=\"" + filePath(QStringLiteral("known_hosts")) + '"',
                        "-o", "GlobalKnownHostsFile=/dev/null",
                        "-o", "UpdateHostKeys=no",
                        "-o", "CheckHostIP=no",
                        "-o", "ExitOnForwardFailure=yes",
                        "-o", "ConnectTimeout=10",
                        QString::fromLocal8Bit(userName) + "@127.0.0.1"};
    client.logName = QStringLiteral("ssh.log");
    // Logged in, and listening for SOCKS clients.
    client.readyLine = QStringLiteral("Local forwarding listening on 127.0.0.1 port %1.").arg(port);
    client.logOnStandardError = true;
    return {server, client};
}

int OpenSshProxy::connectionsTo(quint16 port) const
{
    // For each SOCKS request, ssh logs "debug2: channel 3: dynamic request: socks4 host 127.0.0.1
    // port 80 command 1" and opens a direct-tcpip channel to sshd, which logs "debug1: channel 0:
    // connected to 127.0.0.1 port 80" for one made, or for one refused "debug1: channel 0:
    // connection failed: Connection refused" and then "connect_to 127.0.0.1 port 80: failed."
    const QRegularExpression line(QStringLiteral("^(debug1: channel \\d+: connected to 127\\.0\\.0\\.1 port %1"
                                                 "|connect_to 127\\.0\\.0\\.1 port %1: failed\\.)$")
                                      .arg(port),
                                  QRegularExpression::MultilineOption);
    return int(logOf(QStringLiteral("sshd.log")).count(line));
}

int OpenSshProxy::unresolved(const QString &host) const
{
    // "connect_to agency.example: unknown host (Name or service not known)", or "(Temporary failure
    // in name resolution)" where the system asks a name server it cannot reach.
    const QRegularExpression line(
        QStringLiteral("^connect_to %1: unknown host \\(.*\\)$").arg(QRegularExpression::escape(host)),
        QRegularExpression::MultilineOption);
    return int(logOf(QStringLiteral("sshd.log")).count(line));
}

SocksProxy::SocksProxy()
{
    const QByteArray chosen = qgetenv("TOLVAREN_TEST_SOCKS");
    if (chosen == "danted" || (chosen.isEmpty() && !installedProgram(QStringLiteral("danted")).isEmpty()))
        m_dante = std::make_unique<DanteProxy>();
    else if (chosen.isEmpty() || chosen == "openssh")
        m_openSsh = std::make_unique<OpenSshProxy>();
    else
        qFatal("TOLVAREN_TEST_SOCKS=%s: it is danted or openssh", chosen.constData());
}

SocksProxy::~SocksProxy() = default;

const RealProxy &SocksProxy::proxy() const
{
    if (m_dante)
        return *m_dante;
    return *m_openSsh;
}

bool SocksProxy::start()
{
    return m_dante ? m_dante->start() : m_openSsh->start();
}

quint16 SocksProxy::port() const
{
    return proxy().port();
}

QString SocksProxy::log() const
{
    return proxy().log();
}

QString SocksProxy::errorString() const
{
    return proxy().errorString();
}

int SocksProxy::connectionsTo(quint16 port) const
{
    return m_dante ? m_dante->connectionsTo(port) : m_openSsh->connectionsTo(port);
}

int SocksProxy::unresolved(const QString &host) const
{
    return m_dante ? m_dante->unresolved(host) : m_openSsh->unresolved(host);
}

QString SocksProxy::name() const
{
    return m_dante ? QStringLiteral("danted") : QStringLiteral("ssh -D (OpenSSH)");
}
