// The engine's protocol channel as the window meets it: frame identifiers and names, the responses
// of the main frame, and the developer tools panel with the F12 key, on the real engine and the
// local site.
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/process/TEngine.h"
#include "engine/base/TBrowserHost.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/devtools/TDevToolsFrontEnd.h"
#include "engine/devtools/TDevToolsTransport.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QPointer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

struct Response {
    int browserId;
    TResourceResponse value;
};

// A key as the window system delivers it to target; A with its text, as a typed letter has.
void sendKey(QWidget *target, QEvent::Type type, Qt::Key key = Qt::Key_F12, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_A ? QStringLiteral("a") : QString(), autoRepeat);
    QCoreApplication::sendEvent(target, &event);
}

// The keys a widget receives.
class KeyLog : public QObject
{
public:
    QList<QPair<int, int>> keys; // event type, key

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            keys.append({int(event->type()), static_cast<QKeyEvent *>(event)->key()});
        return false;
    }
};

// The developer tools panel shown (true) and hidden (false), in order.
class PanelLog : public QObject
{
public:
    QList<bool> shown;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            shown.append(event->type() == QEvent::Show);
        return false;
    }
};

QByteArray png(const QColor &colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString homeUrl(const char *path)
{
    return QString::fromLatin1(HomeSiteUrl) + QLatin1String(path);
}

// The text of the node the front end's Elements panel has selected (its panels live in shadow trees).
const char *kSelectedNode = R"JS(
(function () {
    function find(root) {
        const hit = root.querySelector('.elements-tree-outline li.selected');
        if (hit) return hit.textContent;
        for (const element of root.querySelectorAll('*'))
            if (element.shadowRoot) { const text = find(element.shadowRoot); if (text) return text; }
        return '';
    }
    return find(document);
})()
)JS";

} // namespace

class TestDevTools : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void framesOfEveryKind();
    void channelFailureReportsFailureUntilTheFrontEndLoadsAgain();
    void startUpResponseFromLoadEvents();
    void responses_data();
    void responses();
    void subFrameResponsesNotRaised();
    void lastResponseAnImage();
    void popupResponses();
    void f12TogglesOncePerRelease_data();
    void f12TogglesOncePerRelease();
    void f12InsideTheDevToolsIsTheirs();
    void f12ReleaseWithoutItsPressDoesNothing_data();
    void f12ReleaseWithoutItsPressDoesNothing();
    void inspectsTheClickedElement_data();
    void inspectsTheClickedElement();
    void debuggerStatementIgnoredWhileClosed();
    void pausedPageRunsOnOnceClosed();
    void deeplyNestedFrames();
    void mimeTypeIsNotThePages();
    void openingTwiceMakesNoSecondInstance();
    void panelKeepsItsWidthOnResize();
    void closedToolsLeaveTheLeanChannelPage();
    void pageDeletedAfterItsChannel();
    void transportAnswersEveryCommandOnce_data();
    void transportAnswersEveryCommandOnce();

private:
    TWebBrowser *webBrowser() const { return m_window->browser(); }
    QWebEngineView *view() const { return m_window.view(); }
    TBrowserHost *devToolsHost() const { return m_window->findChild<TBrowserHost *>("DevTools"); }
    void waitForChannel();
    void load(const QString &url);
    // The main page opens path in a pop-up: its view once its page has loaded (null otherwise).
    QWebEngineView *openPopup(const QString &path);
    // Waits for a response whose URL ends with path; its index in m_responses.
    int waitForResponse(const QString &path);
    // Opened from the page's context menu, clicked at (x, y).
    void showDevToolsAt(int x, int y);
    void hideDevTools();
    // Keys the page did not consume, as the engine handed them to the window.
    struct Key {
        QEvent::Type type;
        int key;
        bool autoRepeat;
        bool operator==(const Key &other) const
        {
            return type == other.type && key == other.key && autoRepeat == other.autoRepeat;
        }
    };
    QList<Key> m_keys;
    // Sends A to a page's view and waits for the page to hand it back: the engine hands keys back
    // in order, so every key sent before it is back too.
    bool keysBackFrom(QWidget *page);
    // The home page shown and focused, the shortcuts enabled: its view's focus proxy (null if not).
    QWidget *focusedPage();

    WindowFixture m_window;
    PanelLog m_log;
    QList<Response> m_responses;
};

void TestDevTools::initTestCase()
{
    SiteServer &site = TestEnvironment::site();
    // The store host is another origin of the same site; with --site-per-process, the other site's
    // frame runs in another process (a target of its own).
    const QByteArray elsewhere = "http://" + TestEnvironment::otherSiteHost();
    Route frames;
    frames.host = TestEnvironment::homeHost();
    frames.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>frames</title></head><body>"
                  "<iframe name='named' src='/frames/named.html'></iframe>"
                  "<iframe src='/frames/leaf.html'></iframe>"
                  "<iframe name='store' src='" + QByteArray(StoreSiteUrl) + "/frames/remote.html'></iframe>"
                  "<iframe name='elsewhere' src='" + elsewhere + "/frames/elsewhere'></iframe>"
                  "</body></html>";
    site.addRoute("/frames/", frames);
    Route other;
    other.body = "<!DOCTYPE html><html><body><p>another site</p><iframe src='/frames/deep'></iframe>"
                 "<iframe name='deep' src='/frames/deep'></iframe></body></html>";
    site.addRoute("/frames/elsewhere", other);
    other.body = "<!DOCTYPE html><html><body><p>deep</p></body></html>";
    site.addRoute("/frames/deep", other);
    Route image;
    image.headers = {{"Content-Type", "image/png"}};
    image.body = png(Qt::red);
    site.addRoute("/responses/dot.png", image);
    image.body = png(Qt::blue);
    site.addRoute("/responses/late.png", image);
    Route posted;
    posted.body = "<!DOCTYPE html><html><body><p>booked</p></body></html>";
    site.addRoute("/responses/posted", posted);
    Route text;
    text.headers = {{"Content-Type", "text/plain"}};
    text.body = "after";
    site.addRoute("/responses/after.txt", text);
}

