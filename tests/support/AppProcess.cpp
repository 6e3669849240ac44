#include "AppProcess.h"

#include "TestEnvironment.h"
#include "Wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <signal.h>

AppProcess::AppProcess(const QString &program)
    : m_env(QProcessEnvironment::systemEnvironment()), m_program(program)
{
    m_env.insert(QStringLiteral("HOME"), m_home.path());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        m_env.remove(QString::fromLatin1(name));
    m_env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                 QString::fromLatin1(TestEnvironment::hostRules(TestEnvironment::site().port())));
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

AppProcess::~AppProcess()
{
    const QList<qint64> children = descendants();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    for (qint64 child : children)
        if (child > 1)
            ::kill(pid_t(child), SIGKILL);
}

bool AppProcess::start(const QStringList &arguments)
{
    m_process.setProcessEnvironment(m_env);
    m_process.setWorkingDirectory(m_home.path());
    m_process.start(m_program, arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    m_pid = m_process.processId();
    return true;
}

namespace {

// Parent of every process, from /proc/<pid>/stat ("pid (comm) state ppid ...").
QHash<qint64, qint64> parents()
{
    QHash<qint64, qint64> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 p = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parentOf.insert(p, fields.at(1).toLongLong());
    }
    return parentOf;
}

QList<qint64> descendantsIn(const QHash<qint64, qint64> &parentOf, qint64 pid)
{
    QList<qint64> found;
    if (pid <= 1)
        return found; // never started: it has no children (and pid 0 would mean every process)
    QList<qint64> frontier{pid};
    while (!frontier.isEmpty()) {
        const qint64 parent = frontier.takeFirst();
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
            if (it.value() == parent && !found.contains(it.key())) {
                found << it.key();
                frontier << it.key();
            }
        }
    }
    return found;
}

} // namespace

QList<qint64> AppProcess::descendantsOf(qint64 pid)
{
    return descendantsIn(parents(), pid);
}

QList<qint64> AppProcess::renderersOf(qint64 pid)
{
    // The zygote forks the renderers, and they keep its command line: a renderer is what a
    // sandboxing zygote forked (with the sandbox, the zygote itself is forked by a first one that
    // only reaps) and has forked nothing itself.
    const QHash<qint64, qint64> parentOf = parents();
    const QList<qint64> tree = descendantsIn(parentOf, pid);
    const QList<qint64> forkers = parentOf.values();
    QList<qint64> renderers;
    for (qint64 process : tree) {
        const QStringList args = commandLine(process);
        if (args.contains(QStringLiteral("--type=zygote")) && !args.contains(QStringLiteral("--no-zygote-sandbox"))
            && parentOf.value(process) != pid && !forkers.contains(process))
            renderers << process;
    }
    return renderers;
}

QList<X11Windows::Window> AppProcess::waitForWindows(int timeoutMs) const
{
    QList<X11Windows::Window> shown;
    if (!Wait::until([&] { return !(shown = windows()).isEmpty(); }, timeoutMs))
        return {};
    return shown;
}

bool AppProcess::waitForExit(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

bool AppProcess::closeAndWait(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (const X11Windows::Window &window : windows())
            X11Windows::requestClose(window.id);
        if (waitForExit(qMin<qint64>(2000, deadline.remainingTime())))
            return true;
    }
    return waitForExit(0);
}

qint64 AppProcess::pssKiB(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    return 0;
}

qint64 AppProcess::treePssKiB(qint64 pid)
{
    qint64 total = pssKiB(pid);
    for (qint64 child : descendantsOf(pid))
        total += pssKiB(child);
    return total;
}

QString AppProcess::exe(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

QStringList AppProcess::commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList args;
    for (const QByteArray &arg : file.readAll().split('\0'))
        if (!arg.isEmpty())
            args << QString::fromLocal8Bit(arg);
    return args;
}

QHash<QString, QString> AppProcess::environment(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    QHash<QString, QString> variables;
    if (!file.open(QIODevice::ReadOnly))
        return variables;
    for (const QByteArray &entry : file.readAll().split('\0')) {
        const int eq = entry.indexOf('=');
        if (eq > 0)
            variables.insert(QString::fromLocal8Bit(entry.left(eq)), QString::fromLocal8Bit(entry.mid(eq + 1)));
    }
    return variables;
}

bool AppProcess::isAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int state = line.lastIndexOf(')') + 2;
    return state < line.size() && line.at(state) != 'Z'; // a zombie has finished its work
}
