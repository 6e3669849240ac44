// A clerk's day at the desk, for the program and for a bare Qt WebEngine view with the program's own
// engine switches (the floor), side by side in one run: distinct pages of the agency's three hosts,
// ten a cycle, a pop-up from the home page, the developer tools opened and closed, a download
// every other cycle. The memory of each process tree as its distinct (private) pages and its CPU
// time are read from first use (the first cycle) and every 100 page loads, with no garbage
// collection asked of the page: what the engine keeps is what a clerk's machine holds.
// The program's end is compared with its memory after 100 loads (at most 1.25 x).
// Usage: bench_session [loads] [--csv FILE]   both side by side (2000 loads by default)
//        bench_session --as app|floor [loads]  one of them alone
// (needs a display, which bench/run provides)
#include "AppProcess.h"
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "TreeUsage.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/base/TBrowserHost.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/base/EngineSwitches.h"
#include "engine/process/TEngine.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kPagesPerCycle = 10;
constexpr qint64 kDownloadSize = 256 * 1024;
constexpr double kMaxGrowth = 1.25; // the end against the memory after 100 loads
const char kDownloadPath[] = "/session/file.bin";

// The pages of a cycle, the home page (which opens the pop-up) first.
struct SitePage {
    const char *site;
    const char *path;
};
const SitePage kPages[kPagesPerCycle] = {
    {HomeSiteUrl, "/"},
    {StoreSiteUrl, "/store/fa/freepage/page/prm/435"},
    {StoreSiteUrl, "/store/fa/freepage/prm/231"},
    {HomeSiteUrl, "/modern/features.html"},
    {StoreSiteUrl, "/store/fa/freepage/prm/205"},
    {StoreSiteUrl, "/store/fa/signup"},
    {HomeSiteUrl, "/geometry/fixed-bottom.html"},
    {StoreSiteUrl, "/store/fa/partners"},
    {AccountSiteUrl, "/login"},
    {HomeSiteUrl, "/modern/tailwind.html"},
};

bool failed(const char *what, int load)
{
    std::fprintf(stderr, "session: %s (at load %d) did not happen in time\n", what, load);
    return false;
}

// What the session does with either subject.
class Subject
{
public:
    virtual ~Subject() = default;
    virtual QWebEngineView *view() const = 0;
    virtual QWebEngineProfile *profile() const = 0;
    // Starts loading url in the main browser.
    virtual void startLoad(const QUrl &url) = 0;
    // A pop-up opened by the current page, loaded, then closed (by its page or by the user, by turns).
    virtual bool popup(int round) = 0;
    // The developer tools shown (open) or gone, their front end loaded.
    virtual bool devTools(bool open) = 0;
};

// The program's main window, driven as a user drives it.
class AppSubject : public Subject
{
public:
    explicit AppSubject(TMainWindow &window) : m_window(window) {}
    QWebEngineView *view() const override { return TWebBrowserProbe::mainView(*browser()); }
    QWebEngineProfile *profile() const override { return view()->page()->profile(); }
    void startLoad(const QUrl &url) override { browser()->load(url.toString()); }
    bool popup(int round) override
    {
        if (!PageDriver::clickToRun(view(), QStringLiteral("window.open('/popup.html', 'popup%1', 'width=500,height=400');").arg(round)))
            return false;
        QWebEngineView *popup = nullptr;
        if (!Wait::until([&] {
                const QList<QWebEngineView *> popups = TWebBrowserProbe::popupViews(*browser());
                popup = popups.size() == 1 ? popups.first() : nullptr;
                return popup && popup->page()->url().path() == "/popup.html" && !popup->page()->isLoading()
                    && popup->page()->url().isValid();
            }, 20000))
            return false;
        if (round % 2 == 0)
            popup->page()->runJavaScript(QStringLiteral("window.close();"));
        else // as a user's close comes, from the event loop: the window goes with a deferred delete
            QMetaObject::invokeMethod(popup->window(), &QWidget::close, Qt::QueuedConnection);
        return Wait::until([&] { return browser()->browserCount() == 1; }, 20000);
    }
    bool devTools(bool open) override
    {
        auto *host = m_window.findChild<TBrowserHost *>("DevTools");
        if (!host)
            return false;
        if (host->isVisible() != open) {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, Qt::Key_F12, Qt::NoModifier);
                QCoreApplication::sendEvent(view()->focusProxy(), &event);
            }
        }
        return Wait::until([&] {
            if (host->isVisible() != open)
                return false;
            if (!open)
                return true;
            QWebEnginePage *frontEnd = TWebBrowserProbe::devToolsPage(*browser());
            return host->hostedWindow() && frontEnd && !frontEnd->isLoading();
        }, 20000);
    }

