// Serves the demo web sites on 127.0.0.1 so Tolvaren can be tried without
// the real agency's servers, e.g.
//   tolvaren-demosite --root tests/site --port 0 --host www.tolvaren.example=home
//                     --host store.tolvaren.example=store --host account.tolvaren.example=account

#include "SiteServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    // Only async-signal-safe work here; the event loop does the rest.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

int failWith(const QString &message)
{
    std::fprintf(stderr, "tolvaren-demosite: %s\n", qPrintable(message));
    return 1;
}

void addDemoRoutes(SiteServer &server, const QList<QByteArray> &homeHosts)
{
    Route sample;
    sample.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                      {"Content-Disposition", "attachment; filename=\"sample.txt\""}};
    sample.body = QStringLiteral("تولوارن — فایل نمونه برای آزمایش دانلود.\n"
                                 "Tolvaren sample download.\n").toUtf8();

    // Size unknown to the browser and slow enough to watch its progress.
    Route stream;
    stream.headers = {{"Content-Type", "application/octet-stream"},
                      {"Content-Disposition", "attachment; filename=\"stream.bin\""}};
    stream.generatedSize = 5 * 1024 * 1024;
    stream.chunked = true;
    stream.chunkDelayMs = 50;

    for (const QByteArray &host : homeHosts) {
        sample.host = host;
        stream.host = host;
        server.addRoute("/download/sample.txt", sample);
        server.addRoute("/download/stream.bin", stream);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvaren-demosite"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the Tolvaren demo sites on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"),
        QStringLiteral("Folder holding one subfolder per site."), QStringLiteral("dir"));
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port to listen on, 0 for any free one."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption hostOption(QStringLiteral("host"),
        QStringLiteral("Serve host name from subfolder of the root (repeatable)."), QStringLiteral("name=subdir"));
    parser.addOptions({rootOption, portOption, hostOption});

    if (!parser.parse(QCoreApplication::arguments()))
        return failWith(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return failWith(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    const QString root = parser.value(rootOption);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return failWith(QStringLiteral("--root must name an existing folder"));

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return failWith(QStringLiteral("--port must be a number from 0 to 65535"));

    QHash<QByteArray, QString> hostDirs;
    QList<QByteArray> homeHosts;
    for (const QString &mapping : parser.values(hostOption)) {
        const qsizetype eq = mapping.indexOf(QLatin1Char('='));
        const QByteArray host = mapping.left(qMax<qsizetype>(eq, 0)).trimmed().toLower().toUtf8();
        const QString dir = eq < 0 ? QString() : mapping.mid(eq + 1).trimmed();
        if (host.isEmpty() || dir.isEmpty())
            return failWith(QStringLiteral("--host expects name=subdir, got '%1'").arg(mapping));
        if (!QFileInfo(QDir(root).filePath(dir)).isDir())
            return failWith(QStringLiteral("no folder '%1' in %2").arg(dir, root));
        hostDirs.insert(host, dir);
        if (dir == QLatin1String("home"))
            homeHosts.append(host);
    }
    if (hostDirs.isEmpty())
        return failWith(QStringLiteral("at least one --host name=subdir is needed"));

    // Quit through the event loop so the server thread is stopped cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return failWith(QStringLiteral("cannot set up signal handling"));
    QSocketNotifier quitNotifier(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a browser closing a download must not kill us

    SiteServer server(root, hostDirs);
    addDemoRoutes(server, homeHosts.isEmpty() ? QList<QByteArray>{QByteArray()} : homeHosts);
    if (!server.start(static_cast<quint16>(port)))
        return failWith(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(server.errorString()));

    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    return app.exec();
}
