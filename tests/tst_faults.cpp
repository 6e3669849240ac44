// When a page's renderer dies, and what pages ask to be allowed: the real engine, renderers killed
// by their process id, and the program's own question answered as a user would.
#include "ModalAnswers.h"
#include "PageDriver.h"
#include "ui/mainwindow/SiteUrls.h"
#include "engine/process/TEngine.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/TMainWindow.h"
#include "ui/widgets/TStatusBar.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QVersionNumber>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <csignal>
#include <memory>

namespace {

QString elsewhere() { return QStringLiteral("http://") + QString::fromLatin1(TestEnvironment::otherSiteHost()); }

// Pages may ask for these permissions only from a secure site; over plain HTTP that is the local
// machine, under names that are sites of their own (a site allowed to notify stays allowed while
// the profile lasts, which is the suite's run).
QString askingSite(const QString &name)
{
    return QStringLiteral("%1:%2").arg(name).arg(TestEnvironment::site().port());
}

// The engine as it runs: the Debian 13 backport's headers name an older one than it is.
bool engineAtLeast(int major, int minor)
{
    return QVersionNumber::fromString(QLatin1String(qWebEngineVersion())) >= QVersionNumber(major, minor);
}

const QString allowButton = QStringLiteral("اجازه بده (Allow)");
const QString denyButton = QStringLiteral("اجازه نده (Don't allow)");

// The question as the window words it.
QString questionText(const QString &site, const QString &persian, const QString &english)
{
    return QStringLiteral("سایت \u2068%1\u2069 می‌خواهد %2. اجازه می‌دهید؟\n%1 wants to %3. Allow it?")
        .arg(site, persian, english);
}

// The page's title once the script has set it to something starting with prefix.
QString titleAfter(QWebEnginePage *page, const QString &prefix, int timeoutMs = 20000)
{
    if (!Wait::until([&] { return page->title().startsWith(prefix); }, timeoutMs))
        return QStringLiteral("(no answer: %1)").arg(page->title());
    return page->title();
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainRendererDies_data();
    void mainRendererDies();
    void popupRendererDies();
    void permissions_data();
    void permissions();
    void permissionAskedEveryTime();
    void permissionWithdrawn_data();
    void permissionWithdrawn();

private:
    QWebEngineView *view() const { return m_window.view(); }
    QString statusText() const { return m_window.statusBar()->panelText(1); }
    QWidget *gonePanel(QWidget *view) const { return view->findChild<QWidget *>("PageGonePnl"); }
    // Kills the renderer of page and waits until the program shows what happened over view.
    bool killRenderer(QWebEnginePage *page, QWidget *view, int signal);
    // Shows the asking page of site in the main browser.
    bool openAskingPage(const QString &site);
    // The asking page (in the main browser unless another view is given) runs script when the
    // user clicks its button.
    bool askByClick(const QString &script, QWebEngineView *asking = nullptr);
    void expectPanel(QWidget *view, const QString &why);

    WindowFixture m_window;
};

void TestFaults::initTestCase()
{
    // A page of another site, in a renderer of its own, that opens a pop-up of its site.
    Route other;
    other.host = TestEnvironment::otherSiteHost();
    other.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    other.body = "<html><head><title>elsewhere</title></head><body><p id='p'>elsewhere</p></body></html>";
    TestEnvironment::site().addRoute("/", other);
    Route asking; // on any host
    asking.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    // Asks with the user's click, as pages must for some permissions.
    asking.body = "<html><head><title>asking</title></head><body>"
                  "<button id='ask' style='width:200px;height:60px' onclick='eval(window.ask)'>ask</button></body></html>";
    TestEnvironment::site().addRoute("/asking", asking);
}

void TestFaults::init()
{
    m_window.setUp();
    QVERIFY(m_window.showAndWaitForHome());
}

void TestFaults::cleanup()
{
    m_window.tearDown();
}

bool TestFaults::killRenderer(QWebEnginePage *page, QWidget *view, int signal)
{
    const qint64 pid = page->renderProcessPid();
    if (pid <= 0 || ::kill(pid_t(pid), signal) != 0)
        return false;
    return Wait::until([&] { return gonePanel(view) && gonePanel(view)->isVisible(); }, 20000);
}

bool TestFaults::openAskingPage(const QString &site)
{
    // The home page may report the end of its own load after this one has begun (seen on 6.8):
    // the asking page's is the one to wait for.
    const QUrl url("http://" + site + "/asking");
    bool loaded = false;
    const auto connection = connect(view()->page(), &QWebEnginePage::loadingChanged, this,
                                    [&](const QWebEngineLoadingInfo &info) {
                                        if (info.url() == url && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                                            loaded = true;
                                    });
    view()->page()->load(url);
    const bool ok = Wait::until([&] { return loaded; }, 20000);
    disconnect(connection);
    return ok && PageDriver::evaluate(view()->page(), "window.isSecureContext").toBool();
}

bool TestFaults::askByClick(const QString &script, QWebEngineView *asking)
{
    if (!asking)
        asking = view();
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{script}).toJson(QJsonDocument::Compact));
    return PageDriver::evaluate(asking->page(), "window.ask = " + quoted + "[0]; true").toBool()
        && PageDriver::click(asking, "ask");
}

