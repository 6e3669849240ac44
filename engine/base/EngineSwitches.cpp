#include "engine/base/EngineSwitches.h"

#include <QFile>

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
    return !value(split(QString::fromUtf8(flags)), QString::fromUtf8(name)).isNull();
}

bool userNamespacesAvailable()
{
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

QStringList split(const QString &flags)
{
    QStringList switches;
    QString current;
    bool quoted = false, started = false;
    for (const QChar c : flags) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            started = true;
        } else if (c.isSpace() && !quoted) {
            if (started)
                switches << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        switches << current;
    return switches;
}

QString join(const QStringList &switches)
{
    QStringList parts;
    for (const QString &sw : switches) {
        if (sw.contains(QLatin1Char('"')))
            continue;
        const int eq = sw.indexOf(QLatin1Char('='));
        // A value with blanks is quoted as a whole, as the engine reads it.
        parts << (eq > 0 && sw.contains(QLatin1Char(' ')) ? sw.left(eq + 1) + QLatin1Char('"') + sw.mid(eq + 1)
                                                                 + QLatin1Char('"')
                                                           : sw);
    }
    return parts.join(QLatin1Char(' '));
}

QStringList inForce()
{
    return split(QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

QString value(const QStringList &switches, const QString &name)
{
    QString found;
    for (const QString &sw : switches) {
        if (sw == name)
            found = QLatin1String("");
        else if (sw.startsWith(name + QLatin1Char('=')))
            found = sw.mid(name.size() + 1);
    }
    return found;
}

QByteArray appendToFlags(const QByteArray &existingFlags, const QStringList &switches)
{
    QByteArray flags = existingFlags.trimmed();
    for (const QString &sw : switches) {
        if (hasSwitch(flags, switchName(sw.toUtf8())))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += join({sw}).toUtf8();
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
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith(prefix))
            return arg.mid(prefix.size());
    }
    return {};
}

} // namespace EngineSwitches