private:
    TWebBrowser *browser() const { return m_window.browser(); }
    TMainWindow &m_window;
};

// The floor's pop-up: a view in a window of its own, gone when closed.
class FloorPage : public QWebEnginePage
{
public:
    FloorPage(QWebEngineProfile *profile, QObject *parent, QPointer<QWebEngineView> *popup)
        : QWebEnginePage(profile, parent), m_popup(popup)
    {
    }

protected:
    QWebEnginePage *createWindow(WebWindowType) override
    {
        auto *view = new QWebEngineView;
        view->setAttribute(Qt::WA_DeleteOnClose);
        auto *page = new QWebEnginePage(profile(), view);
        view->setPage(page);
        connect(page, &QWebEnginePage::windowCloseRequested, view, &QWidget::close);
        view->resize(500, 400);
        view->show();
        *m_popup = view;
        return page;
    }

private:
    QPointer<QWebEngineView> *m_popup;
};

// A bare view of the size of the program's browser area, with an off-the-record profile as the
// program's.
class FloorSubject : public Subject
{
public:
    explicit FloorSubject(const QString &downloads)
    {
        m_view.setPage(new FloorPage(&m_profile, &m_view, &m_popup));
        m_view.resize(700, 1017);
        m_view.show();
        QObject::connect(&m_profile, &QWebEngineProfile::downloadRequested, &m_view,
                         [downloads](QWebEngineDownloadRequest *request) {
                             request->setDownloadDirectory(downloads);
                             request->accept();
                         });
    }
    ~FloorSubject() override { delete m_devTools; delete m_view.page(); }
    QWebEngineView *view() const override { return const_cast<QWebEngineView *>(&m_view); }
    QWebEngineProfile *profile() const override { return const_cast<QWebEngineProfile *>(&m_profile); }
    void startLoad(const QUrl &url) override { m_view.load(url); }
    bool popup(int round) override
    {
        if (!PageDriver::clickToRun(&m_view, QStringLiteral("window.open('/popup.html', 'popup%1', 'width=500,height=400');").arg(round)))
            return false;
        if (!Wait::until([&] {
                return m_popup && m_popup->page()->url().path() == "/popup.html" && !m_popup->page()->isLoading();
            }, 20000))
            return false;
        if (round % 2 == 0)
            m_popup->page()->runJavaScript(QStringLiteral("window.close();"));
        else
            QMetaObject::invokeMethod(m_popup.data(), &QWidget::close, Qt::QueuedConnection);
        return Wait::until([&] { return m_popup.isNull(); }, 20000);
    }
    bool devTools(bool open) override
    {
        if (!open) {
            m_view.page()->setDevToolsPage(nullptr);
            delete m_devTools;
            return true;
        }
        m_devTools = new QWebEngineView;
        auto *page = new QWebEnginePage(&m_profile, m_devTools);
        m_devTools->setPage(page);
        bool loaded = false;
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [&loaded](bool ok) { loaded = ok; });
        m_view.page()->setDevToolsPage(page);
        m_devTools->resize(700, 400);
        m_devTools->show();
        const bool ok = Wait::until([&] { return loaded; }, 20000);
        QObject::disconnect(page, &QWebEnginePage::loadFinished, page, nullptr);
        return ok;
    }

