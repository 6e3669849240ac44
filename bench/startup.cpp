// Start-up benchmark: launch -> home page loaded (as the server sees it: the page, its style sheet
// and its script served) and the memory (PSS) of the whole process tree, its peak and in steady use
// (15 s after the page loaded), for Tolvaren and for a minimal Qt WebEngine program loading the same
// page drawn by the same renderer (Qt Quick's software one), rounds interleaved in one run; the
// steady memory also against that floor plus what Tolvaren's protocol channel costs by its nature,
// the renderer of its page (each renderer's part is printed per round). Time and
// memory come from launches of their own: reading the tree's memory every few milliseconds takes
// CPU and the processes' memory-map locks from the launch being timed.
// Usage: bench_startup [rounds] [--time] [--real] [--latency MS]   (needs a display; bench/run
// provides one)
//   --time     start-up times only, without the memory launches (a quicker look at a change)
//   --real     the home page is one of the agency's real kind (50 KB of Persian text, images, a style
//              sheet and a script), and the time to its first frame is read too (the engine's first
//              contentful paint, which a page does not have before its view is on the screen)
//   --latency  the home page's server answers its document after MS milliseconds, as a site across
//              a real network does (the local server answers within one)
#include "AppProcess.h"
#include "RealPage.h"
#include "engine/base/EngineSwitches.h"
#include "ui/mainwindow/SiteUrls.h"
#include "TestEnvironment.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<AppProcess> prepare(const QString &program, bool addSwitches)
{
    TestEnvironment::site().clearRequests();
    auto app = std::make_unique<AppProcess>(program);
    if (addSwitches) { // the floor gets the engine switches and the web view's renderer Tolvaren gives itself
        app->environment().insert("QT_QUICK_BACKEND", "software");
        app->environment().insert("QTWEBENGINE_CHROMIUM_FLAGS",
                                  QString::fromLatin1(EngineSwitches::appendToFlags(
                                      app->environment().value("QTWEBENGINE_CHROMIUM_FLAGS").toLatin1(),
                                      EngineSwitches::programSwitches(EngineSwitches::sandboxAvailable()))));
    }
    return app;
}

bool g_realPage = false;

bool loaded()
{
    const SiteServer &site = TestEnvironment::site();
    const QByteArray host = TestEnvironment::homeHost();
    if (g_realPage)
        return site.requestCount(RealPage::paintedPath, host);
    return site.requestCount("/", host) && site.requestCount("/style.css", host)
        && site.requestCount("/links.js", host);
}

struct Times {
    double requested = -1; // launch -> the home page asked of the server
    double loaded = -1;    // launch -> home page loaded
    double painted = -1;   // launch -> its first contentful paint (a real page only)
};

// In ms; -1 when it did not happen within a minute. Read off the server's own clock for each
// request, not off this thread's polling.
Times loadTime(const QString &program, const QStringList &arguments, bool addSwitches)
{
    const std::unique_ptr<AppProcess> app = prepare(program, addSwitches);
    const auto launched = std::chrono::steady_clock::now();
    const double launchedEpochMs =
        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    Times times;
    if (!app->start(arguments))
        return times;
    if (Wait::until([&] { return loaded(); }, 60000)) {
        const QByteArray host = TestEnvironment::homeHost();
        const auto at = [&](const QByteArray &path) {
            for (const RecordedRequest &request : TestEnvironment::site().requests())
                if (request.path == path && request.host == host)
                    return std::chrono::duration<double, std::milli>(request.received - launched).count();
            return -1.0;
        };
        times.requested = at("/");
        if (g_realPage) {
            times.loaded = std::max({times.requested, at(RealPage::styleSheetPath), at(RealPage::scriptPath)});
            for (const RecordedRequest &request : TestEnvironment::site().requests())
                if (request.path == RealPage::paintedPath)
                    times.painted = RealPage::paintedAtEpochMs(request.target) - launchedEpochMs;
        } else {
            times.loaded = std::max({times.requested, at("/style.css"), at("/links.js")});
        }
    }
    Wait::elapse(2000); // settle: the page painted, the icon fetched, before the next launch
    app->closeAndWait(20000);
    return times;
}

struct Memory {
    double peak = 0;   // MiB, from launch until the steady reading
    double steady = 0; // MiB, 15 s after the home page loaded
    QList<double> renderers; // MiB, each renderer's part of steady, oldest first
    // Tolvaren's protocol channel page has a renderer of its own, made once the home page loaded:
    // the largest after the home page's (the engine's spare renderer holds no page).
    double channelRenderer() const
    {
        return renderers.size() < 2 ? 0 : *std::max_element(renderers.begin() + 1, renderers.end());
    }
};

