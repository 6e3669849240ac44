#include "ProxyServers.h"

#include "Wait.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>

#include <signal.h>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

} // namespace

RealProxy::~RealProxy()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(5000)) {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
}

bool RealProxy::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_port = freePort();
    const QString configFile = m_dir.filePath(QStringLiteral("proxy.conf"));
    QFile config(configFile);
    if (!m_port || !config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(configFile);
        return false;
    }
    config.write(configuration(m_port, m_dir.filePath(QStringLiteral("proxy.log"))));
    config.close();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("stdout")));
    m_process.start(program(), arguments(configFile));
    if (!m_process.waitForStarted(10000)) {
        m_error = program() + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    if (!Wait::until([this] { return log().contains(readyLine()) || m_process.state() == QProcess::NotRunning; },
                     10000)
        || m_process.state() == QProcess::NotRunning) {
        m_error = program() + QStringLiteral(" did not start: ") + log();
        return false;
    }
    return true;
}

QString RealProxy::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("proxy.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int RealProxy::logLines(const QString &text) const
{
    int count = 0;
    for (const QString &line : log().split(QLatin1Char('\n')))
        if (line.contains(text))
            ++count;
    return count;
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
