// Soak benchmark: the real main window in this process, against the local site, through hundreds of
// navigations (the shortcut buttons), pop-ups the page opens and that are closed again, downloads
// into Documents and developer-tools toggles (F12). The memory of the whole process tree (its
// distinct pages) after first use of everything is compared with the end, and nothing may be left behind: top-level windows, browsers, the engine's download objects,
// renderer processes (beyond the engine's spare one). The baseline is first use: growth a
// warm-up hid would be growth all the same on a desk that keeps the program open all day.
// Exits non-zero when the memory grew by more than 5 % or anything was left behind.
// Usage: bench_soak [scale [phase...]]   (scale multiplies every count, 1 by default; phases:
// navigations, popups, downloads, devtools, all by default; needs a display, which bench/run
// provides)
#include "AppProcess.h"
#include "TreeUsage.h"
#include "PageDriver.h"
#include "WindowFixture.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "engine/base/TBrowserHost.h"
#include "engine/process/TEngine.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/widgets/TStatusBar.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr double kMaxGrowth = 5.0; // per cent
constexpr qint64 kDownloadSize = 256 * 1024;

// A shortcut button and the page it loads.
struct Shortcut {
    const char *button;
    QByteArray host;
};

class Soak
{
public:
    Soak(TMainWindow &window, const QString &documents, QWebEngineProfile *profile)
        : m_window(window), m_documents(documents)
    {
        QObject::connect(webBrowser(), &TWebBrowser::loadingStateChanged, &m_window,
                         [this](int id, bool isLoading, bool, bool) {
                             if (isLoading)
                                 m_loading.insert(id);
                             else if (m_loading.remove(id))
                                 ++m_loadsFinished[webBrowser()->isMainBrowser(id) ? 0 : id];
                         });
        QObject::connect(webBrowser(), &TWebBrowser::downloadUpdated, &m_window,
                         [this] { m_downloadTexts << statusBar()->panelText(1); });
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, &m_window,
                         [this](QWebEngineDownloadRequest *request) { m_downloads << request; });
        const QByteArray store = TestEnvironment::storeHost();
        m_shortcuts = {{"QuestionsBtn", store},
                       {"GuideBtn", store},
                       {"TicketsBtn", TestEnvironment::homeHost()},
                       {"AirlinesBtn", store},
                       {"SignUpBtn", store},
                       {"AirportsBtn", store},
                       {"LogInBtn", TestEnvironment::accountHost()}};
    }

    // Each returns false (after saying why) when the program did not do what was asked in time.
    bool navigate(int count);
    bool popups(int count);
    bool downloads(int count);
    bool devToolsToggles(int count);
    // Back on the home page with every pop-up and the developer tools closed, then quiet for a while.
    bool settle();

    TWebBrowser *webBrowser() const { return m_window.browser(); }
    QWebEngineView *view() const { return TWebBrowserProbe::mainView(*webBrowser()); }
    TStatusBar *statusBar() const { return m_window.findChild<TStatusBar *>("StatusBar"); }
    TBrowserHost *devToolsHost() const { return m_window.findChild<TBrowserHost *>("DevTools"); }
    int liveDownloads() const
    {
        return int(std::count_if(m_downloads.cbegin(), m_downloads.cend(), [](const auto &d) { return !d.isNull(); }));
    }

private:
    bool click(const Shortcut &shortcut);

    TMainWindow &m_window;
    QString m_documents;
    QList<Shortcut> m_shortcuts;
    int m_next = 0;
    QSet<int> m_loading;              // browsers whose load has started and not finished
    QHash<int, int> m_loadsFinished; // by browser; the main one as 0
    QStringList m_downloadTexts;
    QList<QPointer<QWebEngineDownloadRequest>> m_downloads;
};

bool failed(const char *what, int round)
{
    std::fprintf(stderr, "soak: %s (round %d) did not happen in time\n", what, round + 1);
    return false;
}

bool Soak::click(const Shortcut &shortcut)
{
    TestEnvironment::site().clearRequests(); // the server keeps every request it saw
    const int finished = m_loadsFinished.value(0);
    auto *button = m_window.findChild<QPushButton *>(QLatin1String(shortcut.button));
    if (!button || !Wait::until([button] { return button->isEnabled(); }, 10000))
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return Wait::until([&] {
        return m_loadsFinished.value(0) > finished && view()->page()->url().host().toLatin1() == shortcut.host;
    }, 20000);
}

bool Soak::navigate(int count)
{
    for (int i = 0; i < count; ++i) {
        // The next page is always another one than the current.
        if (!click(m_shortcuts[m_next]))
            return failed(m_shortcuts[m_next].button, i);
        m_next = (m_next + 1) % int(m_shortcuts.size());
    }
    return true;
}