void TestDevTools::init()
{
    m_responses.clear();
    m_keys.clear();
    m_log.shown.clear();
    m_window.setUp();
    devToolsHost()->installEventFilter(&m_log);
    connect(webBrowser(), &TWebBrowser::responseReceived, this,
            [this](int id, const TResourceResponse &response) { m_responses.append({id, response}); });
    TWebBrowserProbe::watchKeyEvents(*webBrowser(), this,
                                   [this](int, const QKeyEvent &key) {
                                       m_keys.append({key.type(), key.key(), key.isAutoRepeat()});
                                   });
}

void TestDevTools::cleanup()
{
    m_window.tearDown();
}

void TestDevTools::waitForChannel()
{
    QVERIFY(Wait::until([&] { return TWebBrowserProbe::devToolsChannelUp(*webBrowser()); }, 30000));
}

void TestDevTools::load(const QString &url)
{
    webBrowser()->load(url);
    QVERIFY(Wait::until([&] { return view()->page()->url() == QUrl(url); }, 20000));
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
}

QWebEngineView *TestDevTools::openPopup(const QString &path)
{
    return m_window.openPopup(path, QSize(500, 400));
}

int TestDevTools::waitForResponse(const QString &path)
{
    int found = -1;
    const bool seen = Wait::until([&] {
        for (int i = 0; i < m_responses.size(); ++i)
            if (QUrl(m_responses[i].value.url).path() == path)
                found = i;
        return found >= 0;
    }, 20000);
    return seen ? found : -1;
}

void TestDevTools::showDevToolsAt(int x, int y)
{
    QVERIFY(PageDriver::chooseFromMenu(view(), QPoint(x, y), QStringLiteral("Show DevTools")));
    QVERIFY(Wait::until([&] { return devToolsHost()->isVisible() && devToolsHost()->hostedWindow(); }, 10000));
}

void TestDevTools::hideDevTools()
{
    QVERIFY(devToolsHost()->isVisible());
    m_window->findChild<QAction *>("DevToolsAction")->trigger(); // the tools menu's item
}

void TestDevTools::framesOfEveryKind()
{
    QVERIFY(m_window.showAndWaitForHome());
    load(homeUrl("/frames/"));
    QVERIFY(TestEnvironment::waitForRequest("/frames/leaf.html", TestEnvironment::storeHost()));
    QVERIFY(Wait::until([&] { return TestEnvironment::site().requestCount("/frames/deep") == 2; }, 20000));
    QVERIFY(PageDriver::waitForLoaded(view()->page()));

    struct Ids { int calls = 0; bool ok = false; QList<qint64> ids; };
    Ids first, second;
    webBrowser()->frameIdentifiers([&](bool ok, const QList<qint64> &ids) { first = {first.calls + 1, ok, ids}; });
    QVERIFY(Wait::until([&] { return first.calls > 0; }, 30000));
    webBrowser()->frameIdentifiers([&](bool ok, const QList<qint64> &ids) { second = {second.calls + 1, ok, ids}; });
    int nameCalls = 0;
    bool namesOk = false;
    QStringList names;
    webBrowser()->frameNames([&](bool ok, const QStringList &list) { ++nameCalls, namesOk = ok, names = list; });
    QVERIFY(Wait::until([&] { return second.calls > 0 && nameCalls > 0; }, 30000));

    // Main frame, the named frame and the frame nested in it, the unnamed one, the other origin's
    // frame and the frame nested in that, the other site's frame (another process) and its two.
    QVERIFY(namesOk);
    QCOMPARE(names, QStringList({"", "named", "", "", "store", "inner", "elsewhere", "", "deep"}));
    QVERIFY(first.ok);
    QVERIFY(second.ok);
    QCOMPARE(first.ids.size(), 9);
    QCOMPARE(QSet<qint64>(first.ids.begin(), first.ids.end()).size(), 9);
    QVERIFY(!first.ids.contains(0));
    QCOMPARE(second.ids, first.ids);
    QCOMPARE(first.calls, 1);
    QCOMPARE(second.calls, 1);
    QCOMPARE(nameCalls, 1);
}

