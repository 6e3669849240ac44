// Start-up benchmark: launch -> home page loaded (as the server sees it: the page, its style sheet
// and its script served) and the peak memory (PSS) of the whole process tree, for Tolvaren and for
// a minimal Qt WebEngine program loading the same page, rounds interleaved in one run. Time and
// memory come from launches of their own: reading the tree's memory every few milliseconds takes
// CPU and the processes' memory-map locks from the launch being timed.
// Usage: bench_startup [rounds]   (needs a display; bench/run provides one)
#include "AppProcess.h"
#include "engine/EngineSwitches.h"
#include "ui/main/SiteUrls.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<AppProcess> prepare(const QString &program, bool addSwitches)
{
    TestEnvironment::site().clearRequests();
    auto app = std::make_unique<AppProcess>(program);
    if (addSwitches) // the floor gets the engine switches Tolvaren gives itself
        app->environment().insert("QTWEBENGINE_CHROMIUM_FLAGS",
                                  QString::fromLatin1(EngineSwitches::appendToFlags(
                                      app->environment().value("QTWEBENGINE_CHROMIUM_FLAGS").toLatin1(),
                                      EngineSwitches::programSwitches(EngineSwitches::sandboxAvailable()))));
    return app;
}

bool loaded()
{
    const SiteServer &site = TestEnvironment::site();
    const QByteArray host = TestEnvironment::homeHost();
    return site.requestCount("/", host) && site.requestCount("/style.css", host)
        && site.requestCount("/links.js", host);
}

struct Times {
    double requested = -1; // launch -> the home page asked of the server
    double loaded = -1;    // launch -> home page loaded
};

// In ms; -1 when it did not happen within a minute.
Times loadTime(const QString &program, const QStringList &arguments, bool addSwitches)
{
    const std::unique_ptr<AppProcess> app = prepare(program, addSwitches);
    QElapsedTimer clock;
    clock.start();
    Times times;
    if (!app->start(arguments))
        return times;
    const QByteArray host = TestEnvironment::homeHost();
    if (QTest::qWaitFor([&] { return TestEnvironment::site().requestCount("/", host) > 0; }, 60000))
        times.requested = clock.nsecsElapsed() / 1e6;
    if (QTest::qWaitFor([&] { return loaded(); }, 60000))
        times.loaded = clock.nsecsElapsed() / 1e6;
    QTest::qWait(2000); // settle: the page painted, the icon fetched, before the next launch
    app->closeAndWait(20000);
    return times;
}

// The process tree's peak PSS in MiB, from launch until 2 s after the home page loaded.
double peakMemory(const QString &program, const QStringList &arguments, bool addSwitches)
{
    const std::unique_ptr<AppProcess> app = prepare(program, addSwitches);
    QElapsedTimer clock;
    clock.start();
    if (!app->start(arguments))
        return 0;
    qint64 peak = 0;
    QElapsedTimer after;
    while (clock.elapsed() < 60000) {
        const qint64 total = AppProcess::treePssKiB(app->pid());
        peak = std::max(peak, total);
        if (!after.isValid() && loaded())
            after.start();
        if (after.isValid() && after.elapsed() > 2000)
            break;
        QTest::qWait(20);
    }
    app->closeAndWait(20000);
    return peak / 1024.0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

QString spread(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? QString()
                            : QStringLiteral("%1-%2").arg(values.first(), 0, 'f', 2).arg(values.last(), 0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    TestEnvironment::startSite();
    const QString home = QString::fromLatin1(HomeSiteUrl);
    const QString tolvaren = QStringLiteral(TOLVAREN_EXE), floor = QStringLiteral(TOLVAREN_FLOOR_EXE);

    QList<double> appTimes, floorTimes, timeRatios, appRequested, floorRequested, appMemory, floorMemory;
    loadTime(tolvaren, {}, false); // warm the file cache
    for (int round = 0; round < rounds; ++round) {
        const Times floorRound = loadTime(floor, {home}, true);
        const Times appRound = loadTime(tolvaren, {}, false);
        const double floorMs = floorRound.loaded, appMs = appRound.loaded;
        const double floorMiB = peakMemory(floor, {home}, true);
        const double appMiB = peakMemory(tolvaren, {}, false);
        std::printf("round %d: Tolvaren %.0f ms (asked at %.0f) %.1f MiB | floor %.0f ms (asked at %.0f) %.1f MiB\n",
                    round + 1, appMs, appRound.requested, appMiB, floorMs, floorRound.requested, floorMiB);
        std::fflush(stdout);
        appTimes << appMs;
        floorTimes << floorMs;
        appRequested << appRound.requested;
        floorRequested << floorRound.requested;
        timeRatios << appMs / floorMs;
        appMemory << appMiB;
        floorMemory << floorMiB;
    }
    const double t = median(appTimes), tf = median(floorTimes), m = median(appMemory), mf = median(floorMemory);
    std::printf("median launch -> home loaded: Tolvaren %.0f ms, floor %.0f ms, ratio %.2f "
                "(round ratios median %.2f, range %s)\n",
                t, tf, t / tf, median(timeRatios), qPrintable(spread(timeRatios)));
    std::printf("median launch -> home page asked of the server: Tolvaren %.0f ms, floor %.0f ms\n",
                median(appRequested), median(floorRequested));
    std::printf("median peak PSS of the process tree: Tolvaren %.1f MiB, floor %.1f MiB, ratio %.2f\n", m, mf,
                m / mf);
    return 0;
}
