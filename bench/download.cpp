// Download benchmark: a 1 GiB file from the local site through Tolvaren's window (into Documents,
// progress in the status bar), against curl fetching the same URL into the same folder. While the
// program downloads, a 5 ms timer on the UI thread measures how late the event loop gets.
// Usage: bench_download [MiB]   (needs a display; bench/run provides one)
#include "ui/mainwindow/SiteUrls.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/process/TEngine.h"
#include "ui/mainwindow/TMainWindow.h"
#include "ui/widgets/TStatusBar.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    const qint64 mib = argc > 1 ? std::max(1, atoi(argv[1])) : 1024;
    return Startup::runWithEngine(argc, argv, [mib](TEngine &engine) {
        QTemporaryDir home(QDir::current().filePath("bench-home-XXXXXX")); // on the build's disk
        qputenv("HOME", home.path().toLocal8Bit());
        const qint64 size = mib * 1024 * 1024;
        Route route;
        route.host = TestEnvironment::homeHost();
        route.generatedSize = size;
        route.headers = {{"Content-Type", "application/octet-stream"},
                         {"Content-Disposition", "attachment; filename=\"big.bin\""}};
        TestEnvironment::site().addRoute("/bench/big.bin", route);

        TMainWindow window(TMainWindow::startBrowser(engine));
        window.show();
        if (!TestEnvironment::waitForRequest("/", TestEnvironment::homeHost(), 30000))
            return 1;
        QTest::qWait(1000);

        auto *status = window.findChild<TStatusBar *>("StatusBar");
        qint64 worstLateness = 0, ticks = 0;
        QElapsedTimer tick;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            worstLateness = std::max(worstLateness, tick.restart() - 5);
            ++ticks;
        });

        QElapsedTimer clock;
        clock.start();
        tick.start();
        if (!qEnvironmentVariableIsSet("TOLVAREN_BENCH_NO_PROBE"))
            probe.start();
        if (qEnvironmentVariableIsSet("TOLVAREN_BENCH_TRACE"))
            QObject::connect(window.browser(), &TWebBrowser::downloadUpdated, [&](int, const TDownloadItem &item) {
                std::printf("%8.3f s  %s  %lld bytes\n", clock.nsecsElapsed() / 1e9, qPrintable(status->panelText(1)),
                            item.receivedBytes());
            });
        QTimer sizes;
        if (qEnvironmentVariableIsSet("TOLVAREN_BENCH_TRACE")) {
            QObject::connect(&sizes, &QTimer::timeout, [&] {
                for (const QFileInfo &f : QDir(QDir(home.path()).filePath("Documents")).entryInfoList(QDir::Files))
                    std::printf("%8.3f s  file %s %lld bytes\n", clock.nsecsElapsed() / 1e9,
                                qPrintable(f.fileName()), f.size());
            });
            sizes.start(1000);
        }
        window.browser()->load(QString::fromLatin1(HomeSiteUrl) + "/bench/big.bin");
        // A real event loop, as the program runs: QTest::qWaitFor sleeps between its turns, and the
        // engine's UI-thread work would wait on those sleeps.
        QEventLoop loop;
        QObject::connect(window.browser(), &TWebBrowser::downloadUpdated, &loop, [&](int, const TDownloadItem &item) {
            if (item.isComplete() || item.isCanceled() || item.isFailed())
                loop.quit();
        });
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        loop.exec();
        const double programSeconds = clock.nsecsElapsed() / 1e9;
        probe.stop();
        const QString saved = status->panelText(1).chopped(int(strlen(" completed")));
        const bool complete = QFileInfo(saved).size() == size;
        QFile::remove(saved);

        // The engine alone: a bare page of its own profile, accepting the download, no reporting.
        double engineSeconds = 0;
        {
            QWebEngineProfile profile;
            QWebEnginePage page(&profile);
            QEventLoop loop;
            QObject::connect(&profile, &QWebEngineProfile::downloadRequested, [&](QWebEngineDownloadRequest *download) {
                download->setDownloadDirectory(home.path());
                download->setDownloadFileName("engine.bin");
                QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, &loop, &QEventLoop::quit);
                download->accept();
            });
            clock.restart();
            page.load(QUrl(QString::fromLatin1(HomeSiteUrl) + "/bench/big.bin"));
            QTimer::singleShot(600000, &loop, &QEventLoop::quit);
            loop.exec();
            engineSeconds = clock.nsecsElapsed() / 1e9;
            QFile::remove(QDir(home.path()).filePath("engine.bin"));
        }

        QProcess curl;
        const QString target = QDir(home.path()).filePath("curl.bin");
        clock.restart();
        curl.start("curl", {"-s", "-o", target, "-H", "Host: " + QString::fromLatin1(TestEnvironment::homeHost()),
                            QStringLiteral("http://127.0.0.1:%1/bench/big.bin").arg(TestEnvironment::site().port())});
        curl.waitForFinished(600000);
        const double curlSeconds = clock.nsecsElapsed() / 1e9;
        QFile::remove(target);

        const double programRate = mib / programSeconds, curlRate = mib / curlSeconds;
        std::printf("%lld MiB: the engine alone (a bare page, no reporting) %.2f s (%.0f MiB/s); Tolvaren / engine %.2f\n",
                    mib, engineSeconds, mib / engineSeconds, engineSeconds / programSeconds);
        std::printf("%lld MiB: Tolvaren %.2f s (%.0f MiB/s, file %s), curl %.2f s (%.0f MiB/s), ratio %.2f\n", mib,
                    programSeconds, programRate, complete ? "complete" : "WRONG SIZE", curlSeconds, curlRate,
                    programRate / curlRate);
        std::printf("UI thread during the download: %lld ticks of 5 ms, worst lateness %lld ms\n", ticks,
                    worstLateness);
        return 0;
    }, &TestEnvironment::startSite);
}
