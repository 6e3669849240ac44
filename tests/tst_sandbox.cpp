// The engine's sandbox as it runs on this machine: the real program started as an unprivileged
// user has its renderers confined (a seccomp filter; user, process and network namespaces of their
// own); started as root they run unconfined, and the program says so once on stderr.
// The unprivileged run needs root (to make the user) and a kernel that lets users make namespaces.
#include "AppProcess.h"
#include "engine/base/EngineSwitches.h"
#include "TestEnvironment.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <pwd.h>
#include <unistd.h>

namespace {

const QByteArray kRootNotice = "Tolvaren: running as root: the engine's sandbox is off";

struct Outcome {
    int exitCode = -1; // -1: it did not run to its end
    QByteArray output; // stdout and stderr
};

// Runs a short helper command to its end.
Outcome runCommand(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Outcome outcome;
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
        outcome.exitCode = process.exitCode();
    else
        process.kill(), process.waitForFinished(5000);
    outcome.output = process.readAll().trimmed();
    return outcome;
}

// A field of /proc/<pid>/status ("Seccomp", "Uid"...), its first value; empty when unreadable.
QByteArray statusField(qint64 pid, const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).simplified().split(' ').first();
    return {};
}

// The namespace of that kind the process is in, as "user:[4026531837]"; empty when unreadable.
QByteArray namespaceOf(qint64 pid, const char *kind)
{
    char target[128];
    const QByteArray link = QStringLiteral("/proc/%1/ns/%2").arg(pid).arg(QLatin1String(kind)).toLocal8Bit();
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, int(length)) : QByteArray();
}

// A system user of this run's own with a home in a temporary folder, removed with this object.
// Users a crashed run left behind (their creator gone) are removed first.
class TemporaryUser
{
public:
    TemporaryUser()
    {
        removeLeftOvers();
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther | QFile::ExeGroup);
        const QString name = QStringLiteral("%1%2").arg(QLatin1String(kPrefix)).arg(::getpid());
        const Outcome added = runCommand("useradd", {"--system", "--user-group", "--create-home", "--home-dir",
                                                     m_dir.filePath("home"), "--shell", "/usr/sbin/nologin", name});
        const passwd *entry = added.exitCode == 0 ? ::getpwnam(name.toLocal8Bit().constData()) : nullptr;
        if (!entry) {
            m_error = "useradd " + name + " failed: " + QString::fromLocal8Bit(added.output);
            return;
        }
        m_name = name;
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
    }
    ~TemporaryUser()
    {
        if (m_name.isEmpty())
            return;
        // The engine's processes outlive the browser process by moments; userdel refuses while they run.
        if (!Wait::until([this] { return !hasProcesses(); }, 10000))
            qWarning("processes of %s still run; removing it all the same", qPrintable(m_name));
        const Outcome removed = runCommand("userdel", {"--force", m_name});
        if (removed.exitCode != 0)
            qWarning("userdel %s failed: %s", qPrintable(m_name), removed.output.constData());
    }
    TemporaryUser(const TemporaryUser &) = delete;
    TemporaryUser &operator=(const TemporaryUser &) = delete;

    bool created() const { return !m_name.isEmpty(); }
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    uid_t uid() const { return m_uid; }
    // setpriv's arguments that run command as this user (the environment kept).
    QStringList asUser(const QStringList &command) const
    {
        return QStringList{"--reuid=" + QString::number(m_uid), "--regid=" + QString::number(m_gid), "--clear-groups",
                           "--"}
            + command;
    }
    bool give(const QString &path) const { return ::chown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0; }

private:
    static constexpr char kPrefix[] = "tolvsbx";

    bool hasProcesses() const
    {
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool numeric = false;
            const qint64 pid = entry.toLongLong(&numeric);
            if (numeric && statusField(pid, "Uid") == QByteArray::number(m_uid) && AppProcess::isAlive(pid))
                return true;
        }
        return false;
    }

    static void removeLeftOvers()
    {
        const QRegularExpression ours(QStringLiteral("^%1(\\d+)$").arg(QLatin1String(kPrefix)));
        QStringList stale;
        ::setpwent();
        while (const passwd *entry = ::getpwent()) {
            const QRegularExpressionMatch match = ours.match(QString::fromLocal8Bit(entry->pw_name));
            if (match.hasMatch() && !AppProcess::isAlive(match.captured(1).toLongLong()))
                stale << match.captured(0);
        }
        ::endpwent();
        for (const QString &name : std::as_const(stale))
            runCommand("userdel", {"--force", "--remove", name});
    }

    QTemporaryDir m_dir;
    QString m_name, m_error;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

} // namespace