void TestFaults::expectPanel(QWidget *view, const QString &why)
{
    QWidget *panel = gonePanel(view);
    QVERIFY(panel);
    QCOMPARE(panel->geometry(), view->rect());
    QCOMPARE(panel->findChild<QLabel *>("PageGoneLbl")->text(),
             QStringLiteral("نمایش این صفحه متوقف شد. برای دیدن دوبارهٔ آن، صفحه را دوباره بارگذاری کنید."));
    const QLabel *english = panel->findChild<QLabel *>("PageGoneWhyLbl");
    QCOMPARE(english->text(), "The page stopped: " + why + '.');
    QCOMPARE(english->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(statusText(), "The page stopped: " + why + ". Reload it to show it again.");
}

void TestFaults::mainRendererDies_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("why");
    QTest::newRow("killed") << int(SIGKILL) << "its renderer was killed (signal 9)";
    QTest::newRow("crashed") << int(SIGSEGV) << "its renderer crashed (code 11)";
}

void TestFaults::mainRendererDies()
{
    QFETCH(int, signal);
    QFETCH(QString, why);
    // The channel is up, as it is soon after the first page: its session outlives the renderer.
    QVERIFY(Wait::until([&] { return TWebBrowserProbe::devToolsChannelUp(*m_window->browser()); }, 30000));
    QVERIFY(killRenderer(view()->page(), view(), signal));
    expectPanel(view(), why);
    // The window around the page stays as it was.
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->findChild<QWidget *>("SignUpInviteLbl")->isVisible());

    // The panel's button shows the page again, in a new renderer; the protocol channel sees it
    // (only the channel reports a page's sub-resources).
    QStringList responses;
    connect(m_window->browser(), &TWebBrowser::responseReceived, this,
            [&](int, const TResourceResponse &response) { responses << QUrl(response.url).path(); });
    QSignalSpy loaded(view()->page(), &QWebEnginePage::loadFinished);
    gonePanel(view())->findChild<QPushButton *>("PageGoneReloadBtn")->click();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toBool(), true);
    QVERIFY(!gonePanel(view()));
    TRY_VERIFY2_WITH_TIMEOUT(responses.contains("/style.css"), qPrintable(responses.join(' ')), 20000);
    QCOMPARE(PageDriver::evaluate(view()->page(), "document.getElementById('open-popup') !== null").toBool(), true);

    // Killed again, a shortcut works as it always does.
    QVERIFY(killRenderer(view()->page(), view(), signal));
    loaded.clear();
    m_window->findChild<QPushButton *>("QuestionsBtn")->click();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toBool(), true);
    QVERIFY(!gonePanel(view()));
    QCOMPARE(view()->page()->url().host().toLatin1(), TestEnvironment::storeHost());
}

