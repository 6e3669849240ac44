// The keys every browser has, pressed in the page as a user presses them: history, reload, print,
// zoom and the find bar, on the real engine and the local site; a page that handles a key itself
// keeps it.
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

QString homeUrl(const QByteArray &path)
{
    return QString::fromLatin1(HomeSiteUrl) + QString::fromLatin1(path);
}

// The requests the site has seen for path, in order.
QList<RecordedRequest> requestsFor(const QByteArray &path)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : TestEnvironment::site().requests())
        if (request.path == path)
            found << request;
    return found;
}

} // namespace

class TestKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keyActsOnThePage_data();
    void keyActsOnThePage();
    void keyInAPopupActsOnThePopup();
    void keyOnTheWindowsControlsActsOnTheMainPage();
    void modifierLetGoFirstStillActs();
    void pageKeepsTheKeysItHandles_data();
    void pageKeepsTheKeysItHandles();
    void findBarCountsAndKeepsTheSelection();
    void findBarSpeaksPersian();

private:
    QWebEngineView *view() const { return m_window.view(); }
    // The main page at path, loaded and focused as a user's click leaves it: its view's focus proxy.
    QWidget *focusedPage(const QByteArray &path);
    bool load(const QByteArray &path);
    // Sends A through the page and waits for the page to hand it back: the engine hands keys back
    // in order, so every key sent before it is back too; then what they queued has run.
    bool keysBackFrom(QWidget *page);
    QLineEdit *findField() const { return m_window->findChild<QLineEdit *>("FindField"); }
    QLabel *findCount() const { return m_window->findChild<QLabel *>("FindCount"); }
    QWidget *findBar() const { return m_window->findChild<QWidget *>("FindBar"); }

    WindowFixture m_window;
    QList<QPair<QEvent::Type, int>> m_keysBack; // what pages handed back to the window
};

void TestKeys::initTestCase()
{
    SiteServer &site = TestEnvironment::site();
    Route page;
    page.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>first</title></head>"
                "<body><p>first</p></body></html>";
    site.addRoute("/keys/first.html", page);
    page.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>second</title></head>"
                "<body><p>second</p></body></html>";
    site.addRoute("/keys/second.html", page);
    // Three matches, told apart by their case.
    page.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>find</title></head>"
                "<body><p>Flights to Kish.</p><p>Hotels in kish.</p><p>Tours of KISH island.</p></body></html>";
    site.addRoute("/keys/find.html", page);
    // A page with keys of its own: Ctrl+F and F5 are its, the rest it only records.
    page.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>own keys</title></head>"
                "<body><p>Kish</p><script>"
                "window.kept = []; window.seen = [];"
                "addEventListener('keydown', e => {"
                "  window.seen.push(e.key);"
                "  if ((e.ctrlKey && e.key == 'f') || e.key == 'F5') { e.preventDefault(); window.kept.push(e.key); }"
                "});"
                "</script></body></html>";
    site.addRoute("/keys/own.html", page);
}

void TestKeys::init()
{
    m_keysBack.clear();
    m_window.setUp();
    TWebBrowserProbe::watchKeyEvents(*m_window->browser(), this, [this](int, const QKeyEvent &key) {
        m_keysBack.append({key.type(), key.key()});
    });
}

void TestKeys::cleanup()
{
    m_window.tearDown();
    QCOMPARE(m_window.answers().unexpected(), 0);
    QCOMPARE(m_window.answers().pending(), 0);
}

bool TestKeys::load(const QByteArray &path)
{
    const QString url = homeUrl(path);
    m_window->browser()->load(url);
    return Wait::until([&] {
        return view()->url() == QUrl(url) && !view()->page()->isLoading()
            && PageDriver::evaluate(view()->page(), "document.readyState").toString() == "complete";
    }, 20000);
}

QWidget *TestKeys::focusedPage(const QByteArray &path)
{
    if (!m_window.showAndSettle() || !load(path))
        return nullptr;
    QWidget *page = view()->focusProxy();
    if (!page)
        return nullptr;
    page->activateWindow();
    page->setFocus();
    // The document has the keys once its renderer has been told of the focus.
    if (!Wait::until([&] { return PageDriver::evaluate(view()->page(), "document.hasFocus()").toBool(); }, 10000))
        return nullptr;
    return page;
}

