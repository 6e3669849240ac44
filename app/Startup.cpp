#include "app/Startup.h"

#include "app/AssistiveTechnology.h"
#include "app/CommandLine.h"
#include "app/TerminationSignals.h"
#include "engine/base/EngineSwitches.h"
#include "ui/widgets/ErrorDisplay.h"
#include "engine/process/TEngine.h"
#include "engine/language/UiLanguage.h"
#include "engine/browser/TWebBrowser.h"
#include "ui/mainwindow/TMainWindow.h"
#include "ui/widgets/TStyleManager.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

namespace Startup {

namespace {
// The longest the window waits for the home page's request to leave (it takes under 10 ms).
constexpr int WindowWaitsForHomeMs = 200;
// Then the longest it waits for the page to load: too short for a user to notice the window come
// later, long enough for a site that answers at once to load without waiting behind the window.
constexpr int WindowWaitsForLoadMs = 50;
} // namespace

int runWithEngine(int argc, char **argv, const std::function<int(TEngine &engine)> &body,
                  const std::function<void()> &beforeEngine)
{
    auto engine = std::make_unique<TEngine>(argc, argv);
    int exitCode = 0;
    std::unique_ptr<TApplication> app;
    if (engine->isSubProcess()) {
        exitCode = engine->runSubProcess();
    } else {
        engine->prepareBrowserProcess();
        // Said once, here: every sub-process runs this same main() with the sandbox off too.
        const QByteArray notice = EngineSwitches::sandboxNotice();
        if (!notice.isEmpty())
            std::fprintf(stderr, "%s\n", notice.constData());
        app = std::make_unique<TApplication>(argc, argv);
        // The user's language, before anything is said: the engine's own start-up message too.
        UiLanguage::install();
        // Asked once the application object exists (it owns the session bus connection), before
        // the engine reads its switches.
        engine->setPageAccessibility(AssistiveTechnology::active());
        if (beforeEngine)
            beforeEngine();
        if (engine->startMainProcess())
            exitCode = body(*engine);
        else if (!engine->startError().isEmpty()) {
            // The engine's own start-up message: one box, then no window.
            QMessageBox box(QMessageBox::Critical, ErrorDisplay::applicationTitle(), engine->startError(),
                            QMessageBox::Ok);
            box.exec();
        }
    }
    // Before the application object: the engine's profile shuts down while it still exists.
    engine.reset();
    return exitCode;
}

void applyLook()
{
    TStyleManager::trySetStyle(QStringLiteral("Cobalt XEMedia"));
    TStyleManager::substituteMissingFonts();
}

void startMainWindow(TEngine &engine, QObject *context, const std::function<void(TMainWindow *window)> &built)
{
    // The home page is asked for first, and the window (tens of milliseconds of this thread's
    // time to build and paint) waits until the page has loaded or the site is taking its time.
    // The navigation needs this thread to send its request and again for the page and each of
    // its style sheets and scripts when the answers come: built in between, the window would
    // hold the page of a site that answers at once, and would only fill the wait of a slow
    // one. A request that does not come (a load held for a proxy, an engine that made no
    // browser) holds the window back a moment at most.
    auto *atTheLatest = new QTimer(context);
    atTheLatest->setSingleShot(true);
    TWebBrowser *browser = TMainWindow::startBrowser(engine);
    browser->setParent(atTheLatest); // until the window takes it over
    const auto buildWindow = [browser, atTheLatest, built] {
        // Once: the browser's events stop coming here. Building the window reports the page's
        // loading state again, and every later page would.
        QObject::disconnect(browser, nullptr, atTheLatest, nullptr);
        atTheLatest->stop();
        atTheLatest->deleteLater();
        built(new TMainWindow(browser));
    };
    const auto requested = std::make_shared<bool>(false);
    QObject::connect(browser, &TWebBrowser::documentRequested, atTheLatest, [atTheLatest, requested] {
        if (std::exchange(*requested, true))
            return;
        atTheLatest->start(WindowWaitsForLoadMs);
    });
    QObject::connect(browser, &TWebBrowser::loadingStateChanged, atTheLatest,
                     [buildWindow, requested](int, bool isLoading) {
                         if (*requested && !isLoading)
                             buildWindow();
                     });
    QObject::connect(browser, &TWebBrowser::loadFailed, atTheLatest, buildWindow);
    QObject::connect(atTheLatest, &QTimer::timeout, atTheLatest, buildWindow);
    atTheLatest->start(WindowWaitsForHomeMs);
}

int run(int argc, char **argv)
{
    // The engine's sub-processes carry Chromium's command lines, not the user's.
    if (EngineSwitches::processType(argc, argv).isEmpty()) {
        const int answered = CommandLine::answer(argc, argv);
        if (answered >= 0)
            return answered;
    }
    // A logout, kill or Ctrl+C closes the program as closing its window does: the downloads
    // cancelled, the engine shut down in order. Set before the engine starts, so a signal during its
    // start waits for the window's loop, and again once it has (it put the defaults back).
    TerminationSignals *termination = nullptr;
    bool terminating = false;
    const auto listenForTermination = [&] {
        termination = new TerminationSignals(qApp);
        termination->install();
        QObject::connect(termination, &TerminationSignals::received, qApp, [&terminating] {
            terminating = true;
            // Queued: a signal before the loop runs still ends it.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    };
    return runWithEngine(argc, argv, [&](TEngine &engine) {
        termination->install();
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tolvaren.png")));
        // Ties the windows to the installed desktop entry (its name and icon in the task bar).
        QGuiApplication::setDesktopFileName(QStringLiteral(TOLVAREN_APP_ID));
        // Pop-up windows may outlive the main window; closing the main window ends the program.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        applyLook();

        std::unique_ptr<TMainWindow> window;
        auto starting = std::make_unique<QObject>();
        if (!terminating)
            startMainWindow(engine, starting.get(), [&](TMainWindow *built) {
                window.reset(built);
                // Closing the main window ends the program, pop-ups and all.
                QObject::connect(window.get(), &TMainWindow::closed, qApp, &QCoreApplication::quit,
                                 Qt::QueuedConnection);
                // Centred for its normal state, shown maximized.
                if (QScreen *screen = QGuiApplication::primaryScreen()) {
                    QRect normal(QPoint(), window->size());
                    normal.moveCenter(screen->availableGeometry().center());
                    window->move(normal.topLeft());
                }
                window->showMaximized();
            });
        // The window closes as when the window manager closes it, the loop ends after it; one not
        // built yet never is.
        QObject::connect(termination, &TerminationSignals::received, qApp, [&] {
            starting.reset();
            if (window)
                window->close();
        });
        QCoreApplication::exec();

        // The browsers close before the engine goes.
        starting.reset();
        window.reset();
        return 0;
    }, listenForTermination);
}

} // namespace Startup