private:
    QWebEngineProfile m_profile;
    QWebEngineView m_view;
    QPointer<QWebEngineView> m_popup;
    QPointer<QWebEngineView> m_devTools;
};

class Session
{
public:
    Session(Subject &subject, const QString &downloads) : m_subject(subject), m_downloads(downloads)
    {
        QObject::connect(subject.profile(), &QWebEngineProfile::downloadRequested, subject.view(),
                         [this](QWebEngineDownloadRequest *request) { follow(request); });
    }
    int loads() const { return m_loads; }
    // One cycle: the pages, the pop-up after the home page, the developer tools opened and closed
    // in the middle, a download at the end of every other cycle.
    bool cycle()
    {
        const int round = m_loads / kPagesPerCycle;
        for (int i = 0; i < kPagesPerCycle; ++i) {
            const QUrl url(QString::fromLatin1(kPages[i].site) + QLatin1String(kPages[i].path)
                           + QStringLiteral("?visit=%1").arg(m_loads));
            if (!load(url))
                return failed(kPages[i].path, m_loads);
            TestEnvironment::site().clearRequests(); // the server keeps every request it saw
            if (i == 0 && !m_subject.popup(round))
                return failed("pop-up", m_loads);
            if (i == kPagesPerCycle / 2 && (!m_subject.devTools(true) || !m_subject.devTools(false)))
                return failed("developer tools", m_loads);
        }
        if (round % 2 == 1 && !download())
            return failed("download", m_loads);
        return true;
    }

private:
    bool load(const QUrl &url)
    {
        QWebEnginePage *page = m_subject.view()->page();
        bool finished = false;
        QObject context;
        QObject::connect(page, &QWebEnginePage::loadFinished, &context, [&](bool ok) {
            finished = ok && page->url() == url;
        });
        m_subject.startLoad(url);
        if (!Wait::until([&] { return finished; }, 30000))
            return false;
        ++m_loads;
        return true;
    }
    bool download()
    {
        m_downloadState = -1;
        m_subject.startLoad(QUrl(QString::fromLatin1(HomeSiteUrl) + QLatin1String(kDownloadPath)));
        if (!Wait::until([&] { return m_downloadState >= 0; }, 30000))
            return false;
        QFile::remove(m_downloadPath);
        TestEnvironment::site().clearRequests();
        return m_downloadState == QWebEngineDownloadRequest::DownloadCompleted;
    }
    // The program lets go of a finished request at once: its end is taken as it comes.
    void follow(QWebEngineDownloadRequest *request)
    {
        QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, m_subject.view(), [this, request] {
            m_downloadPath = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
            m_downloadState = request->state();
        });
    }

    Subject &m_subject;
    QString m_downloads;
    int m_loads = 0;
    int m_downloadState = -1; // the finished download's state
    QString m_downloadPath;
};

struct Reading {
    double privateMiB = 0;
    double largestRendererMiB = 0;
    double cpuSeconds = 0;
};

// After a quiet moment (the engine's deferred clean-up), the median of three readings.
Reading read()
{
    Wait::elapse(3000);
    QList<qint64> readings;
    for (int i = 0; i < 3; ++i) {
        if (i)
            Wait::elapse(500);
        readings << TreeUsage::treePrivateKiB(::getpid());
    }
    std::sort(readings.begin(), readings.end());
    Reading reading;
    reading.privateMiB = readings.at(1) / 1024.0;
    for (qint64 renderer : AppProcess::renderersOf(::getpid()))
        reading.largestRendererMiB = std::max(reading.largestRendererMiB, TreeUsage::privateKiB(renderer) / 1024.0);
    reading.cpuSeconds = TreeUsage::treeCpuSeconds(::getpid());
    return reading;
}

