#include "app/CommandLine.h"

#include <QFile>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace CommandLine {

namespace {

// Qt's documented application options (QGuiApplication, QApplication, the X11 platform), which
// the application object takes out of argv; they may be written with one dash or two.
const std::initializer_list<const char *> qtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "style", "stylesheet",
};
const std::initializer_list<const char *> qtFlags = {"reverse", "widgetcount"};
// Also written as -name=value.
const std::initializer_list<const char *> qtOptionsWithJoinedValue = {"style", "stylesheet", "qmljsdebugger"};

bool among(const QString &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *known) { return name == QLatin1String(known); });
}

} // namespace

Outcome parse(const QStringList &arguments)
{
    bool help = false, showVersion = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--webEngineArgs"))
            break; // the rest is the engine's
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            help = true;
            continue;
        }
        if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            showVersion = true;
            continue;
        }
        if (!arg.startsWith(QLatin1Char('-')) || arg.size() < 2)
            return {Action::Refuse, QStringLiteral("unexpected argument '%1'").arg(arg)};
        const QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        const int eq = name.indexOf(QLatin1Char('='));
        if (eq > 0 && among(name.left(eq), qtOptionsWithJoinedValue))
            continue;
        if (among(name, qtFlags))
            continue;
        if (among(name, qtOptionsWithValue)) {
            if (++i == arguments.size())
                return {Action::Refuse, QStringLiteral("option '%1' needs a value").arg(arg)};
            continue;
        }
        return {Action::Refuse, QStringLiteral("unknown option '%1'").arg(arg)};
    }
    if (help)
        return {Action::ShowHelp, {}};
    if (showVersion)
        return {Action::ShowVersion, {}};
    return {};
}

QString usage()
{
    return QStringLiteral(
        "Usage: Tolvaren [options] [--webEngineArgs <Chromium switches>...]\n"
        "The travel agency's desktop client: its web site in a Persian window.\n"
        "\n"
        "Options:\n"
        "  -h, --help       Show this help and exit.\n"
        "  -v, --version    Show the version and exit.\n"
        "  --webEngineArgs  Hand every argument after it to the browser engine.\n"
        "\n"
        "Qt's application options (-platform, -style, -reverse, ...) are accepted too.\n"
        "Chromium switches may also be set in QTWEBENGINE_CHROMIUM_FLAGS.\n");
}

QString version()
{
    // The engine that runs, which may be newer than the one the program was built against.
    return QStringLiteral("Tolvaren " TOLVAREN_VERSION "\nQt WebEngine %1 (Chromium %2, security patches to %3)")
        .arg(QLatin1String(qWebEngineVersion()), QLatin1String(qWebEngineChromiumVersion()),
             QLatin1String(qWebEngineChromiumSecurityPatchVersion()));
}

int answer(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const Outcome outcome = parse(arguments);
    switch (outcome.action) {
    case Action::Run:
        return -1;
    case Action::ShowHelp:
        std::fputs(qPrintable(usage()), stdout);
        return 0;
    case Action::ShowVersion:
        std::fputs(qPrintable(version() + QLatin1Char('\n')), stdout);
        return 0;
    case Action::Refuse:
        std::fputs(qPrintable(QStringLiteral("Tolvaren: %1\n\n").arg(outcome.error) + usage()), stderr);
        return 2;
    }
    return -1;
}

} // namespace CommandLine