void TestDevTools::channelFailureReportsFailureUntilTheFrontEndLoadsAgain()
{
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    QWebEnginePage *frontEnd = TWebBrowserProbe::devToolsPage(*webBrowser());
    TWebBrowserProbe::setDevToolsTimeout(*webBrowser(), 1500);
    // Commands leave the front end but no answer comes back.
    QVERIFY(PageDriver::evaluate(frontEnd, "DevToolsHost.sendMessageToEmbedder = function () {}; 1").toInt() == 1);

    int calls = 0;
    bool ok = true;
    QList<qint64> ids{42};
    webBrowser()->frameIdentifiers([&](bool result, const QList<qint64> &list) { ++calls, ok = result, ids = list; });
    QVERIFY(Wait::until([&] { return calls > 0; }, 20000));
    QVERIFY(!ok);
    QVERIFY(ids.isEmpty());

    // A new front-end document gets the bridge again.
    frontEnd->triggerAction(QWebEnginePage::Reload);
    QVERIFY(Wait::until([&] { return !TWebBrowserProbe::devToolsChannelUp(*webBrowser()); }, 10000));
    waitForChannel();
    TWebBrowserProbe::setDevToolsTimeout(*webBrowser(), 10000);
    int again = 0;
    webBrowser()->frameIdentifiers([&](bool result, const QList<qint64> &list) { ++again, ok = result, ids = list; });
    QVERIFY(Wait::until([&] { return again > 0; }, 20000));
    QVERIFY(ok);
    QCOMPARE(ids.size(), 1);
    QCOMPARE(calls, 1);
}

void TestDevTools::startUpResponseFromLoadEvents()
{
    // Heard from before the home page is asked for, which the window built at start is too late
    // for: a browser started here, its window built around it.
    m_responses.clear();
    TWebBrowser *started = TMainWindow::startBrowser(TestEnvironment::engine());
    connect(started, &TWebBrowser::responseReceived, this,
            [this](int id, const TResourceResponse &response) { m_responses.append({id, response}); });
    // The front end comes after the home page: start-up does not share the machine with it.
    bool frontEndWhileLoading = false;
    const auto watching = connect(started, &TWebBrowser::loadingStateChanged, this,
                                  [&](int, bool isLoading, bool, bool) {
                                      frontEndWhileLoading |= isLoading && TWebBrowserProbe::devToolsPage(*started);
                                  });
    const auto stopWatching = qScopeGuard([&] { disconnect(watching); });
    QVERIFY(m_window.makeWindow(started));
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    QVERIFY(!frontEndWhileLoading);
    QVERIFY(Wait::until([&] { return !m_responses.isEmpty(); }, 10000));
    // The home page loads before the front end is up: its document, as the load events know it.
    const Response first = m_responses.first();
    QVERIFY(webBrowser()->isMainBrowser(first.browserId));
    QCOMPARE(first.value.url, QString::fromLatin1(HomeSiteUrl) + "/");
    QCOMPARE(first.value.status, 200);
    QCOMPARE(first.value.mimeType, QStringLiteral("text/html"));
    QCOMPARE(first.value.postDataElements, -1);
}

void TestDevTools::responses_data()
{
    QTest::addColumn<QString>("script");      // run in the test page; empty: load path itself
    QTest::addColumn<QString>("path");        // the document that answers
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<int>("postDataElements");
    QTest::addColumn<QStringList>("subResources"); // path and MIME type, each
    QTest::newRow("GET") << "" << "/responses/page.html" << 200 << "text/html" << -1
                         << QStringList{"/style.css", "text/css", "/responses/dot.png", "image/png"};
    QTest::newRow("POST") << "document.forms[0].submit()" << "/responses/posted" << 200 << "text/html" << 1
                          << QStringList{};
    QTest::newRow("404") << "" << "/responses/missing.html" << 404 << "text/html" << -1 << QStringList{};
}

void TestDevTools::responses()
{
    QFETCH(QString, script);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, mimeType);
    QFETCH(int, postDataElements);
    QFETCH(QStringList, subResources);
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    if (!script.isEmpty()) {
        load(homeUrl("/responses/page.html"));
        // Everything the page asks for is in before the count starts (its icon is not always last).
        for (const char *resource : {"/style.css", "/responses/dot.png", "/favicon.ico"})
            QVERIFY2(waitForResponse(resource) >= 0, resource);
        m_responses.clear();
        view()->page()->runJavaScript(script);
    } else {
        m_responses.clear();
        webBrowser()->load(homeUrl(path.toLatin1()));
    }
    QVERIFY(Wait::until([&] { return view()->page()->url().path() == path; }, 20000));
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    const int document = waitForResponse(path);
    QCOMPARE(document, 0);
    for (int i = 0; i < subResources.size(); i += 2)
        QVERIFY2(waitForResponse(subResources[i]) > 0, qPrintable(subResources[i]));
    // A later request of the page shows the engine has reported everything before it.
    view()->page()->runJavaScript("fetch('/responses/after.txt')");
    QVERIFY(waitForResponse("/responses/after.txt") > 0);

    QStringList seen;
    for (const Response &response : std::as_const(m_responses)) {
        QVERIFY(webBrowser()->isMainBrowser(response.browserId));
        seen << QUrl(response.value.url).path();
    }
    QCOMPARE(m_responses[document].value.url, homeUrl(path.toLatin1()));
    QCOMPARE(m_responses[document].value.status, status);
    QCOMPARE(m_responses[document].value.mimeType, mimeType);
    QCOMPARE(m_responses[document].value.postDataElements, postDataElements);
    QCOMPARE(seen.count(path), 1); // a document is reported once
    for (int i = 0; i < subResources.size(); i += 2) {
        const Response &response = m_responses[seen.indexOf(subResources[i])];
        QCOMPARE(response.value.status, 200);
        QCOMPARE(response.value.mimeType, subResources[i + 1]);
        QCOMPARE(response.value.postDataElements, -1);
    }
    for (const RecordedRequest &request : TestEnvironment::site().requests())
        if (request.path == path.toLatin1())
            QCOMPARE(request.method, QByteArray(postDataElements > 0 ? "POST" : "GET"));
}

