// What a page's script opens over the program: pop-up windows (only for a user's action, one per
// action) and its alert, confirm and prompt boxes (a way out of a page that keeps opening them).
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const QByteArray PageScript = R"(
<script>
// window.open as a flood: count calls, then tell the site, which proves the calls are behind us.
function flood(count, path) {
  for (let i = 0; i < count; ++i)
    window.open(path + '?n=' + i, 'flood' + i, 'width=300,height=200');
  fetch('/pages/flooded?count=' + count);
}
// Boxes one after the other; the site hears what each returned.
function boxes(kind, count) {
  const answers = [];
  for (let i = 1; i <= count; ++i)
    answers.push(String(window[kind]('box ' + i, 'typed')));
  fetch('/pages/answered?' + kind + '=' + answers.join(','));
}
// A box the document asks while it loads, when the test has asked for one before a reload.
if (sessionStorage.askOnLoad) {
  const kind = sessionStorage.askOnLoad;
  sessionStorage.removeItem('askOnLoad');
  boxes(kind, 1);
}
</script>
)";

} // namespace

class TestPageWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void popupsWithoutAClickOpenNone();
    void oneClickOpensOnePopup();
    void clickedPopupsOpen_data();
    void clickedPopupsOpen();
    void boxesInARowOfferAWayOut_data();
    void boxesInARowOfferAWayOut();
    void popupClosedWhileItsBoxIsUp();

private:
    QWebEngineView *view() const { return m_window.view(); }
    QList<QWebEngineView *> popups() const { return TWebBrowserProbe::popupViews(*m_window.browser()); }
    // Shows the window on the test page.
    bool openTestPage();
    // The query of the first request for path since the site forgot its requests (waits for it).
    QByteArray queryOf(const QByteArray &path);

    WindowFixture m_window;
};

void TestPageWindows::initTestCase()
{
    SiteServer &site = TestEnvironment::site();
    const QByteArray home = TestEnvironment::homeHost();
    Route page;
    page.host = home;
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    page.body = "<html><head><title>pages</title>" + PageScript + "</head><body>"
                "<button id='flood' onclick='flood(200, \"/popup.html\")'>flood</button>"
                "<button id='after-fetch' onclick=\"fetch('/pages/slow').then(() => window.open('/popup.html', "
                "'payment', 'width=500,height=400'))\">pay</button>"
                "<a id='open-popup' href='/popup.html' onclick=\"window.open('/popup.html', 'popup', "
                "'width=500,height=400'); return false;\">offer</a></body></html>";
    site.addRoute("/pages/test", page);
    Route empty;
    empty.host = home;
    empty.headers = {{"Content-Type", "text/plain"}};
    empty.body = "ok";
    site.addRoute("/pages/flooded", empty);
    site.addRoute("/pages/answered", empty);
    Route slow = empty; // a payment gateway's quick round trip
    slow.delayMs = 300;
    site.addRoute("/pages/slow", slow);
}

void TestPageWindows::init()
{
    m_window.setUp();
}

void TestPageWindows::cleanup()
{
    m_window.tearDown();
}

bool TestPageWindows::openTestPage()
{
    if (!m_window.showAndSettle())
        return false;
    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + "/pages/test");
    return Wait::until([&] { return view()->page()->url().path() == "/pages/test"; }, 20000)
        && PageDriver::waitForLoaded(view()->page());
}

QByteArray TestPageWindows::queryOf(const QByteArray &path)
{
    if (!TestEnvironment::waitForRequest(path, TestEnvironment::homeHost()))
        return "(no request)";
    for (const RecordedRequest &request : TestEnvironment::site().requests())
        if (request.path == path)
            return request.target.mid(path.size() + 1);
    return {};
}