bool Soak::popups(int count)
{
    if (!click({"TicketsBtn", TestEnvironment::homeHost()})) // the page that opens them
        return failed("home page", 0);
    for (int i = 0; i < count; ++i) {
        // A name of its own each time: a window of the same name whose page the engine is still
        // tearing down would take the page instead of a new window.
        // From a click, as the engine opens pop-ups only for a user's action.
        if (!PageDriver::clickToRun(view(), QStringLiteral("window.open('/popup.html', 'popup%1', 'width=500,height=400');").arg(i)))
            return failed("pop-up click", i);
        // A pop-up's id is the one that is not the main browser's, and it is new each time.
        QWebEngineView *popup = nullptr;
        if (!Wait::until([&] {
                const QList<QWebEngineView *> popups = TWebBrowserProbe::popupViews(*webBrowser());
                popup = popups.size() == 1 ? popups.first() : nullptr;
                return popup && m_loadsFinished.size() > 1 && popup->page()->url().path() == "/popup.html";
            }, 20000))
            return failed("pop-up opening", i);
        // Closed by its page and by the user, in turn.
        if (i % 2 == 0)
            popup->page()->runJavaScript(QStringLiteral("window.close();"));
        else
            popup->window()->close();
        if (!Wait::until([&] { return webBrowser()->browserCount() == 1; }, 20000))
            return failed("pop-up closing", i);
        m_loadsFinished.removeIf([](const auto &entry) { return entry.key() != 0; });
        TestEnvironment::site().clearRequests();
    }
    return true;
}

bool Soak::downloads(int count)
{
    const QString url = QString::fromLatin1(HomeSiteUrl) + "/soak/file.bin";
    for (int i = 0; i < count; ++i) {
        m_downloadTexts.clear();
        webBrowser()->load(url);
        if (!Wait::until([&] { return !m_downloadTexts.isEmpty() && m_downloadTexts.last().endsWith(" completed"); },
                       30000))
            return failed("download", i);
        const QString path = m_downloadTexts.last().chopped(int(strlen(" completed")));
        if (QFileInfo(path).absolutePath() != m_documents || QFileInfo(path).size() != kDownloadSize) {
            std::fprintf(stderr, "soak: download %d saved wrongly: %s\n", i + 1, qPrintable(path));
            return false;
        }
        QFile::remove(path);
        TestEnvironment::site().clearRequests();
    }
    return true;
}

bool Soak::devToolsToggles(int count)
{
    QWidget *target = view()->focusProxy();
    for (int i = 0; i < count; ++i) {
        const bool opening = !devToolsHost()->isVisible();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_F12, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
        if (!Wait::until([&] {
                return devToolsHost()->isVisible() == opening && (!opening || devToolsHost()->hostedWindow());
            }, 20000))
            return failed(opening ? "developer tools opening" : "developer tools closing", i);
    }
    return true;
}

bool Soak::settle()
{
    if (devToolsHost()->isVisible() && !devToolsToggles(1))
        return false;
    if (view()->page()->url().host().toLatin1() != TestEnvironment::homeHost()
        && !click({"TicketsBtn", TestEnvironment::homeHost()}))
        return failed("home page", 0);
    if (!Wait::until([&] { return webBrowser()->browserCount() == 1; }, 20000))
        return failed("pop-ups closing", 0);
    // The engine's deferred clean-up, the pages' own timers and the renderers' idle-time garbage
    // collection: without it, the readings of one run differ by tens of MiB.
    Wait::elapse(10000);
    return true;
}

// The median of a few readings of the process tree's distinct pages, in MiB.
// The memory of the whole tree once the page's script heap has been collected: newer engines
// leave the garbage of hundreds of pages in the page's renderer until memory runs short (on 6.10 it
// swung between 120 and 500 MiB), which says nothing of what the program keeps.
double treeMemory(QWebEnginePage *page)
{
    bool collected = false;
    page->runJavaScript(QStringLiteral("typeof gc == 'function' && gc()"), [&](const QVariant &) { collected = true; });
    if (!Wait::until([&] { return collected; }, 10000))
        std::fprintf(stderr, "soak: the page's script heap was not collected\n");
    QList<qint64> readings;
    for (int i = 0; i < 5; ++i) {
        readings << TreeUsage::treePrivateKiB(::getpid());
        Wait::elapse(1000);
    }
    std::sort(readings.begin(), readings.end());
    return readings.at(readings.size() / 2) / 1024.0;
}

// Where the memory is: this process and each renderer, in MiB.
QString breakdown()
{
    QStringList renderers;
    for (qint64 pid : AppProcess::renderersOf(::getpid()))
        renderers << QString::number(TreeUsage::privateKiB(pid) / 1024.0, 'f', 1);
    return QStringLiteral("browser process %1 MiB, renderers %2 MiB")
        .arg(TreeUsage::privateKiB(::getpid()) / 1024.0, 0, 'f', 1)
        .arg(renderers.join(" + "));
}

int rendererCount()
{
    return int(AppProcess::renderersOf(::getpid()).size());
}

QString widgetName(const QWidget *widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

} // namespace