void TestDevTools::subFrameResponsesNotRaised()
{
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    m_responses.clear();
    load(homeUrl("/frames/"));
    QVERIFY(TestEnvironment::waitForRequest("/frames/leaf.html", TestEnvironment::storeHost()));
    view()->page()->runJavaScript("fetch('/responses/after.txt')");
    QVERIFY(waitForResponse("/responses/after.txt") > 0);
    QStringList seen;
    for (const Response &response : std::as_const(m_responses))
        seen << QUrl(response.value.url).path();
    QCOMPARE(seen.first(), QStringLiteral("/frames/"));
    for (const QString &path : seen)
        QVERIFY2(!path.endsWith(".html"), qPrintable(seen.join(' ')));
}

void TestDevTools::lastResponseAnImage()
{
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    load(homeUrl("/responses/page.html"));
    // The page's icon too: on a busy machine it came after the late image.
    for (const char *resource : {"/responses/dot.png", "/favicon.ico"})
        QVERIFY2(waitForResponse(resource) >= 0, resource);
    view()->page()->runJavaScript("var image = new Image(); image.src = '/responses/late.png'; "
                                  "document.body.appendChild(image);");
    const int late = waitForResponse("/responses/late.png");
    QCOMPARE(late, m_responses.size() - 1);
    QCOMPARE(m_responses[late].value.url, homeUrl("/responses/late.png"));
    QCOMPARE(m_responses[late].value.status, 200);
    QCOMPARE(m_responses[late].value.mimeType, QStringLiteral("image/png"));
    QCOMPARE(m_responses[late].value.postDataElements, -1);
}

void TestDevTools::popupResponses()
{
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    m_responses.clear();
    QWebEngineView *popup = openPopup("/popup.html");
    QVERIFY(popup);
    const int document = waitForResponse("/popup.html");
    QVERIFY(document >= 0);
    const int popupId = m_responses[document].browserId;
    QVERIFY(!webBrowser()->isMainBrowser(popupId));
    QCOMPARE(m_responses[document].value.url, homeUrl("/popup.html"));
    QCOMPARE(m_responses[document].value.status, 200);
    QCOMPARE(m_responses[document].value.mimeType, QStringLiteral("text/html"));
    QCOMPARE(m_responses[document].value.postDataElements, -1);

    // Once the channel reaches the pop-up, its sub-resources come too, under its own id.
    QVERIFY(Wait::until([&] { return TWebBrowserProbe::devToolsChannelWatches(*webBrowser(), popupId); }, 20000));
    popup->page()->runJavaScript("fetch('/responses/after.txt', {method: 'POST', body: 'seat=12A'})");
    const int after = waitForResponse("/responses/after.txt");
    QVERIFY(after > document);
    QCOMPARE(m_responses[after].browserId, popupId);
    QCOMPARE(m_responses[after].value.url, homeUrl("/responses/after.txt"));
    QCOMPARE(m_responses[after].value.status, 200);
    QCOMPARE(m_responses[after].value.mimeType, QStringLiteral("text/plain"));
    QCOMPARE(m_responses[after].value.postDataElements, 1);
    // The pop-up's responses are never the main browser's.
    for (const Response &response : std::as_const(m_responses)) {
        const bool popupsOwn = response.value.url.contains("popup") || response.value.url.contains("after");
        QVERIFY2(!popupsOwn || response.browserId == popupId, qPrintable(response.value.url));
    }
}

bool TestDevTools::keysBackFrom(QWidget *page)
{
    const qsizetype before = m_keys.size();
    sendKey(page, QEvent::KeyPress, Qt::Key_A);
    sendKey(page, QEvent::KeyRelease, Qt::Key_A);
    return Wait::until([&] {
        return m_keys.size() >= before + 2 && m_keys.last() == Key{QEvent::KeyRelease, Qt::Key_A, false};
    }, 10000);
}

QWidget *TestDevTools::focusedPage()
{
    if (!m_window.showAndWaitForHome())
        return nullptr;
    auto *button = m_window->findChild<QPushButton *>("QuestionsBtn");
    QWidget *page = view()->focusProxy();
    if (!page || !Wait::until([&] { return button->isEnabled(); }, 10000))
        return nullptr;
    page->activateWindow();
    page->setFocus();
    return page;
}

void TestDevTools::f12TogglesOncePerRelease_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("page") << "page";
    QTest::newRow("top-bar button") << "button";
    QTest::newRow("pop-up") << "popup";
}