void TestFaults::popupRendererDies()
{
    // A pop-up of another site runs in a renderer of its own: killing it leaves the main page alone.
    QVERIFY(PageDriver::clickToRun(view(), QStringLiteral("window.open('%1/', 'other', 'width=500,height=400')").arg(elsewhere())));
    TRY_COMPARE(TWebBrowserProbe::popupViews(*m_window->browser()).size(), 1);
    QWebEngineView *popup = TWebBrowserProbe::popupViews(*m_window->browser()).first();
    TRY_COMPARE_WITH_TIMEOUT(popup->page()->title(), QStringLiteral("elsewhere"), 20000);
    QVERIFY(popup->page()->renderProcessPid() != view()->page()->renderProcessPid());

    QVERIFY(killRenderer(popup->page(), popup, SIGKILL));
    expectPanel(popup, "its renderer was killed (signal 9)");
    QVERIFY(popup->isVisible());
    QVERIFY(!gonePanel(view()));
    QCOMPARE(PageDriver::evaluate(view()->page(), "1 + 1").toInt(), 2); // the main page still answers

    QSignalSpy loaded(popup->page(), &QWebEnginePage::loadFinished);
    gonePanel(popup)->findChild<QPushButton *>("PageGoneReloadBtn")->click();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toBool(), true);
    QVERIFY(!gonePanel(popup));
    QCOMPARE(PageDriver::evaluate(popup->page(), "document.getElementById('p').textContent").toString(),
             QStringLiteral("elsewhere"));
}

void TestFaults::permissions_data()
{
    QTest::addColumn<QString>("script");  // sets document.title to "done:" and what the page saw
    QTest::addColumn<QString>("persian"); // what the site wants, as the question says it
    QTest::addColumn<QString>("english");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("skip"); // why this engine cannot do it
    QTest::addColumn<QString>("host"); // the asking site's

    const QString notification = "Notification.requestPermission().then(r => document.title = 'done:' + r)";
    const QString location = "navigator.geolocation.getCurrentPosition(p => document.title = 'done:position',"
                             " e => document.title = 'done:error ' + e.code)";
    const auto media = [](const QString &call) {
        return "navigator.mediaDevices." + call
            + ".then(s => { s.getTracks().forEach(t => t.stop()); document.title = 'done:stream'; },"
              " e => document.title = 'done:' + e.name)";
    };
    const QString clipboard = "navigator.clipboard.readText().then(t => document.title = 'done:read',"
                              " e => document.title = 'done:' + e.name)";
    const QString fonts = "Promise.resolve().then(() => window.queryLocalFonts())"
                          ".then(f => document.title = 'done:fonts ' + f.length, e => document.title = 'done:' + e.name)";
    const bool newEngine = engineAtLeast(6, 8);
    // Chromium 134 answers a refused camera, microphone or screen with AbortError, 122 and 102 with
    // NotAllowedError.
    const QString mediaRefused = engineAtLeast(6, 10) ? "done:AbortError" : "done:NotAllowedError";
    QTest::newRow("notifications allowed") << notification << "به شما اعلان نشان دهد" << "show you notifications"
                                           << true << "done:granted" << true << QString() << "allowed.localhost";
    QTest::newRow("notifications refused") << notification << "به شما اعلان نشان دهد" << "show you notifications"
                                           << false << "done:denied" << true << QString() << "refused.localhost";
    QTest::newRow("location refused") << location << "موقعیت مکانی شما را بداند" << "know your location" << false
                                      << "done:error 1" << true << QString() << "127.0.0.1"; // PERMISSION_DENIED
    QTest::newRow("camera refused") << media("getUserMedia({video: true})") << "از دوربین شما استفاده کند"
                                    << "use your camera" << false << mediaRefused << true << QString() << "127.0.0.1";
    QTest::newRow("microphone refused") << media("getUserMedia({audio: true})") << "از میکروفون شما استفاده کند"
                                        << "use your microphone" << false << mediaRefused << true << QString() << "127.0.0.1";
    QTest::newRow("camera allowed") << media("getUserMedia({video: true})") << "از دوربین شما استفاده کند"
                                    << "use your camera" << true << "done:stream" << true << QString() << "127.0.0.1";
    // The engine refuses the screen itself, without a question (its form of asking for it included).
    QTest::newRow("screen refused by the engine")
        << media("getUserMedia({video: {mandatory: {chromeMediaSource: 'desktop'}}})") << QString() << QString()
        << true << mediaRefused << false << QString() << "127.0.0.1";
    // Qt WebEngine 6.4 refuses a clipboard read itself, without a question; 6.8 asks.
    QTest::newRow("clipboard read allowed") << clipboard << "کلیپ‌بورد شما را بخواند" << "read your clipboard" << true
                                            << (newEngine ? "done:read" : "done:NotAllowedError") << newEngine
                                            << QString() << "127.0.0.1";
    QTest::newRow("clipboard read refused") << clipboard << "کلیپ‌بورد شما را بخواند" << "read your clipboard" << false
                                            << "done:NotAllowedError" << newEngine << QString() << "127.0.0.1";
    // A kind the program does not ask about is refused without a question; a refused page gets no fonts.
    QTest::newRow("local fonts refused without a question")
        << fonts << QString() << QString() << true << "done:fonts 0" << false
        << (newEngine ? QString() : QStringLiteral("Chromium 102 has no local font access")) << "127.0.0.1";
}