class TestSandbox : public QObject
{
    Q_OBJECT
private slots:
    void notice_data();
    void notice();
    void renderers_data();
    void renderers();

private:
    // Why user cannot run the program here with the sandbox (no namespaces for it, the build tree
    // closed to it); empty when it can.
    static QString whyUserCannotRun(const TemporaryUser &user, const QString &setpriv);
    // Lets user reach the display (the program's environment gets the cookie); what stops it, or empty.
    static QString displayFor(const TemporaryUser &user, AppProcess &app, const QString &setpriv);
};

void TestSandbox::notice_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("disabledByEnvironment");
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("userNamespaces");
    QTest::addColumn<QByteArray>("notice");
    const QByteArray on = "--host-resolver-rules=\"MAP * ~NOTFOUND\" --disable-gpu --site-per-process";
    const QByteArray off = on + " --no-sandbox";
    QTest::newRow("sandboxed") << on << false << false << true << QByteArray();
    QTest::newRow("root") << off << false << true << true << kRootNotice;
    QTest::newRow("root without namespaces") << off << false << true << false << kRootNotice;
    QTest::newRow("no user namespaces") << off << false << false << false
                                        << QByteArray("Tolvaren: user namespaces are not available: the engine's "
                                                      "sandbox is off");
    QTest::newRow("user's switch first") << "--no-sandbox " + on << false << false << true
                                         << QByteArray("Tolvaren: --no-sandbox was asked for: the engine's sandbox "
                                                       "is off");
    QTest::newRow("user's environment") << on << true << false << true
                                        << QByteArray("Tolvaren: QTWEBENGINE_DISABLE_SANDBOX is set: the engine's "
                                                      "sandbox is off");
    QTest::newRow("a longer switch is another") << on + " --no-sandbox-for-frames" << false << false << true
                                                << QByteArray();
}

void TestSandbox::notice()
{
    QFETCH(QByteArray, flags);
    QFETCH(bool, disabledByEnvironment);
    QFETCH(bool, root);
    QFETCH(bool, userNamespaces);
    QFETCH(QByteArray, notice);
    QCOMPARE(EngineSwitches::sandboxNotice(flags, disabledByEnvironment, root, userNamespaces), notice);
}

QString TestSandbox::whyUserCannotRun(const TemporaryUser &user, const QString &setpriv)
{
    // What the kernel says, then what a try says (a security module may refuse all the same).
    QStringList facts;
    for (const char *knob : {"/proc/sys/kernel/unprivileged_userns_clone", "/proc/sys/user/max_user_namespaces"}) {
        QFile file(QString::fromLatin1(knob));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray value = file.readAll().trimmed();
        facts << QStringLiteral("%1 = %2").arg(QLatin1String(knob), QString::fromLatin1(value));
        if (value.toLongLong() <= 0)
            return "the kernel allows no unprivileged user namespaces: " + facts.last();
    }
    const Outcome probe = runCommand(setpriv, user.asUser({"unshare", "--user", "true"}));
    if (probe.exitCode != 0)
        return "an unprivileged user cannot make a user namespace here (" + facts.join(", ")
            + "): unshare --user: " + QString::fromLocal8Bit(probe.output);
    // Every folder down to the build tree must let other users through.
    const QString exe = QStringLiteral(TOLVAREN_EXE);
    if (runCommand(setpriv, user.asUser({"test", "-r", exe, "-a", "-x", exe})).exitCode != 0)
        return "an unprivileged user cannot run " + exe + ": a folder on its path is closed to others";
    return {};
}

QString TestSandbox::displayFor(const TemporaryUser &user, AppProcess &app, const QString &setpriv)
{
    // The display as it is, or with this session's cookie handed over.
    const QStringList xdpyinfo = user.asUser({"xdpyinfo"});
    if (runCommand(setpriv, xdpyinfo, app.environment()).exitCode == 0)
        return {};
    QString cookie = qEnvironmentVariable("XAUTHORITY");
    if (cookie.isEmpty())
        cookie = QDir::home().filePath(".Xauthority");
    const QString copy = QDir(app.home()).filePath(".Xauthority");
    if (!QFile::exists(cookie) || !QFile::copy(cookie, copy) || !user.give(copy))
        return "the display refuses other users and there is no cookie to hand them: " + cookie;
    app.environment().insert("XAUTHORITY", copy);
    const Outcome again = runCommand(setpriv, xdpyinfo, app.environment());
    return again.exitCode == 0 ? QString() : "the display refuses the user: " + QString::fromLocal8Bit(again.output);
}