void TestDevTools::f12TogglesOncePerRelease()
{
    QFETCH(QString, where);
    QVERIFY(m_window.showAndWaitForHome());
    QWidget *target = nullptr;
    if (where == "page") {
        target = view()->focusProxy();
    } else if (where == "button") {
        auto *button = m_window->findChild<QPushButton *>("QuestionsBtn");
        TRY_VERIFY(button->isEnabled());
        target = button;
    } else {
        QWebEngineView *popup = openPopup("/popup.html");
        QVERIFY(popup);
        target = popup->focusProxy();
    }
    QVERIFY(target);
    target->activateWindow();
    target->setFocus();
    const bool throughEngine = where != "button";

    // Proves every key before it was handled: the engine hands keys back in order.
    auto roundTrip = [&] {
        if (throughEngine) {
            QVERIFY(keysBackFrom(target));
        }
        QCoreApplication::sendPostedEvents(m_window);
    };

    // Open, closed, open again: each showing is a new front end (with a screen reader on too).
    for (int round = 0; round < 3; ++round) {
        const bool opening = round % 2 == 0;
        sendKey(target, QEvent::KeyPress);
        sendKey(target, QEvent::KeyRelease, Qt::Key_F12, true);
        sendKey(target, QEvent::KeyPress, Qt::Key_F12, true);
        sendKey(target, QEvent::KeyRelease, Qt::Key_F12, true);
        sendKey(target, QEvent::KeyPress, Qt::Key_F12, true);
        roundTrip();
        QVERIFY(m_log.shown.size() == round);
        QCOMPARE(devToolsHost()->isVisible(), !opening);
        sendKey(target, QEvent::KeyRelease);
        QVERIFY(Wait::until([&] { return m_log.shown.size() == round + 1; }, 10000));
        QCOMPARE(m_log.shown.last(), opening);
        QVERIFY(Wait::until([&] { return devToolsHost()->isVisible() == opening; }, 10000));
        roundTrip();
        QCOMPARE(m_log.shown.size(), round + 1);
    }
    if (throughEngine) {
        // The page's F12 as the window saw it: the presses, repeats included, and the one real release
        // (the engine keeps a held key's repeated releases).
        QList<Key> f12;
        for (const Key &key : std::as_const(m_keys))
            if (key.key == Qt::Key_F12)
                f12 << key;
        const Key down{QEvent::KeyPress, Qt::Key_F12, false}, repeat{QEvent::KeyPress, Qt::Key_F12, true},
            up{QEvent::KeyRelease, Qt::Key_F12, false};
        const QList<Key> round{down, repeat, repeat, up};
        QCOMPARE(f12, round + round + round);
    }
}

void TestDevTools::f12InsideTheDevToolsIsTheirs()
{
    QVERIFY(m_window.showAndWaitForHome());
    showDevToolsAt(0, 0);
    m_log.shown.clear();
    auto *tools = qobject_cast<QWebEngineView *>(devToolsHost()->hostedWindow());
    QVERIFY(tools);
    QVERIFY(PageDriver::waitForLoaded(tools->page()));
    QVERIFY(Wait::until([&] { return tools->focusProxy(); }, 10000));
    KeyLog hostKeys;
    devToolsHost()->installEventFilter(&hostKeys);
    QWidget *target = tools->focusProxy();
    target->setFocus();
    for (auto [type, key] : {qMakePair(QEvent::KeyPress, Qt::Key_F12), qMakePair(QEvent::KeyRelease, Qt::Key_F12),
                             qMakePair(QEvent::KeyPress, Qt::Key_A), qMakePair(QEvent::KeyRelease, Qt::Key_A)}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    // The developer tools hand back what they leave, in order: the last key proves the rest passed.
    QVERIFY(Wait::until([&] { return hostKeys.keys.contains(qMakePair(int(QEvent::KeyRelease), int(Qt::Key_A))); },
                            10000));
    QCoreApplication::sendPostedEvents(m_window);
    QVERIFY(m_log.shown.isEmpty());
    QVERIFY(m_keys.isEmpty());
    QVERIFY(devToolsHost()->isVisible());
}

void TestDevTools::f12ReleaseWithoutItsPressDoesNothing_data()
{
    QTest::addColumn<QString>("pressOn"); // page, window; empty: no press before the stray release
    QTest::addColumn<QString>("strayOn");
    // The first release after start, its press never seen (it went to another program).
    QTest::newRow("before any press, in the page") << "" << "page";
    QTest::newRow("before any press, in the window") << "" << "window";
    // The same release twice: from the window and back from the page, or the other way.
    QTest::newRow("pressed in the page, again from the window") << "page" << "window";
    QTest::newRow("pressed in the window, again from the page") << "window" << "page";
}

// A release without a press of its own is not a press: nothing toggles, and the next press and
// release act as usual.
void TestDevTools::f12ReleaseWithoutItsPressDoesNothing()
{
    QFETCH(QString, pressOn);
    QFETCH(QString, strayOn);
    QWidget *page = focusedPage();
    QVERIFY(page);
    auto *button = m_window->findChild<QPushButton *>("QuestionsBtn");
    const auto target = [&](const QString &where) { return where == "page" ? page : static_cast<QWidget *>(button); };
    QList<bool> shown; // the panel's showings and hidings, in order
    if (!pressOn.isEmpty()) {
        sendKey(target(pressOn), QEvent::KeyPress);
        sendKey(target(pressOn), QEvent::KeyRelease);
        QVERIFY(keysBackFrom(page));
        shown << true;
    }
    sendKey(target(strayOn), QEvent::KeyRelease);
    QVERIFY(keysBackFrom(page));
    QCoreApplication::sendPostedEvents(m_window);
    QCOMPARE(m_log.shown, shown);
    QVERIFY(Wait::until([&] { return devToolsHost()->isVisible() == !shown.isEmpty(); }, 10000));

    page->setFocus();
    sendKey(target(strayOn), QEvent::KeyPress);
    sendKey(target(strayOn), QEvent::KeyRelease);
    shown << shown.isEmpty();
    QVERIFY(Wait::until([&] { return m_log.shown.size() >= shown.size(); }, 10000));
    QVERIFY(keysBackFrom(page));
    QCoreApplication::sendPostedEvents(m_window);
    QCOMPARE(m_log.shown, shown);
    QVERIFY(Wait::until([&] { return devToolsHost()->isVisible() == shown.last(); }, 10000));
}

void TestDevTools::inspectsTheClickedElement_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<QPoint>("at"); // in the view, over the element
    QTest::newRow("as laid out") << "/devtools/element.html" << 1.0 << 0 << QPoint(300, 200);
    QTest::newRow("scrolled") << "/devtools/scrolled.html" << 1.0 << 1000 << QPoint(300, 200);
    // Near the corner: the panel leaves the page a narrower view, and the point stays in it.
    QTest::newRow("zoomed") << "/devtools/near.html" << 2.0 << 0 << QPoint(200, 200);
}