void TestFaults::permissions()
{
    QFETCH(QString, script);
    QFETCH(QString, persian);
    QFETCH(QString, english);
    QFETCH(bool, allow);
    QFETCH(QString, seen);
    QFETCH(bool, asked);
    QFETCH(QString, skip);
    QFETCH(QString, host);
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    const QString site = askingSite(host);
    QVERIFY(openAskingPage(site));
    if (asked)
        m_window.answers().thenPress(allow ? allowButton : denyButton);
    QVERIFY(askByClick(script));
    QCOMPARE(titleAfter(view()->page(), "done:"), seen);
    if (!asked) {
        QCOMPARE(m_window.answers().boxes().size(), 0);
        QCOMPARE(m_window.answers().unexpected(), 0);
        return;
    }
    QCOMPARE(m_window.answers().pending(), 0);
    QCOMPARE(m_window.answers().boxes().size(), 1);
    const SeenBox box = m_window.answers().boxes().first();
    QCOMPARE(box.text, questionText(site, persian, english));
    QCOMPARE(box.buttons, (QStringList{allowButton, denyButton}));
    QCOMPARE(box.icon, QMessageBox::Question);
}

// Every kind but notifications is asked each time: the site keeps neither a "yes" nor a "no".
void TestFaults::permissionAskedEveryTime()
{
    // What the page was answered.
    const QString ask = "navigator.mediaDevices.getUserMedia({video: true})"
                        ".then(s => { s.getTracks().forEach(t => t.stop()); document.title = 'done:stream'; },"
                        " e => document.title = 'done:refused')";
    const QString persian = "از دوربین شما استفاده کند";
    const QString english = "use your camera";
    const QString first = askingSite(QStringLiteral("127.0.0.1"));
    const QString second = askingSite(QStringLiteral("localhost"));
    struct Step {
        QString site;
        bool newPage;
        bool allow;
    };
    // A site asked again on the same page and on a new one; the other site's answer stays its own.
    const QList<Step> steps = {
        {first, true, true}, {first, false, false}, {first, true, true}, {second, true, false}, {first, true, true},
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        if (step.newPage)
            QVERIFY(openAskingPage(step.site));
        PageDriver::evaluate(view()->page(), "document.title = 'asking'; true");
        m_window.answers().thenPress(step.allow ? allowButton : denyButton);
        QVERIFY(askByClick(ask));
        QCOMPARE(titleAfter(view()->page(), "done:"), step.allow ? "done:stream" : "done:refused");
        QCOMPARE(m_window.answers().boxes().size(), i + 1);
        QCOMPARE(m_window.answers().boxes().at(i).text, questionText(step.site, persian, english));
    }
    QCOMPARE(m_window.answers().pending(), 0);
    QCOMPARE(m_window.answers().unexpected(), 0);
}

namespace {
enum class Gone { Navigated, PopupClosed, RendererKilled };
}
Q_DECLARE_METATYPE(Gone)

void TestFaults::permissionWithdrawn_data()
{
    QTest::addColumn<Gone>("gone"); // how the asking page goes
    QTest::addColumn<QString>("host"); // the asking site's, never answered before
    QTest::newRow("its page goes to another site") << Gone::Navigated << "navigated.localhost";
    QTest::newRow("its pop-up closes") << Gone::PopupClosed << "closed.localhost";
    QTest::newRow("its renderer is killed") << Gone::RendererKilled << "killed.localhost";
}