// The readings as lines the side-by-side run parses: "at LOADS PRIVATE RENDERER CPU SECONDS".
int runSession(Subject &subject, const QString &downloads, int loads, bool hold)
{
    Session session(subject, downloads);
    QElapsedTimer clock;
    clock.start();
    double baseline = 0;
    while (session.loads() < loads) {
        if (!session.cycle())
            return 2;
        if (session.loads() == kPagesPerCycle || session.loads() % 100 == 0 || session.loads() >= loads) {
            const Reading reading = read();
            if (session.loads() == 100)
                baseline = reading.privateMiB;
            std::printf("at %d %.1f %.1f %.1f %.0f\n", session.loads(), reading.privateMiB, reading.largestRendererMiB,
                        reading.cpuSeconds, clock.elapsed() / 1000.0);
            std::fflush(stdout);
            if (session.loads() >= loads && baseline > 0)
                std::printf("end %.2f\n", reading.privateMiB / baseline);
        }
    }
    if (hold) {
        // The side-by-side run's other process maps the same libraries: were it to end first, their
        // pages would turn private to this one's tree at its last reading.
        std::printf("done\n");
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
    }
    return 0;
}

void addDownloadRoute()
{
    Route file;
    file.host = TestEnvironment::homeHost();
    file.headers = {{"Content-Type", "application/octet-stream"},
                    {"Content-Disposition", "attachment; filename=\"session.bin\""}};
    file.generatedSize = kDownloadSize;
    TestEnvironment::site().addRoute(kDownloadPath, file);
}

int runApp(int argc, char **argv, int loads, bool hold)
{
    return Startup::runWithEngine(argc, argv, [&](TEngine &engine) {
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit()); // downloads go to $HOME/Documents
        qunsetenv("XDG_CONFIG_HOME");
        addDownloadRoute();
        TMainWindow window(new TWebBrowser(engine));
        if (!WindowFixture::showHome(&window, 60000)) {
            std::fprintf(stderr, "session: the home page did not load\n");
            return 2;
        }
        AppSubject subject(window);
        return runSession(subject, QDir(home.path()).filePath("Documents"), loads, hold);
    }, &TestEnvironment::startSite);
}

int runFloor(int argc, char **argv, int loads, bool hold)
{
    // The engine switches and the web view's renderer the program gives itself.
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            EngineSwitches::appendToFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                          EngineSwitches::programSwitches(EngineSwitches::sandboxAvailable())));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestEnvironment::startSite();
    addDownloadRoute();
    QTemporaryDir downloads;
    FloorSubject subject(downloads.path());
    return runSession(subject, downloads.path(), loads, hold);
}