void TestDevTools::inspectsTheClickedElement()
{
    QFETCH(QString, path);
    QFETCH(double, zoom);
    QFETCH(int, scroll);
    QFETCH(QPoint, at);
    QVERIFY(m_window.showAndWaitForHome());
    load(homeUrl(path.toLatin1()));
    view()->page()->setZoomFactor(zoom);
    if (scroll)
        PageDriver::evaluate(view()->page(), QStringLiteral("window.scrollTo(0, %1)").arg(scroll));
    // The element is where the view shows it.
    const QString hit = QStringLiteral("(function(){var e=document.elementFromPoint(%1,%2);return e?e.id:'';})()")
                            .arg(at.x() / zoom)
                            .arg(at.y() / zoom);
    QVERIFY(Wait::until([&] { return PageDriver::evaluate(view()->page(), hit).toString() == "inspect-me"; }, 10000));
    showDevToolsAt(at.x(), at.y());
    QCOMPARE(m_window->findChild<TBrowserHost *>("DevTools")->width(), m_window->frameGeometry().width() / 4);
    QWebEnginePage *frontEnd = TWebBrowserProbe::devToolsPage(*webBrowser());
    QVERIFY(Wait::until([&] {
        return PageDriver::evaluate(frontEnd, kSelectedNode, 2000).toString().contains("inspect-me");
    }, 30000));

    // The program's own queries run in sessions of their own: the developer tools keep their state.
    int calls = 0;
    webBrowser()->frameNames([&](bool ok, const QStringList &names) { calls += ok && names == QStringList{""}; });
    QVERIFY(Wait::until([&] { return calls == 1; }, 20000));
    QVERIFY(PageDriver::evaluate(frontEnd, kSelectedNode, 2000).toString().contains("inspect-me"));
}

// Closed, the developer tools enable no debugger: a page's `debugger;` statement does not stop it.
void TestDevTools::debuggerStatementIgnoredWhileClosed()
{
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    load(homeUrl("/devtools/debugger.html"));
    QVERIFY(PageDriver::click(view(), "go"));
    QVERIFY(TestEnvironment::waitForRequest("/devtools/after-debugger"));
}

// A page the open developer tools paused runs on once they are closed.
void TestDevTools::pausedPageRunsOnOnceClosed()
{
    QVERIFY(m_window.showAndWaitForHome());
    load(homeUrl("/devtools/debugger.html"));
    showDevToolsAt(0, 0);
    QWebEnginePage *frontEnd = TWebBrowserProbe::devToolsPage(*webBrowser());
    // Booted: the front end has its debugger on.
    QVERIFY(Wait::until([&] {
        return PageDriver::evaluate(frontEnd, "document.documentElement.outerHTML.length").toInt() > 10000;
    }, 30000));
    QVERIFY(PageDriver::click(view(), "go"));
    hideDevTools();
    QVERIFY(Wait::until([&] { return !devToolsHost()->isVisible(); }, 10000));
    QVERIFY(TestEnvironment::waitForRequest("/devtools/after-debugger"));
    QCOMPARE(PageDriver::evaluate(view()->page(), "1 + 1").toInt(), 2);
}

// Frame data comes from the frame trees, never the documents: a page nested far down copies whole.
void TestDevTools::deeplyNestedFrames()
{
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    // Its title says when every frame is in (a busy machine takes a while to make 400).
    webBrowser()->load(homeUrl("/devtools/nest.html?400"));
    TRY_COMPARE_WITH_TIMEOUT(view()->page()->title(), QStringLiteral("deepest"), 60000);
    int calls = 0;
    bool ok = false;
    QList<qint64> ids;
    QStringList names;
    webBrowser()->frameIdentifiers([&](bool result, const QList<qint64> &list) { ++calls, ok = result, ids = list; });
    webBrowser()->frameNames([&](bool result, const QStringList &list) { ++calls, ok &= result, names = list; });
    QVERIFY(Wait::until([&] { return calls == 2; }, 20000));
    QVERIFY(ok);
    QCOMPARE(ids.size(), 401); // the main frame and 400 nested ones
    QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), 401);
    QCOMPARE(names, QStringList(401, QString()));
}

// Reported from the load events (the channel reaches a pop-up after its first page), a document's
// MIME type is the engine's, whatever the page's script says of itself.
void TestDevTools::mimeTypeIsNotThePages()
{
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    m_responses.clear();
    QWebEngineView *popup = openPopup("/devtools/forged.html");
    QVERIFY(popup);
    QCOMPARE(PageDriver::evaluate(popup->page(), "document.contentType").toString(), QStringLiteral("text/forged"));
    const int document = waitForResponse("/devtools/forged.html");
    QVERIFY(document >= 0);
    QCOMPARE(m_responses[document].value.mimeType, QStringLiteral("text/html"));
}

