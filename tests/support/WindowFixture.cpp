#include "WindowFixture.h"

#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "app/Startup.h"
#include "engine/process/TEngine.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/widgets/TStatusBar.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

bool step(bool done, const char *what)
{
    if (!done)
        qWarning("window fixture: %s", what);
    return done;
}

} // namespace

WindowFixture::WindowFixture() = default;

WindowFixture::~WindowFixture()
{
    deleteWindow();
}

void WindowFixture::setUp()
{
    TestEnvironment::site().clearRequests();
    m_answers = std::make_unique<ModalAnswers>();
    makeWindow();
}

void WindowFixture::tearDown()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // A load still going has requests on their way (the home page the start asked for, most
    // often): they would reach the site after the next test forgot the requests, and count
    // as that test's. A load that does not end (a test's stalled server) is stopped instead.
    auto loading = [this] { return view() && view()->page()->isLoading(); };
    if (loading() && !Wait::until([&] { return !loading(); }, 3000) && view())
        view()->page()->triggerAction(QWebEnginePage::Stop);
    deleteWindow();
}

bool WindowFixture::makeWindow(TWebBrowser *startedBrowser)
{
    deleteWindow();
    if (startedBrowser) {
        m_window = new TMainWindow(startedBrowser);
        return true;
    }
    // The start waits for the home page a moment at most before it builds the window.
    QObject starting;
    Startup::startMainWindow(TestEnvironment::engine(), &starting, [this](TMainWindow *window) { m_window = window; });
    return step(Wait::until([this] { return !m_window.isNull(); }, 10000), "the start built no window");
}

void WindowFixture::deleteWindow()
{
    delete m_window.data();
}

TWebBrowser *WindowFixture::browser() const
{
    return m_window ? m_window->browser() : nullptr;
}

QWebEngineView *WindowFixture::view() const
{
    return browser() ? TWebBrowserProbe::mainView(*browser()) : nullptr;
}

QWebEngineView *WindowFixture::openPopup(const QString &path, const QSize &size)
{
    QWebEngineView *opener = view();
    if (!opener)
        return nullptr;
    // From a click: the engine opens pop-ups only for a user's action.
    if (!PageDriver::clickToRun(opener, QStringLiteral("window.open('%1', 'popup', 'width=%2,height=%3');")
                                            .arg(path)
                                            .arg(size.width())
                                            .arg(size.height())))
        return nullptr;
    if (!Wait::until([&] { return TWebBrowserProbe::popupViews(*browser()).size() == 1; }, 20000))
        return nullptr;
    QWebEngineView *popup = TWebBrowserProbe::popupViews(*browser()).first();
    // The pop-up starts with an empty document of its own; wait for the page's.
    const QString loaded = QStringLiteral("location.pathname + location.search + ' ' + document.readyState");
    if (!Wait::until([&] { return PageDriver::evaluate(popup->page(), loaded).toString() == path + " complete"; },
                     20000))
        return nullptr;
    return popup;
}

TStatusBar *WindowFixture::statusBar() const
{
    return m_window ? m_window->findChild<TStatusBar *>(QStringLiteral("StatusBar")) : nullptr;
}

bool WindowFixture::show(int timeoutMs)
{
    m_window->show();
    return step(Wait::windowExposed(m_window, timeoutMs), "the window was not exposed");
}

bool WindowFixture::showAndWaitForBrowser(int timeoutMs)
{
    return show() && step(Wait::until([this] { return browser()->isInitialized(); }, timeoutMs),
                          "the engine made no browser");
}

bool WindowFixture::showAndWaitForHome(int timeoutMs)
{
    return showHome(m_window, timeoutMs);
}

bool WindowFixture::settle(int timeoutMs)
{
    auto *shortcuts = m_window->findChild<QWidget *>(QStringLiteral("NavControlPnl"));
    const bool settled =
        step(Wait::until([&] { return shortcuts && shortcuts->isEnabled(); }, timeoutMs), "the shortcuts stayed off")
        // The word in the language installed.
        && step(Wait::until([&, finished = QCoreApplication::translate("TMainWindow", "Finished")] {
                    return statusBar()->panelText(0) == finished;
                }, timeoutMs),
                "the status bar never said Finished")
        // The engine asks for the icon last. This page's own icon: the page a test before left
        // may have asked for its icon just now, and this page's request would then come later.
        && step(Wait::until([&] { return view() && !view()->page()->icon().isNull(); }, timeoutMs),
                "the home site's icon did not arrive")
        && step(TestEnvironment::site().requestCount("/favicon.ico", TestEnvironment::homeHost()) > 0,
                "the home site's icon was not asked of the site");
    TestEnvironment::site().clearRequests();
    return settled;
}

bool WindowFixture::showHome(TMainWindow *window, int timeoutMs)
{
    window->show();
    auto view = [window] { return TWebBrowserProbe::mainView(*window->browser()); };
    auto showsHome = [&] { return view() && view()->page()->url().host().toLatin1() == TestEnvironment::homeHost(); };
    return step(Wait::windowExposed(window), "the window was not exposed")
        && step(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost(), timeoutMs),
                "the home page was not asked for")
        && step(Wait::until(showsHome, timeoutMs), "the browser did not go to the home site")
        && step(PageDriver::waitForLoaded(view()->page(), timeoutMs), "the home page did not finish loading")
        // Loaded before the window showed: drawn for the window, as its user first sees it. On 6.10
        // a page sent elsewhere before that frame shows blank between the next page's frames.
        && step(PageDriver::waitForDrawn(view()), "the home page was not drawn in the window");
}