bool TestKeys::keysBackFrom(QWidget *page)
{
    const qsizetype before = m_keysBack.size();
    QTest::keyClick(page, Qt::Key_A);
    return Wait::until([&] {
        return m_keysBack.size() > before && m_keysBack.last() == qMakePair(QEvent::KeyRelease, int(Qt::Key_A));
    }, 10000) && Wait::throughQueue();
}

void TestKeys::keyActsOnThePage_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<double>("zoom"); // for the zoom rows: the factor after

    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << "back" << 0.0;
    QTest::newRow("Alt+Right") << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::AltModifier) << "forward" << 0.0;
    QTest::newRow("mouse back") << int(Qt::BackButton) << Qt::KeyboardModifiers() << "back" << 0.0;
    QTest::newRow("mouse forward") << int(Qt::ForwardButton) << Qt::KeyboardModifiers() << "forward" << 0.0;
    QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers() << "reload" << 0.0;
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ControlModifier) << "reload" << 0.0;
    QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers(Qt::ControlModifier) << "bypass" << 0.0;
    QTest::newRow("Ctrl+Shift+R") << int(Qt::Key_R) << (Qt::ControlModifier | Qt::ShiftModifier) << "bypass" << 0.0;
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << Qt::KeyboardModifiers(Qt::ControlModifier) << "print" << 0.0;
    QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << (Qt::ControlModifier | Qt::ShiftModifier) << "zoom" << 1.1;
    QTest::newRow("Ctrl+= (+ unshifted)") << int(Qt::Key_Equal) << Qt::KeyboardModifiers(Qt::ControlModifier) << "zoom"
                                          << 1.1;
    QTest::newRow("Ctrl++ on the keypad") << int(Qt::Key_Plus) << (Qt::ControlModifier | Qt::KeypadModifier) << "zoom"
                                          << 1.1;
    QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::ControlModifier) << "zoom" << 0.9;
    QTest::newRow("Ctrl+0") << int(Qt::Key_0) << Qt::KeyboardModifiers(Qt::ControlModifier) << "reset zoom" << 1.0;
}

void TestKeys::keyActsOnThePage()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, effect);
    QFETCH(double, zoom);
    QWidget *page = focusedPage("/keys/first.html");
    QVERIFY(page);
    QWebEngineHistory *history = view()->history();
    if (effect == "back" || effect == "forward") {
        QVERIFY(load("/keys/second.html"));
        if (effect == "forward") {
            m_window->browser()->back();
            QVERIFY(Wait::until([&] { return view()->url() == QUrl(homeUrl("/keys/first.html")); }, 20000));
            QVERIFY(PageDriver::waitForLoaded(view()->page()));
        }
        page = view()->focusProxy();
        page->setFocus();
    }
    if (effect == "reset zoom") {
        m_window->browser()->zoomIn();
        m_window->browser()->zoomIn();
        QCOMPARE(view()->zoomFactor(), 1.25);
    }
    const int currentBefore = history->currentItemIndex();
    TestEnvironment::site().clearRequests();

    if (key == Qt::BackButton || key == Qt::ForwardButton)
        QTest::mouseClick(page, Qt::MouseButton(key), {}, QPoint(100, 100));
    else
        QTest::keyClick(page, Qt::Key(key), modifiers);

    // The home page, then the two of the test.
    if (effect == "back" || effect == "forward") {
        const bool back = effect == "back";
        const QUrl expected(homeUrl(back ? "/keys/first.html" : "/keys/second.html"));
        QVERIFY(Wait::until([&] { return view()->url() == expected && !view()->page()->isLoading(); }, 20000));
        QCOMPARE(history->currentItemIndex(), currentBefore + (back ? -1 : 1));
        QCOMPARE(history->count(), 3);
    } else if (effect == "reload" || effect == "bypass") {
        QVERIFY(TestEnvironment::waitForRequest("/keys/first.html", TestEnvironment::homeHost()));
        const RecordedRequest request = requestsFor("/keys/first.html").first();
        // A reload revalidates what is cached; a reload past the cache asks anew whatever is kept.
        if (effect == "bypass") {
            QCOMPARE(request.header("Cache-Control"), QByteArray("no-cache"));
            QCOMPARE(request.header("Pragma"), QByteArray("no-cache"));
        } else {
            QCOMPARE(request.header("Cache-Control"), QByteArray("max-age=0"));
            QCOMPARE(request.header("Pragma"), QByteArray());
        }
        QVERIFY(PageDriver::waitForLoaded(view()->page()));
        QCOMPARE(history->count(), 2);
    } else if (effect == "print") {
        m_window.answers().thenCancel();
        QVERIFY(Wait::until([&] { return m_window.answers().pending() == 0; }, 20000));
        QCOMPARE(m_window.answers().seen(), QStringList{"QPrintDialog"});
    } else {
        TRY_COMPARE(view()->zoomFactor(), zoom);
    }
    // Once only: the page's key handed back, and what it queued, are over.
    QVERIFY(keysBackFrom(page));
    if (effect == "reload" || effect == "bypass")
        QCOMPARE(requestsFor("/keys/first.html").size(), 1);
    if (effect == "back" || effect == "forward")
        QCOMPARE(history->currentItemIndex(), currentBefore + (effect == "back" ? -1 : 1));
    if (effect.contains("zoom"))
        QCOMPARE(view()->zoomFactor(), zoom);
}