void TestDevTools::openingTwiceMakesNoSecondInstance()
{
    QVERIFY(m_window.showAndWaitForHome());
    showDevToolsAt(0, 0);
    QWidget *first = devToolsHost()->hostedWindow();
    QWebEnginePage *frontEnd = TWebBrowserProbe::devToolsPage(*webBrowser());
    QCOMPARE(static_cast<QWebEngineView *>(first)->page(), frontEnd);
    // Asked again while open (no menu offers it then): the same tools stay.
    webBrowser()->showDevTools(QPoint(300, 200), devToolsHost());
    QCOMPARE(devToolsHost()->hostedWindow(), first);
    QCOMPARE(devToolsHost()->findChildren<QWebEngineView *>().size(), 1);
    QCOMPARE(TWebBrowserProbe::devToolsPage(*webBrowser()), frontEnd);

    // Closing detaches them and ends that front end; opening again shows a new one on the same page.
    const QPointer<QWebEnginePage> closed = frontEnd;
    hideDevTools();
    QVERIFY(Wait::until([&] { return !devToolsHost()->isVisible(); }, 10000));
    QCOMPARE(devToolsHost()->width(), 0);
    QVERIFY(devToolsHost()->findChildren<QWebEngineView *>().isEmpty());
    QVERIFY(closed.isNull());
    showDevToolsAt(0, 0);
    QCOMPARE(devToolsHost()->findChildren<QWebEngineView *>().size(), 1);
    QWebEnginePage *reopened = static_cast<QWebEngineView *>(devToolsHost()->hostedWindow())->page();
    QCOMPARE(reopened, TWebBrowserProbe::devToolsPage(*webBrowser()));
    QVERIFY(!TWebBrowserProbe::devToolsPageIsLean(*webBrowser()));
    QCOMPARE(reopened->inspectedPage(), view()->page());
}

void TestDevTools::panelKeepsItsWidthOnResize()
{
    m_window->showNormal();
    QVERIFY(Wait::windowExposed(m_window));
    const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
    m_window->resize(1200 - frame.width(), 700 - frame.height());
    TRY_COMPARE(m_window->frameGeometry().width(), 1200);
    QVERIFY(Wait::until([&] { return webBrowser()->isInitialized(); }, 20000));
    showDevToolsAt(0, 0);
    QCOMPARE(devToolsHost()->width(), 300);
    QCOMPARE(devToolsHost()->hostedWindow()->size(), devToolsHost()->size());
    m_window->resize(1400 - frame.width(), 760 - frame.height());
    TRY_COMPARE(m_window->frameGeometry().width(), 1400);
    TRY_COMPARE(devToolsHost()->height(), m_window->findChild<QWidget *>("BrowserHost")->height());
    QCOMPARE(devToolsHost()->width(), 300);
}

// Closed, the developer tools leave the lean channel page: the front end's app is not loaded there,
// the channel does, and each opening and closing puts a new page in place of the one before.
void TestDevTools::closedToolsLeaveTheLeanChannelPage()
{
    QVERIFY(m_window.showAndWaitForHome());
    waitForChannel();
    // The front end's app builds its whole interface into its document; the lean page's stays as
    // the file came.
    auto documentSize = [](QWebEnginePage *page) {
        return PageDriver::evaluate(page, QStringLiteral("document.documentElement.outerHTML.length")).toInt();
    };
    QWebEnginePage *lean = TWebBrowserProbe::devToolsPage(*webBrowser());
    QVERIFY(TWebBrowserProbe::devToolsPageIsLean(*webBrowser()));
    QCOMPARE(lean->inspectedPage(), view()->page());
    QVERIFY(lean->url().scheme() == "devtools");
    const int leanSize = documentSize(lean);
    QVERIFY2(leanSize > 0 && leanSize < 2000, qPrintable(QString::number(leanSize)));
    // None of the front end's own code is even loaded there: its entry module leaves the document
    // before it runs, and the API object its app sets up never appears.
    QCOMPARE(PageDriver::evaluate(lean, QStringLiteral("document.scripts.length")).toInt(), 0);
    QCOMPARE(PageDriver::evaluate(lean, QStringLiteral("typeof InspectorFrontendAPI")).toString(),
             QStringLiteral("undefined"));

    showDevToolsAt(0, 0);
    QWebEnginePage *frontEnd = TWebBrowserProbe::devToolsPage(*webBrowser());
    QVERIFY(frontEnd != lean);
    QVERIFY(!TWebBrowserProbe::devToolsPageIsLean(*webBrowser()));
    QCOMPARE(frontEnd->inspectedPage(), view()->page());
    waitForChannel();
    QVERIFY(Wait::until([&] { return documentSize(frontEnd) > 10000; }, 20000));

    hideDevTools();
    QVERIFY(Wait::until([&] { return TWebBrowserProbe::devToolsPageIsLean(*webBrowser()); }, 10000));
    waitForChannel();
    QWebEnginePage *again = TWebBrowserProbe::devToolsPage(*webBrowser());
    QCOMPARE(again->inspectedPage(), view()->page());
    // The channel works as before: a page's sub-resources are reported again.
    m_responses.clear();
    load(homeUrl("/responses/page.html"));
    QVERIFY(waitForResponse("/responses/dot.png") > 0);

    // While the tools stay closed the lean page stays, however many loads come. The last page's
    // responses come once the loads before it have ended.
    const QPointer<QWebEnginePage> kept = again;
    for (int i = 0; i < 15; ++i) {
        load(homeUrl("/devtools/element.html"));
        load(homeUrl("/popup.html"));
    }
    m_responses.clear();
    load(homeUrl("/responses/page.html"));
    QVERIFY(waitForResponse("/responses/dot.png") > 0);
    QCOMPARE(TWebBrowserProbe::devToolsPage(*webBrowser()), kept.data());
    QVERIFY(TWebBrowserProbe::devToolsPageIsLean(*webBrowser()));
}