// 200 window.open calls with no user's action open nothing; the engine has had them all once the
// page's later request arrives, and once a click's pop-up has come (created after them).
void TestPageWindows::popupsWithoutAClickOpenNone()
{
    QVERIFY(openTestPage());
    TestEnvironment::site().clearRequests();
    view()->page()->runJavaScript(QStringLiteral("flood(200, '/popup.html')"));
    QCOMPARE(queryOf("/pages/flooded"), QByteArray("count=200"));
    QVERIFY(PageDriver::click(view(), "open-popup"));
    TRY_VERIFY_WITH_TIMEOUT(!popups().isEmpty(), 20000);
    QVERIFY(PageDriver::waitForLoaded(popups().first()->page()));
    QCOMPARE(popups().size(), 1);
    QCOMPARE(popups().first()->page()->url().query(), QString()); // the link's, none of the flood's
    QCOMPARE(TestEnvironment::site().requestCount("/popup.html", TestEnvironment::homeHost()), 1);
}

// 200 calls from one click open one window; a second click opens one more.
void TestPageWindows::oneClickOpensOnePopup()
{
    QVERIFY(openTestPage());
    TestEnvironment::site().clearRequests();
    QVERIFY(PageDriver::click(view(), "flood"));
    QCOMPARE(queryOf("/pages/flooded"), QByteArray("count=200"));
    QVERIFY(PageDriver::click(view(), "open-popup"));
    TRY_VERIFY_WITH_TIMEOUT(popups().size() >= 2, 20000);
    for (QWebEngineView *popup : popups())
        QVERIFY(PageDriver::waitForLoaded(popup->page()));
    QCOMPARE(popups().size(), 2);
    QStringList queries;
    for (QWebEngineView *popup : popups())
        queries << popup->page()->url().query();
    queries.sort();
    QCOMPARE(queries, (QStringList{QString(), QStringLiteral("n=0")}));
}

void TestPageWindows::clickedPopupsOpen_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("name"); // the window's name the page gave it
    QTest::newRow("the offer's link") << "open-popup" << "popup";
    QTest::newRow("a payment after a round trip") << "after-fetch" << "payment";
}

void TestPageWindows::clickedPopupsOpen()
{
    QFETCH(QString, element);
    QFETCH(QString, name);
    QVERIFY(openTestPage());
    QVERIFY(PageDriver::click(view(), element));
    TRY_VERIFY_WITH_TIMEOUT(popups().size() == 1, 20000);
    QWebEngineView *popup = popups().first();
    QVERIFY(PageDriver::waitForLoaded(popup->page()));
    QCOMPARE(popup->page()->url().path(), QStringLiteral("/popup.html"));
    QCOMPARE(PageDriver::evaluate(popup->page(), "window.name").toString(), name);
    QVERIFY(popup->window()->isVisible());
}

void TestPageWindows::boxesInARowOfferAWayOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("answered");     // what the six boxes returned to the page
    QTest::addColumn<QByteArray>("answeredLater"); // two more, once stopped
    QTest::newRow("alert") << "alert" << "%1 says" << QByteArray("alert=undefined,undefined,undefined,"
                                                                             "undefined,undefined,undefined")
                           << QByteArray("alert=undefined,undefined");
    QTest::newRow("confirm") << "confirm" << "%1 says" << QByteArray("confirm=true,true,true,false,false,false")
                             << QByteArray("confirm=false,false");
    QTest::newRow("prompt") << "prompt" << "%1 says" << QByteArray("prompt=typed,typed,typed,null,null,null")
                            << QByteArray("prompt=null,null");
}

