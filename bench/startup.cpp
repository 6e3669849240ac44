// Start-up benchmark: launch -> home page loaded (as the server sees it: the page, its style sheet
// and its script served) and the peak memory (PSS) of the whole process tree, for Tolvaren and for
// a minimal Qt WebEngine program loading the same page, rounds interleaved in one run.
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

namespace {

qint64 pssKiB(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    return 0;
}

struct Sample {
    double loadedMs = -1;
    double peakMiB = 0;
};

Sample measure(const QString &program, const QStringList &arguments, bool addSwitches)
{
    SiteServer &site = TestEnvironment::site();
    site.clearRequests();
    AppProcess app(program);
    if (addSwitches) // the floor gets the engine switches Tolvaren gives itself
        app.environment().insert("QTWEBENGINE_CHROMIUM_FLAGS",
                                 QString::fromLatin1(EngineSwitches::appendToFlags(
                                     app.environment().value("QTWEBENGINE_CHROMIUM_FLAGS").toLatin1(),
                                     EngineSwitches::programSwitches(EngineSwitches::sandboxAvailable()))));
    QElapsedTimer clock;
    clock.start();
    if (!app.start(arguments))
        return {};
    Sample sample;
    auto loaded = [&] {
        const QByteArray host = TestEnvironment::homeHost();
        return site.requestCount("/", host) && site.requestCount("/style.css", host)
            && site.requestCount("/links.js", host);
    };
    qint64 peak = 0;
    QElapsedTimer after;
    while (clock.elapsed() < 60000) {
        qint64 total = pssKiB(app.pid());
        for (qint64 child : app.descendants())
            total += pssKiB(child);
        peak = std::max(peak, total);
        if (sample.loadedMs < 0 && loaded()) {
            sample.loadedMs = clock.nsecsElapsed() / 1e6;
            after.start();
        }
        if (sample.loadedMs >= 0 && after.elapsed() > 2000) // settle: the page painted, the icon fetched
            break;
        QTest::qWait(20);
    }
    sample.peakMiB = peak / 1024.0;
    app.closeAndWait(20000);
    return sample;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    TestEnvironment::startSite();
    const QString home = QString::fromLatin1(HomeSiteUrl);

    QList<double> appTimes, floorTimes, appMemory, floorMemory;
    measure(QStringLiteral(TOLVAREN_EXE), {}, false); // warm the file cache
    for (int round = 0; round < rounds; ++round) {
        const Sample floor = measure(QStringLiteral(TOLVAREN_FLOOR_EXE), {home}, true);
        const Sample tolvaren = measure(QStringLiteral(TOLVAREN_EXE), {}, false);
        std::printf("round %d: Tolvaren %.0f ms %.1f MiB | floor %.0f ms %.1f MiB\n", round + 1,
                    tolvaren.loadedMs, tolvaren.peakMiB, floor.loadedMs, floor.peakMiB);
        appTimes << tolvaren.loadedMs;
        floorTimes << floor.loadedMs;
        appMemory << tolvaren.peakMiB;
        floorMemory << floor.peakMiB;
    }
    const double t = median(appTimes), tf = median(floorTimes), m = median(appMemory), mf = median(floorMemory);
    std::printf("median launch -> home loaded: Tolvaren %.0f ms, floor %.0f ms, ratio %.2f\n", t, tf, t / tf);
    std::printf("median peak PSS of the process tree: Tolvaren %.1f MiB, floor %.1f MiB, ratio %.2f\n", m, mf,
                m / mf);
    return 0;
}