// Both at once, each in a process of its own, their readings side by side.
int runSideBySide(const QString &self, int loads, const QString &csvPath)
{
    struct Run {
        QString name;
        QProcess process;
        QMap<int, QList<double>> readings; // loads -> private, renderer, CPU, seconds
        QByteArray pending;
        QString end;
        bool done = false;
    };
    Run runs[2];
    runs[0].name = QStringLiteral("Tolvaren");
    runs[1].name = QStringLiteral("floor");
    const char *modes[2] = {"app", "floor"};
    for (int i = 0; i < 2; ++i) {
        Run &run = runs[i];
        run.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&run.process, &QProcess::readyReadStandardOutput, [&run] {
            run.pending += run.process.readAllStandardOutput();
            qsizetype end;
            while ((end = run.pending.indexOf('\n')) >= 0) {
                const QList<QByteArray> fields = run.pending.left(end).split(' ');
                run.pending.remove(0, end + 1);
                if (fields.value(0) == "at" && fields.size() == 6) {
                    QList<double> values;
                    for (int f = 2; f < 6; ++f)
                        values << fields.at(f).toDouble();
                    run.readings.insert(fields.at(1).toInt(), values);
                    std::printf("%-8s %5d loads: %7.1f MiB private (largest renderer %6.1f), CPU %7.1f s, %5.0f s\n",
                                qPrintable(run.name), fields.at(1).toInt(), values[0], values[1], values[2], values[3]);
                    std::fflush(stdout);
                } else if (fields.value(0) == "end") {
                    run.end = QString::fromLatin1(fields.value(1));
                } else if (fields.value(0) == "done") {
                    run.done = true;
                }
            }
        });
        run.process.start(self, {QStringLiteral("--as"), QLatin1String(modes[i]), QString::number(loads),
                                 QStringLiteral("--hold")});
    }
    // Both held until both are done (or one has ended), then let go together.
    Wait::until([&] {
        return std::all_of(std::begin(runs), std::end(runs), [](const Run &run) {
            return run.done || run.process.state() == QProcess::NotRunning;
        });
    }, 24 * 3600 * 1000);
    for (Run &run : runs)
        run.process.closeWriteChannel();
    for (Run &run : runs)
        if (!Wait::until([&] { return run.process.state() == QProcess::NotRunning; }, 24 * 3600 * 1000))
            return 2;
    QFile csv(csvPath);
    const bool writeCsv = !csvPath.isEmpty() && csv.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (writeCsv)
        csv.write("loads,tolvaren_private_mib,floor_private_mib,tolvaren_renderer_mib,floor_renderer_mib,"
                  "tolvaren_cpu_s,floor_cpu_s\n");
    std::printf("%6s %22s %22s %16s\n", "loads", "private MiB Tol/floor", "renderer MiB Tol/floor", "CPU s Tol/floor");
    for (auto it = runs[0].readings.cbegin(); it != runs[0].readings.cend(); ++it) {
        const QList<double> a = it.value(), f = runs[1].readings.value(it.key(), {0, 0, 0, 0});
        std::printf("%6d %10.1f %10.1f %10.1f %10.1f %7.1f %7.1f\n", it.key(), a[0], f[0], a[1], f[1], a[2], f[2]);
        if (writeCsv)
            csv.write(QStringLiteral("%1,%2,%3,%4,%5,%6,%7\n")
                          .arg(it.key()).arg(a[0]).arg(f[0]).arg(a[1]).arg(f[1]).arg(a[2]).arg(f[2]).toLatin1());
    }
    const double ratio = runs[0].end.toDouble();
    std::printf("Tolvaren at the end against after 100 loads: %.2f x; floor %s x\n", ratio,
                qPrintable(runs[1].end.isEmpty() ? QStringLiteral("-") : runs[1].end));
    const bool ok = runs[0].process.exitCode() == 0 && runs[1].process.exitCode() == 0 && ratio > 0
        && ratio <= kMaxGrowth;
    std::printf("%s (limit %.2f x)\n", ok ? "PASS" : "FAIL", kMaxGrowth);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The engine's sub-processes of the program's run are this executable.
    if (!EngineSwitches::processType(argc, argv).isEmpty())
        return Startup::runWithEngine(argc, argv, [](TEngine &) { return 0; });
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const int as = arguments.indexOf(QStringLiteral("--as"));
    const QString mode = as >= 0 ? arguments.value(as + 1) : QString();
    const bool hold = arguments.contains(QStringLiteral("--hold")); // until stdin closes, once done
    const int csvAt = arguments.indexOf(QStringLiteral("--csv"));
    const QString csvPath = csvAt >= 0 ? arguments.value(csvAt + 1) : QString();
    int loads = 2000;
    for (const QString &argument : arguments)
        if (argument.toInt() > 0)
            loads = argument.toInt();
    loads = std::max(kPagesPerCycle, loads / kPagesPerCycle * kPagesPerCycle);
    if (mode == QLatin1String("app"))
        return runApp(argc, argv, loads, hold);
    if (mode == QLatin1String("floor"))
        return runFloor(argc, argv, loads, hold);
    QCoreApplication app(argc, argv);
    return runSideBySide(QCoreApplication::applicationFilePath(), loads, csvPath);
}