// Opening the tools as the lean page finishes loading deletes its channel's transport, then the
// page, while the bridge's install is still to be answered: the page answers it as it goes, and
// that answer must not reach the transport.
void TestDevTools::pageDeletedAfterItsChannel()
{
    QVERIFY(m_window.showAndWaitForHome());
    QWebEnginePage inspected(view()->page()->profile());
    auto *frontEnd = new TDevToolsFrontEnd(inspected.profile(), true, nullptr);
    auto *transport = new TDevToolsTransport(frontEnd, nullptr);
    bool asked = false, gone = false;
    // Connected after the transport's own handler, which asks the page to install the bridge.
    connect(frontEnd, &QWebEnginePage::loadFinished, this, [&] {
        asked = true;
        QMetaObject::invokeMethod(this, [&] {
            inspected.setDevToolsPage(nullptr);
            delete transport;
            delete frontEnd;
            gone = true;
        }, Qt::QueuedConnection);
    });
    inspected.setDevToolsPage(frontEnd);
    QVERIFY(Wait::until([&] { return gone; }, 20000));
    QVERIFY(asked);
    // The program goes on: the main page's own channel still answers.
    waitForChannel();
    QCOMPARE(PageDriver::evaluate(view()->page(), QStringLiteral("6 * 7")).toInt(), 42);
}

namespace {

// How a command of the transport's ends.
enum class CommandEnd { Answered, Refused, TimedOut, FrontEndReloaded, TransportClosed };

} // namespace

void TestDevTools::transportAnswersEveryCommandOnce_data()
{
    QTest::addColumn<CommandEnd>("end");
    QTest::addColumn<bool>("ok");
    QTest::newRow("answered") << CommandEnd::Answered << true;
    QTest::newRow("refused by the engine") << CommandEnd::Refused << false;
    QTest::newRow("no answer in time") << CommandEnd::TimedOut << false;
    QTest::newRow("front end loaded again") << CommandEnd::FrontEndReloaded << false;
    QTest::newRow("transport closed") << CommandEnd::TransportClosed << false;
}

// Whatever becomes of a command, its caller hears of it once.
void TestDevTools::transportAnswersEveryCommandOnce()
{
    QFETCH(CommandEnd, end);
    QFETCH(bool, ok);
    QVERIFY(m_window.showAndWaitForHome());
    QWebEnginePage inspected(view()->page()->profile());
    auto *frontEnd = new TDevToolsFrontEnd(inspected.profile(), true, nullptr);
    QPointer<TDevToolsTransport> transport = new TDevToolsTransport(frontEnd, nullptr);
    const auto cleanUp = qScopeGuard([&] {
        inspected.setDevToolsPage(nullptr);
        delete transport;
        delete frontEnd;
    });
    int ready = 0, lost = 0;
    connect(transport, &TDevToolsTransport::ready, this, [&] { ++ready; });
    connect(transport, &TDevToolsTransport::lost, this, [&] { ++lost; });
    inspected.setDevToolsPage(frontEnd);
    QVERIFY(Wait::until([&] { return ready == 1; }, 20000));

    if (end == CommandEnd::TimedOut || end == CommandEnd::FrontEndReloaded) {
        // Commands leave the front end but no answer comes back.
        transport->setTimeout(end == CommandEnd::TimedOut ? 1000 : 60000);
        QCOMPARE(PageDriver::evaluate(frontEnd, "DevToolsHost.sendMessageToEmbedder = function () {}; 1").toInt(), 1);
    }
    struct Answer { int count = 0; bool ok = false; QJsonObject result; } answer;
    const QString method = end == CommandEnd::Refused ? "Tolvaren.noSuchCommand" : "Target.getTargetInfo";
    connect(transport->send(method), &TDevToolsCommand::finished, this, [&](bool ok, const QJsonObject &result) {
        answer = {answer.count + 1, ok, result};
    });
    if (end == CommandEnd::FrontEndReloaded)
        frontEnd->triggerAction(QWebEnginePage::Reload);
    if (end == CommandEnd::TransportClosed) {
        delete transport;
        QCOMPARE(answer.count, 1);
    }
    QVERIFY(Wait::until([&] { return answer.count > 0; }, 20000));
    QCOMPARE(answer.ok, ok);
    if (ok)
        QCOMPARE(answer.result.value("targetInfo").toObject().value("type").toString(), QStringLiteral("page"));
    else
        QVERIFY(answer.result.isEmpty());
    if (!transport)
        return;
    if (end == CommandEnd::FrontEndReloaded) {
        QVERIFY(Wait::until([&] { return ready == 2; }, 20000));
        QCOMPARE(lost, 1);
    }
    // A command sent after it has its answer: by then a second answer to the first would be in.
    int later = 0;
    connect(transport->send("Target.getTargetInfo"), &TDevToolsCommand::finished, this, [&] { ++later; });
    QVERIFY(Wait::until([&] { return later > 0; }, 20000));
    QCOMPARE(later, 1);
    QCOMPARE(answer.count, 1);
}

TOLVAREN_TEST_MAIN(TestDevTools)
#include "tst_devtools.moc"