void TestFaults::permissionWithdrawn()
{
    QFETCH(Gone, gone);
    QFETCH(QString, host);
    const bool popup = gone == Gone::PopupClosed;
    const QString site = askingSite(host);
    QVERIFY(openAskingPage(site));
    QPointer<QWebEngineView> asking = view();
    if (popup) {
        QVERIFY(PageDriver::clickToRun(view(), QStringLiteral("window.open('/asking', 'asker', 'width=500,height=400')")));
        TRY_COMPARE(TWebBrowserProbe::popupViews(*m_window->browser()).size(), 1);
        asking = TWebBrowserProbe::popupViews(*m_window->browser()).first();
        QVERIFY(PageDriver::waitForLoaded(asking->page()));
    }
    QList<int> requests;
    QList<int> withdrawn;
    QObject listening; // ends the connections with this function
    connect(m_window->browser(), &TWebBrowser::permissionRequested, &listening,
            [&](int, int requestId) { requests << requestId; });
    connect(m_window->browser(), &TWebBrowser::permissionRequestCanceled, &listening,
            [&](int requestId) { withdrawn << requestId; });

    // Two questions at once: the first shows, the second waits its turn. While the first shows,
    // the page goes.
    QPointer<QWidget> question;
    bool shown = false;
    bool bothAsked = false;
    QSignalSpy left(view()->page(), &QWebEnginePage::loadFinished);
    m_window.answers().then([&](QWidget *box) {
        shown = true;
        question = box;
        bothAsked = Wait::until([&] { return requests.size() == 2; }, 20000);
        if (gone == Gone::PopupClosed)
            asking->window()->close();
        else if (gone == Gone::Navigated)
            view()->page()->load(QUrl(elsewhere() + '/'));
        else
            ::kill(pid_t(view()->page()->renderProcessPid()), SIGKILL);
    });
    QVERIFY(askByClick("Notification.requestPermission().then(r => document.title = 'done:' + r);"
                       " navigator.geolocation.getCurrentPosition(p => document.title = 'done:position',"
                       " e => document.title = 'done:error ' + e.code)",
                       asking));
    // The question closes unanswered; the one waiting is dropped with it.
    QVERIFY(Wait::until([&] { return shown && !question; }, 20000));
    QVERIFY(bothAsked);
    TRY_COMPARE_WITH_TIMEOUT(withdrawn, requests, 20000);
    if (gone == Gone::PopupClosed)
        TRY_COMPARE(TWebBrowserProbe::popupViews(*m_window->browser()).size(), 0);
    else if (gone == Gone::Navigated)
        QVERIFY(!left.isEmpty() || left.wait(20000));
    else
        TRY_VERIFY(gonePanel(view()) && gonePanel(view())->isVisible());
    QCOMPARE(m_window.answers().boxes().size(), 1);
    QCOMPARE(m_window.answers().boxes().first().text,
             questionText(site, "به شما اعلان نشان دهد", "show you notifications"));

    // The program goes on to the next question, which is the next page's: the dropped one never shows.
    QVERIFY(openAskingPage(askingSite(QStringLiteral("localhost"))));
    m_window.answers().thenPress(denyButton);
    QVERIFY(askByClick("Notification.requestPermission().then(r => document.title = 'done:' + r)"));
    QCOMPARE(titleAfter(view()->page(), "done:"), QStringLiteral("done:denied"));
    QCOMPARE(m_window.answers().boxes().size(), 2);
    QCOMPARE(m_window.answers().boxes().at(1).text,
             questionText(askingSite(QStringLiteral("localhost")), "به شما اعلان نشان دهد", "show you notifications"));
    QCOMPARE(m_window.answers().pending(), 0);
    QCOMPARE(m_window.answers().unexpected(), 0);
    QCOMPARE(requests.size(), 3);
    QCOMPARE(withdrawn.size(), 2);
}

namespace {

void setUpAskingSites()
{
    // The second asking site; the host rules send every other name nowhere.
    TestEnvironment::addHostRule("localhost", "127.0.0.1");
    TestEnvironment::addHostRule("*.localhost", "127.0.0.1");
    TestEnvironment::startSite();
    // A camera and a microphone that exist, so that asking for them reaches the question.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --use-fake-device-for-media-stream");
}

} // namespace

TOLVAREN_TEST_MAIN_WITH(TestFaults, &setUpAskingSites)

#include "tst_faults.moc"