void TestSandbox::renderers_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::newRow("unprivileged user") << false;
    QTest::newRow("root") << true;
}

void TestSandbox::renderers()
{
    QFETCH(bool, asRoot);
    if (::geteuid() != 0)
        QSKIP("not root: cannot make a user to run the program as, nor run it as root");
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (!asRoot && setpriv.isEmpty())
        QSKIP("setpriv (util-linux) is missing: cannot run the program as another user");

    // The user goes after the program: userdel refuses while its processes run.
    std::unique_ptr<TemporaryUser> user;
    if (!asRoot) {
        user = std::make_unique<TemporaryUser>();
        QVERIFY2(user->created(), qPrintable(user->error()));
    }
    AppProcess app(asRoot ? QStringLiteral(TOLVAREN_EXE) : setpriv);
    QStringList arguments;
    if (!asRoot) {
        const QString cannot = whyUserCannotRun(*user, setpriv);
        if (!cannot.isEmpty())
            QSKIP(qPrintable(cannot));
        QVERIFY(user->give(app.home()));
        const QString noDisplay = displayFor(*user, app, setpriv);
        QVERIFY2(noDisplay.isEmpty(), qPrintable(noDisplay));
        arguments = user->asUser({QStringLiteral(TOLVAREN_EXE)});
    }
    QTemporaryDir logs;
    const QString stderrFile = logs.filePath("stderr.txt");
    // The sub-processes write there too.
    app.process().setProcessChannelMode(QProcess::ForwardedOutputChannel);
    app.process().setStandardErrorFile(stderrFile);

    TestEnvironment::site().clearRequests();
    QVERIFY(app.start(arguments));
    // The icon is the last thing the home page asks for: its renderer has long been running.
    QVERIFY(TestEnvironment::waitForRequest("/favicon.ico", TestEnvironment::homeHost(), 60000));
    QCOMPARE(statusField(app.pid(), "Uid"), QByteArray::number(asRoot ? 0 : user->uid()));
    QList<qint64> renderers;
    QVERIFY(Wait::until([&] { return !(renderers = AppProcess::renderersOf(app.pid())).isEmpty(); }, 30000));

    const bool sandboxed = !asRoot;
    int checked = 0;
    for (qint64 renderer : std::as_const(renderers)) {
        // One just forked (the engine keeps a spare) engages its filter in its first moments, before
        // it starts its threads: it is read once that is over.
        QByteArray seccomp;
        const bool settled = Wait::until([&] {
            seccomp = statusField(renderer, "Seccomp");
            return seccomp.isEmpty() || (sandboxed ? seccomp == "2" : statusField(renderer, "Threads").toInt() > 1);
        }, 10000);
        if (seccomp.isEmpty())
            continue; // it has ended
        ++checked;
        qInfo("renderer %lld: Seccomp %s", renderer, seccomp.constData());
        QVERIFY2(settled, qPrintable(QStringLiteral("renderer %1 did not settle: Seccomp %2")
                                         .arg(renderer)
                                         .arg(QString::fromLatin1(seccomp))));
        QCOMPARE(seccomp, QByteArray(sandboxed ? "2" : "0")); // 2: a filter confines its system calls
        for (const char *kind : {"user", "pid", "net"}) {
            const QByteArray own = namespaceOf(renderer, kind), browser = namespaceOf(app.pid(), kind);
            qInfo("  ns %s %s (browser %s)", kind, own.constData(), browser.constData());
            QVERIFY(!own.isEmpty() && !browser.isEmpty());
            QVERIFY2((own != browser) == sandboxed, kind);
        }
    }
    QVERIFY(checked > 0);

    QVERIFY(app.closeAndWait());
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
    QFile log(stderrFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.count(kRootNotice), asRoot ? 1 : 0);
    for (const QByteArray &line : lines)
        QVERIFY2(asRoot || !line.contains("sandbox is off"), line.constData());
}

TOLVAREN_PROCESS_TEST_MAIN(TestSandbox)

#include "tst_sandbox.moc"
