/*
 * Builds and merges the Chromium switches the engine runs with, and reads a process's role from
 * argv. The program's own list comes from programSwitches; the browser process merges it into the
 * environment's flags string with appendToFlags, a sub-process into its argument list with
 * withSwitches. Both merges go by switch name and let a switch that is already there win. The rest
 * finds out whether the sandbox can work here and words a notice when it is off.
 */
#include "engine/EngineSwitches.h"

#include "engine/TProxySwitches.h"

#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace EngineSwitches {

namespace {

QByteArray switchName(const QByteArray &sw)
{
    const int eq = sw.indexOf('=');
    return eq < 0 ? sw : sw.left(eq);
}

// True when flags hold the switch (by name, with or without a value).
bool hasSwitch(const QByteArray &flags, const QByteArray &name)
{
    // The name must be followed by '=', white space or the end, so "--disable-gpu-compositing"
    // does not count as "--disable-gpu".
    const QRegularExpression present(
        QStringLiteral("(^|\\s)%1(=|\\s|$)").arg(QRegularExpression::escape(QString::fromUtf8(name))));
    return present.match(QString::fromUtf8(flags)).hasMatch();
}

bool userNamespacesAvailable()
{
    // A file that cannot be opened rules nothing out, so a kernel without these two knobs counts
    // as having user namespaces.
    QFile maxNs(QStringLiteral("/proc/sys/user/max_user_namespaces"));
    if (maxNs.open(QIODevice::ReadOnly) && maxNs.readAll().trimmed().toLongLong() <= 0)
        return false;
    // Debian kernels before 5.10 gate unprivileged namespaces behind this knob.
    QFile gate(QStringLiteral("/proc/sys/kernel/unprivileged_userns_clone"));
    if (gate.open(QIODevice::ReadOnly) && gate.readAll().trimmed() == "0")
        return false;
    return true;
}

} // namespace

bool sandboxAvailable()
{
#ifdef Q_OS_WIN
    return true;
#else
    return geteuid() != 0 && userNamespacesAvailable();
#endif
}

QByteArray sandboxNotice(const QByteArray &flags, bool disabledByEnvironment, bool root, bool userNamespaces)
{
    if (!disabledByEnvironment && !hasSwitch(flags, "--no-sandbox"))
        return {};
    QByteArray why = "--no-sandbox was asked for";
    // The underlying cause comes first: for root or missing namespaces the program adds
    // --no-sandbox itself, and "asked for" would put that on the user.
    if (root)
        why = "running as root";
    else if (!userNamespaces)
        why = "user namespaces are not available";
    else if (disabledByEnvironment)
        why = "QTWEBENGINE_DISABLE_SANDBOX is set";
    return "Tolvaren: " + why + ": the engine's sandbox is off";
}

QByteArray sandboxNotice()
{
#ifdef Q_OS_WIN
    const bool root = false, userNamespaces = true;
#else
    const bool root = geteuid() == 0, userNamespaces = userNamespacesAvailable();
#endif
    // Reads the environment as it is now, so the program's own --no-sandbox shows only after
    // PrepareBrowserProcess has written it there.
    return sandboxNotice(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                         root, userNamespaces);
}

QStringList programSwitches(bool sandbox)
{
    QStringList switches = {
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-gpu-compositing"),
        QStringLiteral("--enable-accelerated-plugins"),
        QStringLiteral("--enable-system-flash"),
        QStringLiteral("--enable-spelling-service=1"),
        QStringLiteral("--enable-media-stream=1"),
        QStringLiteral("--enable-speech-input=1"),
        QStringLiteral("--site-per-process"),
    };
    // The engine keeps no log of its own; errors that matter reach the user through the program.
    switches << QStringLiteral("--log-level=3");
    if (!sandbox)
        switches << QStringLiteral("--no-sandbox");
    return switches;
}

QByteArray appendToFlags(const QByteArray &existingFlags, const QStringList &switches)
{
    QByteArray flags = existingFlags.trimmed();
    for (const QString &sw : switches) {
        // With "--log-level=0" already in the flags, "--log-level=3" is skipped and the user's 0
        // stays.
        if (hasSwitch(flags, switchName(sw.toUtf8())))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += ProxySwitches::join({sw}).toUtf8();
    }
    return flags;
}

QStringList commandLineSwitches(int argc, const char *const *argv)
{
    QStringList switches;
    bool after = false;
    for (int i = 1; i < argc; ++i) {
        if (after)
            switches << QString::fromLocal8Bit(argv[i]);
        else
            after = qstrcmp(argv[i], "--webEngineArgs") == 0;
    }
    return switches;
}

std::vector<std::string> withSwitches(int argc, const char *const *argv, const QStringList &switches)
{
    std::vector<std::string> args(argv, argv + argc);
    for (const QString &sw : switches) {
        const std::string name = switchName(sw.toUtf8()).toStdString();
        bool present = false;
        // Only the caller's argv is searched, not what this loop has added, so a name given twice
        // in switches is appended twice.
        for (int i = 1; i < argc && !present; ++i) {
            const std::string arg = argv[i];
            present = arg == name || arg.rfind(name + "=", 0) == 0;
        }
        if (!present)
            args.push_back(sw.toStdString());
    }
    return args;
}

QByteArray processType(int argc, const char *const *argv)
{
    static const QByteArray prefix = "--type=";
    // The first match wins: "--type=renderer" gives "renderer". TCefApplication takes an empty
    // result to mean the browser process.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith(prefix))
            return arg.mid(prefix.size());
    }
    return {};
}

} // namespace EngineSwitches