void TestKeys::keyInAPopupActsOnThePopup()
{
    QVERIFY(focusedPage("/keys/first.html"));
    QWebEngineView *popup = m_window.openPopup("/keys/second.html");
    QVERIFY(popup);
    QWidget *page = popup->focusProxy();
    QVERIFY(page);
    page->activateWindow();
    page->setFocus();
    TestEnvironment::site().clearRequests();
    QTest::keyClick(page, Qt::Key_F5);
    QVERIFY(TestEnvironment::waitForRequest("/keys/second.html", TestEnvironment::homeHost()));
    QTest::keyClick(page, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    TRY_COMPARE(popup->zoomFactor(), 1.1);
    QVERIFY(keysBackFrom(page));
    // The main page is left as it was.
    QCOMPARE(requestsFor("/keys/first.html").size(), 0);
    QCOMPARE(view()->zoomFactor(), 1.0);
}

void TestKeys::keyOnTheWindowsControlsActsOnTheMainPage()
{
    QVERIFY(focusedPage("/keys/first.html"));
    auto *button = m_window->findChild<QPushButton *>("QuestionsBtn");
    QVERIFY(button && button->isEnabled());
    button->setFocus();
    TestEnvironment::site().clearRequests();
    QTest::keyClick(button, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(TestEnvironment::waitForRequest("/keys/first.html", TestEnvironment::homeHost()));
    QTest::keyClick(button, Qt::Key_Minus, Qt::ControlModifier);
    TRY_COMPARE(view()->zoomFactor(), 0.9);
    // The button took neither key for a click of its own.
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    QCOMPARE(view()->url(), QUrl(homeUrl("/keys/first.html")));
}

// Ctrl let go before R: the release of R, with no Ctrl left on it, still ends that press.
void TestKeys::modifierLetGoFirstStillActs()
{
    QWidget *page = focusedPage("/keys/first.html");
    QVERIFY(page);
    TestEnvironment::site().clearRequests();
    QTest::keyPress(page, Qt::Key_Control);
    QTest::keyPress(page, Qt::Key_R, Qt::ControlModifier);
    QTest::keyRelease(page, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(page, Qt::Key_R);
    QVERIFY(TestEnvironment::waitForRequest("/keys/first.html", TestEnvironment::homeHost()));
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    QVERIFY(keysBackFrom(page));
    QCOMPARE(requestsFor("/keys/first.html").size(), 1);
}

void TestKeys::pageKeepsTheKeysItHandles_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("pageKey"); // as the page's handler names it
    QTest::addColumn<QString>("seen");    // every key down the page saw, the proof's A last
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ControlModifier) << "f" << "Control,f,a";
    QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers() << "F5" << "F5,a";
}

void TestKeys::pageKeepsTheKeysItHandles()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, pageKey);
    QFETCH(QString, seen);
    QWidget *page = focusedPage("/keys/own.html");
    QVERIFY(page);
    int loads = 0;
    connect(view()->page(), &QWebEnginePage::loadStarted, this, [&] { ++loads; });
    TestEnvironment::site().clearRequests();
    QTest::keyClick(page, Qt::Key(key), modifiers);
    // The page's handler had it, then the key after it came back: the engine is past both.
    QVERIFY(keysBackFrom(page));
    QCOMPARE(PageDriver::evaluate(view()->page(), "window.seen.join(',') + ' kept ' + window.kept.join(',')")
                 .toString(),
             seen + " kept " + pageKey);
    QVERIFY(findBar() && !findBar()->isVisible());
    QCOMPARE(loads, 0);
    QCOMPARE(requestsFor("/keys/own.html").size(), 0);
    QCOMPARE(page, QApplication::focusWidget());
}