int main(int argc, char **argv)
{
    const double scale = argc > 1 ? std::max(0.01, atof(argv[1])) : 1.0;
    auto scaled = [scale](int count) { return std::max(1, int(count * scale)); };
    QStringList chosen;
    for (int i = 2; i < argc; ++i)
        chosen << QString::fromLocal8Bit(argv[i]);
    // gc() in the page, for the readings (see treeMemory).
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --js-flags=--expose-gc");
    return Startup::runWithEngine(argc, argv, [&](TEngine &engine) {
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit()); // Documents is $HOME/Documents
        qunsetenv("XDG_CONFIG_HOME");
        const QString documents = QDir(home.path()).filePath("Documents");
        Route file;
        file.host = TestEnvironment::homeHost();
        file.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"soak.bin\""}};
        file.generatedSize = kDownloadSize;
        TestEnvironment::site().addRoute("/soak/file.bin", file);

        TMainWindow window(TMainWindow::startBrowser(engine));
        if (!WindowFixture::showHome(&window, 60000)) {
            std::fprintf(stderr, "soak: the home page did not load\n");
            return 2;
        }
        Soak soak(window, documents, engine.profile());
        QElapsedTimer clock;
        clock.start();
        // Every kind of work once or twice, so what the engine makes on first use is there before
        // the baseline, and nothing more.
        if (!soak.navigate(20) || !soak.popups(2) || !soak.downloads(2) || !soak.devToolsToggles(4) || !soak.settle())
            return 2;
        const double firstUse = treeMemory(soak.view()->page());
        // Then hundreds of loads of the site, as a morning at the desk: what the engine's caches
        // take over them counts.
        if (!soak.navigate(scaled(500)) || !soak.settle())
            return 2;
        const double warm = treeMemory(soak.view()->page());
        std::printf("after first use: %.1f MiB; %d navigations more: %+.1f MiB\n", firstUse, scaled(500),
                    warm - firstUse);
        const int renderers = rendererCount();
        const QWidgetList windows = QApplication::topLevelWidgets();
        std::printf("after them (%.0f s): %.1f MiB (%s), %d renderer processes, %d top-level widgets\n",
                    clock.elapsed() / 1000.0, warm, qPrintable(breakdown()), renderers, int(windows.size()));
        std::fflush(stdout);

        struct Phase {
            const char *key;
            const char *name;
            int count;
            bool (Soak::*run)(int);
        };
        const Phase phases[] = {{"navigations", "navigations", scaled(500), &Soak::navigate},
                                {"popups", "pop-ups opened and closed", scaled(100), &Soak::popups},
                                {"downloads", "downloads", scaled(50), &Soak::downloads},
                                {"devtools", "developer tools toggles", scaled(200), &Soak::devToolsToggles}};
        for (const Phase &phase : phases) {
            if (!chosen.isEmpty() && !chosen.contains(QLatin1String(phase.key)))
                continue;
            clock.restart();
            if (!(soak.*phase.run)(phase.count) || !soak.settle())
                return 2;
            const double memory = treeMemory(soak.view()->page());
            std::printf("%d %s: %.0f s, then %.1f MiB (%s)\n", phase.count, phase.name, clock.elapsed() / 1000.0,
                        memory, qPrintable(breakdown()));
            std::fflush(stdout);
        }

        const double end = treeMemory(soak.view()->page());
        const double growth = (end - firstUse) * 100.0 / firstUse;
        std::printf("memory (distinct pages of the process tree): after first use %.1f MiB, at the end %.1f MiB, "
                    "growth %+.1f %%\n",
                    firstUse, end, growth);

        // What is left behind. The engine lets go of processes and objects a moment after the work.
        QStringList left;
        QStringList extraWindows;
        if (!Wait::until([&] {
                extraWindows.clear();
                for (QWidget *widget : QApplication::topLevelWidgets())
                    if (!windows.contains(widget))
                        extraWindows << widgetName(widget);
                return extraWindows.isEmpty();
            }, 10000))
            left << "top-level widgets: " + extraWindows.join(", ");
        if (soak.webBrowser()->browserCount() != 1)
            left << QStringLiteral("browsers: %1 (the main one only expected)").arg(soak.webBrowser()->browserCount());
        if (!Wait::until([&] { return soak.liveDownloads() == 0; }, 10000))
            left << QStringLiteral("download requests: %1").arg(soak.liveDownloads());
        if (!Wait::until([&] { return rendererCount() <= renderers + 1; }, 20000))
            left << QStringLiteral("renderer processes: %1 (after the first navigations %2, a spare one allowed)")
                        .arg(rendererCount())
                        .arg(renderers);
        std::printf("left behind: %s\n", left.isEmpty() ? "nothing" : qPrintable(left.join("; ")));
        const bool ok = left.isEmpty() && growth <= kMaxGrowth;
        std::printf("%s (growth limit %.0f %%)\n", ok ? "PASS" : "FAIL", kMaxGrowth);
        return ok ? 0 : 1;
    }, &TestEnvironment::startSite);
}