Memory memory(const QString &program, const QStringList &arguments, bool addSwitches)
{
    const std::unique_ptr<AppProcess> app = prepare(program, addSwitches);
    QElapsedTimer clock;
    clock.start();
    Memory memory;
    if (!app->start(arguments))
        return memory;
    qint64 peak = 0, last = 0;
    QElapsedTimer after;
    while (clock.elapsed() < 90000) {
        last = AppProcess::treePssKiB(app->pid());
        peak = std::max(peak, last);
        if (!after.isValid() && loaded())
            after.start();
        if (after.isValid() && after.elapsed() >= 15000)
            break;
        // Often while the page comes, where the peak is; then now and then.
        Wait::elapse(after.isValid() && after.elapsed() > 2000 ? 250 : 20);
    }
    if (after.isValid()) {
        // Forked in turn by the zygote: the larger pid is the later renderer (pids do not wrap
        // within a run).
        QList<qint64> renderers = AppProcess::renderersOf(app->pid());
        std::sort(renderers.begin(), renderers.end());
        for (qint64 renderer : renderers)
            memory.renderers << AppProcess::pssKiB(renderer) / 1024.0;
    }
    app->closeAndWait(20000);
    memory.peak = peak / 1024.0;
    memory.steady = after.isValid() ? last / 1024.0 : 0;
    return memory;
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
    const QStringList arguments = app.arguments().mid(1);
    const bool timeOnly = arguments.contains(QStringLiteral("--time"));
    g_realPage = arguments.contains(QStringLiteral("--real"));
    const QStringList numbers = arguments.filter(QRegularExpression(QStringLiteral("^[0-9]+$")));
    const int latencyAt = arguments.indexOf(QStringLiteral("--latency"));
    const int latencyMs = latencyAt >= 0 ? arguments.value(latencyAt + 1).toInt() : 0;
    QStringList counts = numbers;
    if (latencyAt >= 0)
        counts.removeOne(arguments.value(latencyAt + 1));
    const int rounds = counts.isEmpty() ? 5 : std::max(1, counts.first().toInt());
    TestEnvironment::startSite();
    if (g_realPage) {
        RealPage::addRoutes(TestEnvironment::site(), TestEnvironment::homeHost(), latencyMs);
        std::printf("the home page is a real one: %lld bytes of document\n", RealPage::documentSize());
    } else if (latencyMs > 0) {
        QFile page(QDir(TestEnvironment::siteDir()).filePath(QStringLiteral("home/index.html")));
        if (!page.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(page.fileName()));
        Route route;
        route.host = TestEnvironment::homeHost();
        route.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-cache"}};
        route.body = page.readAll();
        route.delayMs = latencyMs;
        TestEnvironment::site().addRoute("/", route);
        std::printf("the home page's document is answered after %d ms\n", latencyMs);
    }
    const QString home = QString::fromLatin1(HomeSiteUrl);
    const QString tolvaren = QStringLiteral(TOLVAREN_EXE), floor = QStringLiteral(TOLVAREN_FLOOR_EXE);

    QList<double> appPainted, floorPainted, paintedRatios;
    QList<double> appTimes, floorTimes, timeRatios, appRequested, floorRequested, appMemory, floorMemory, appSteady,
        floorSteady, peakRatios, steadyRatios, channelRenderers, ownRatios;
    loadTime(tolvaren, {}, false); // warm the file cache
    for (int round = 0; round < rounds; ++round) {
        const Times floorRound = loadTime(floor, {home}, true);
        const Times appRound = loadTime(tolvaren, {}, false);
        const double floorMs = floorRound.loaded, appMs = appRound.loaded;
        const Memory floorMemoryRound = timeOnly ? Memory() : memory(floor, {home}, true);
        const Memory appMemoryRound = timeOnly ? Memory() : memory(tolvaren, {}, false);
        const double floorMiB = floorMemoryRound.peak, appMiB = appMemoryRound.peak;
        if (g_realPage) {
            std::printf("round %d: first frame Tolvaren %.0f ms, floor %.0f ms\n", round + 1, appRound.painted,
                        floorRound.painted);
            appPainted << appRound.painted;
            floorPainted << floorRound.painted;
            paintedRatios << appRound.painted / floorRound.painted;
        }
        std::printf("round %d: Tolvaren %.0f ms (asked at %.0f) peak %.1f steady %.1f MiB | floor %.0f ms (asked at "
                    "%.0f) peak %.1f steady %.1f MiB\n",
                    round + 1, appMs, appRound.requested, appMiB, appMemoryRound.steady, floorMs, floorRound.requested,
                    floorMiB, floorMemoryRound.steady);
        const auto list = [](const QList<double> &values) {
            QStringList texts;
            for (double value : values)
                texts << QString::number(value, 'f', 1);
            return texts.join(QStringLiteral(", "));
        };
        if (!timeOnly)
            std::printf("  renderers (MiB, oldest first): Tolvaren %s | floor %s\n",
                        qPrintable(list(appMemoryRound.renderers)), qPrintable(list(floorMemoryRound.renderers)));
        appSteady << appMemoryRound.steady;
        floorSteady << floorMemoryRound.steady;
        peakRatios << appMiB / floorMiB;
        steadyRatios << appMemoryRound.steady / floorMemoryRound.steady;
        channelRenderers << appMemoryRound.channelRenderer();
        ownRatios << appMemoryRound.steady / (floorMemoryRound.steady + appMemoryRound.channelRenderer());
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
    if (g_realPage)
        std::printf("median launch -> first frame: Tolvaren %.0f ms, floor %.0f ms, ratio %.2f (round ratios median "
                    "%.2f, range %s)\n",
                    median(appPainted), median(floorPainted), median(appPainted) / median(floorPainted),
                    median(paintedRatios), qPrintable(spread(paintedRatios)));
    if (timeOnly)
        return 0;
    std::printf("median peak PSS of the process tree: Tolvaren %.1f MiB, floor %.1f MiB, ratio %.2f "
                "(round ratios median %.2f, range %s)\n",
                m, mf, m / mf, median(peakRatios), qPrintable(spread(peakRatios)));
    const double s = median(appSteady), sf = median(floorSteady);
    std::printf("median PSS of the process tree 15 s after the home page loaded: Tolvaren %.1f MiB, floor %.1f MiB, "
                "ratio %.2f (round ratios median %.2f, range %s)\n",
                s, sf, s / sf, median(steadyRatios), qPrintable(spread(steadyRatios)));
    const double c = median(channelRenderers);
    std::printf("the same against the floor plus Tolvaren's channel renderer (median %.1f MiB): ratio %.2f "
                "(round ratios median %.2f, range %s)\n",
                c, s / (sf + c), median(ownRatios), qPrintable(spread(ownRatios)));
    return 0;
}