// A page's boxes in a row: from the third on, the box offers to stop them; once chosen, the
// page's boxes return at once, as dismissed, until it has a new document.
void TestPageWindows::boxesInARowOfferAWayOut()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QByteArray, answered);
    QFETCH(QByteArray, answeredLater);
    QVERIFY(openTestPage());
    const QString url = view()->page()->url().host(); // the title names the site

    struct Seen {
        QString title, text, checkBox;
    };
    QList<Seen> seen;
    const auto answer = [&](bool stop) {
        return [&seen, stop](QWidget *widget) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog)
                return;
            QCheckBox *checkBox = dialog->findChild<QCheckBox *>();
            QString text;
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                text = box->text();
            else if (auto *label = dialog->findChild<QLabel *>())
                text = label->text();
            seen.append({dialog->windowTitle(), text, checkBox ? checkBox->text() : QString()});
            if (checkBox && stop)
                checkBox->setChecked(true);
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                box->button(QMessageBox::Ok)->click();
            else
                dialog->accept();
        };
    };
    m_window.answers().then(answer(false));
    m_window.answers().then(answer(false));
    m_window.answers().then(answer(true));
    TestEnvironment::site().clearRequests();
    view()->page()->runJavaScript(QStringLiteral("setTimeout(() => boxes('%1', 6))").arg(kind));
    QCOMPARE(queryOf("/pages/answered"), answered);
    const QString wayOut = QStringLiteral("Prevent this page from creating additional dialogs");
    QCOMPARE(seen.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(seen[i].title, title.arg(url));
        QCOMPARE(seen[i].text, QStringLiteral("box %1").arg(i + 1));
        QCOMPARE(seen[i].checkBox, i == 2 ? wayOut : QString());
    }
    QCOMPARE(m_window.answers().unexpected(), 0);
    QCOMPARE(m_window.answers().pending(), 0);

    // Still stopped for the same document, however much later.
    TestEnvironment::site().clearRequests();
    view()->page()->runJavaScript(QStringLiteral("setTimeout(() => boxes('%1', 2))").arg(kind));
    QCOMPARE(queryOf("/pages/answered"), answeredLater);
    QCOMPARE(seen.size(), 3);
    QCOMPARE(m_window.answers().unexpected(), 0);

    // A new document's boxes show again, the first without the way out: here one it asks while it
    // loads, at the same address, before the engine says the load has ended.
    m_window.answers().then(answer(false));
    TestEnvironment::site().clearRequests();
    QCOMPARE(PageDriver::evaluate(view()->page(), QStringLiteral("sessionStorage.askOnLoad = '%1'").arg(kind)).toString(),
             kind);
    view()->page()->triggerAction(QWebEnginePage::Reload);
    QCOMPARE(queryOf("/pages/answered"), answered.left(answered.indexOf(',')));
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[3].checkBox, QString());
    QCOMPARE(m_window.answers().unexpected(), 0);
}

// The user closes a pop-up whose page waits on its box: the box and the pop-up go, the engine's
// call that waited returns, and the main page goes on.
void TestPageWindows::popupClosedWhileItsBoxIsUp()
{
    QVERIFY(openTestPage());
    QVERIFY(PageDriver::click(view(), "open-popup"));
    TRY_VERIFY_WITH_TIMEOUT(popups().size() == 1, 20000);
    QPointer<QWebEngineView> popup = popups().first();
    QVERIFY(PageDriver::waitForLoaded(popup->page()));
    // The user's answer: the pop-up's window closed while its box is up (this runs in the box's
    // own loop, which holds every wait below it on this thread).
    QPointer<QWidget> box;
    bool blocked = false;
    m_window.answers().then([&](QWidget *widget) {
        box = widget;
        blocked = widget->parentWidget() == popup->window() && !popup->isEnabled();
        popup->window()->close();
    });
    popup->page()->runJavaScript(QStringLiteral("setTimeout(() => alert('wait'))"));
    TRY_VERIFY_WITH_TIMEOUT(popups().isEmpty() && !popup && !box, 20000);
    QVERIFY(blocked);
    QCOMPARE(m_window.answers().boxes().size(), 1);
    QCOMPARE(m_window.answers().boxes().first().text, QStringLiteral("wait"));
    TestEnvironment::site().clearRequests();
    view()->page()->runJavaScript(QStringLiteral("setTimeout(() => boxes('confirm', 1))"));
    m_window.answers().thenPress("OK");
    QCOMPARE(queryOf("/pages/answered"), QByteArray("confirm=true"));
    QCOMPARE(m_window.answers().unexpected(), 0);
}

TOLVAREN_TEST_MAIN(TestPageWindows)

#include "tst_pagewindows.moc"