void TestKeys::findBarCountsAndKeepsTheSelection()
{
    QWidget *page = focusedPage("/keys/find.html");
    QVERIFY(page);
    QVERIFY(findBar() && !findBar()->isVisible());
    QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Wait::until([&] { return findBar()->isVisible() && findField()->hasFocus(); }, 10000));
    QTest::keyClicks(findField(), "kish");
    QVERIFY(Wait::until([&] { return findCount()->text() == "1 of 3"; }, 10000));
    QTest::keyClick(findField(), Qt::Key_Return);
    QVERIFY(Wait::until([&] { return findCount()->text() == "2 of 3"; }, 10000));
    QTest::keyClick(findField(), Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(Wait::until([&] { return findCount()->text() == "1 of 3"; }, 10000));
    QTest::keyClick(findField(), Qt::Key_Escape);
    QVERIFY(!findBar()->isVisible());
    // The page keeps the match found, the first one, as its selection; the keys are the page's again.
    QVERIFY(Wait::until([&] {
        return PageDriver::evaluate(view()->page(), "window.getSelection().toString()").toString() == "Kish";
    }, 10000));
    QCOMPARE(QApplication::focusWidget(), page);
    // Opened again, the bar offers its text to be typed over.
    QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Wait::until([&] { return findBar()->isVisible() && findField()->hasFocus(); }, 10000));
    QCOMPARE(findField()->selectedText(), QStringLiteral("kish"));
}

void TestKeys::findBarSpeaksPersian()
{
    const TestEnvironment::InLanguage inLanguage("fa_IR.UTF-8");
    m_window.deleteWindow();
    m_window.setUp();
    QWidget *page = focusedPage("/keys/find.html");
    QVERIFY(page && findBar());
    QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Wait::until([&] { return findBar()->isVisible() && findField()->hasFocus(); }, 10000));
    QCOMPARE(findField()->placeholderText(), QStringLiteral("یافتن در صفحه"));
    QTest::keyClicks(findField(), "kish");
    QVERIFY(Wait::until([&] { return findCount()->text() == QStringLiteral("۱ از ۳"); }, 10000));
    QTest::keyClick(findField(), Qt::Key_Return);
    QVERIFY(Wait::until([&] { return findCount()->text() == QStringLiteral("۲ از ۳"); }, 10000));
    QCOMPARE(findBar()->layoutDirection(), Qt::RightToLeft);
    // On the right of the page's area, as Persian text starts there.
    const QRect area = m_window->findChild<QWidget *>("BrowserHost")->geometry();
    QVERIFY(findBar()->geometry().right() > area.center().x());
    // For a person to look at: the display as it is (the view's own grab may show an older frame).
    if (const QString folder = qEnvironmentVariable("TOLVAREN_KEYS_SCREENSHOT"); !folder.isEmpty())
        QCOMPARE(QProcess::execute("import", {"-window", "root", folder + "/findbar-fa.png"}), 0);
}

TOLVAREN_TEST_MAIN(TestKeys)
#include "tst_keys.moc"
