// What a page asks of the program beside its document: the clipboard, its own boxes and its file
// chooser, on the real engine, the local site and the real clipboard.
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/downloads/DownloadTarget.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

// Loads one small test page in the program's window and drives it by clicks and scripts, then
// compares what the page, the clipboard and the dialogs show. A test queues its answers in the
// window fixture before it triggers a dialog, and the page reports its own outcome in
// window.result, which the test polls. Since that value starts as 'none' on each load, a wait ends
// only once the page's script has finished its work. The fixture is shared by the tests but set up
// and torn down around each one, and the checks after teardown fail a test that met a question it
// had not queued.
class TestPageBits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clickedCopyNeedsNoQuestion();
    void copyWithoutAClickIsRefused();
    void readingTheClipboardIsAskedAsReading();
    void boxesSpeakTheProgramsLanguage_data();
    void boxesSpeakTheProgramsLanguage();
    void fileChooserStartsInDocuments();

private:
    QWebEngineView *view() const { return m_window.view(); }
    // The page from the home site, or from the local machine (a secure site over plain HTTP).
    bool openPage(bool secure = false);
    // Converted inside the page, so even a value that is not a string comes back as text: a
    // missing property reads "undefined" and an unset handler "null". Callers compare with those
    // words.
    QString pageValue(const char *name) const
    {
        return PageDriver::evaluate(view()->page(), QStringLiteral("String(window.%1)").arg(QLatin1String(name)))
            .toString();
    }

    WindowFixture m_window;
};

void TestPageBits::initTestCase()
{
    Route page;
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    // The upload field has a fixed size so that a click aimed at it by its id has a known area to
    // land on.
    page.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>bits</title></head>"
                "<body><p>Booking</p><input type='file' id='upload' style='width:200px;height:40px'>"
                "<script>window.result = 'none';</script></body></html>";
    TestEnvironment::site().addRoute("/bits/page.html", page);
}

void TestPageBits::init()
{
    m_window.setUp();
}

void TestPageBits::cleanup()
{
    m_window.tearDown();
    // An unqueued question and a queued answer that nothing used both fail the test, so a test
    // must queue exactly as many answers as it expects dialogs.
    QCOMPARE(m_window.answers().unexpected(), 0);
    QCOMPARE(m_window.answers().pending(), 0);
}

bool TestPageBits::openPage(bool secure)
{
    if (!m_window.showAndSettle())
        return false;
    // Browsers offer navigator.clipboard only to secure contexts. The loopback address counts as
    // one even over plain HTTP, while a named host does not, so the clipboard tests ask for the
    // first form.
    const QString site = secure ? QStringLiteral("http://127.0.0.1:%1").arg(TestEnvironment::site().port())
                                : QString::fromLatin1(HomeSiteUrl);
    const QUrl url(site + QStringLiteral("/bits/page.html"));
    m_window->browser()->load(url.toString());
    // The address is awaited first, so that the loaded check concerns this page and not whatever
    // the window showed before.
    return Wait::until([&] { return view()->url() == url; }, 20000) && PageDriver::waitForLoaded(view()->page());
}

// "Copy booking code": the copy is the user's own action, so nothing is asked.
void TestPageBits::clickedCopyNeedsNoQuestion()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(openPage(true));
    // Success and failure both change result, the latter to the error's name, so the wait below
    // ends either way and a refusal shows up in the comparison.
    QVERIFY(PageDriver::clickToRun(view(), "navigator.clipboard.writeText('PNR-4711')"
                                           ".then(() => window.result = 'copied', e => window.result = e.name);"));
    QVERIFY(Wait::until([&] { return pageValue("result") != "none"; }, 10000));
    QCOMPARE(pageValue("result"), QStringLiteral("copied"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("PNR-4711"));
    // A second click copies again, still without a question.
    QVERIFY(PageDriver::clickToRun(view(), "window.result = 'none'; navigator.clipboard.writeText('PNR-4712')"
                                           ".then(() => window.result = 'copied', e => window.result = e.name);"));
    QVERIFY(Wait::until([&] { return pageValue("result") != "none"; }, 10000));
    QCOMPARE(pageValue("result"), QStringLiteral("copied"));
    // The second code differs from the first, so text left over from the earlier copy cannot pass
    // here.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("PNR-4712"));
    QCOMPARE(m_window.answers().seen(), QStringList());
}

// A page's script on its own, with no click, writes nothing.
void TestPageBits::copyWithoutAClickIsRefused()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(openPage(true));
    // A question, were one asked, is refused as unexpected, and cleanup() tells.
    view()->page()->runJavaScript("navigator.clipboard.writeText('PNR-4711')"
                                  ".then(() => window.result = 'copied', e => window.result = e.name);");
    QVERIFY(Wait::until([&] { return pageValue("result") != "none"; }, 10000));
    QCOMPARE(pageValue("result"), QStringLiteral("NotAllowedError"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // Nor the older way, a selection copied by the page.
    const QVariant copied = PageDriver::evaluate(view()->page(),
        "getSelection().selectAllChildren(document.querySelector('p')); document.execCommand('copy')");
    // execCommand reports a refused copy by returning false, and as the last expression of the
    // script that is the value evaluated.
    QCOMPARE(copied, QVariant(false));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// Reading is the user's to allow, and the question says it is reading.
void TestPageBits::readingTheClipboardIsAskedAsReading()
{
    // Were the read let through, result would become 'read secret' and not an error name.
    QGuiApplication::clipboard()->setText(QStringLiteral("secret"));
    QVERIFY(openPage(true));
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Queued before the click, so the answer is ready when the box opens. It is left out for older
    // engines, where no box would use it up and cleanup() would find it pending.
    m_window.answers().thenCancel();
#endif
    QVERIFY(PageDriver::clickToRun(view(), "navigator.clipboard.readText()"
                                           ".then(t => window.result = 'read ' + t, e => window.result = e.name);"));
    QVERIFY(Wait::until([&] { return pageValue("result") != "none"; }, 20000));
    QCOMPARE(pageValue("result"), QStringLiteral("NotAllowedError"));
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QCOMPARE(m_window.answers().boxes().size(), 1);
    const QString site = QStringLiteral("127.0.0.1:%1").arg(TestEnvironment::site().port());
    QCOMPARE(m_window.answers().boxes().first().text,
             QStringLiteral("سایت \u2068%1\u2069 می‌خواهد کلیپ‌بورد شما را بخواند. اجازه می‌دهید؟\n"
                            "%1 wants to read your clipboard. Allow it?").arg(site));
#else
    // 6.4 has no question for it: the engine refuses every read.
    QCOMPARE(m_window.answers().seen(), QStringList());
#endif
}

void TestPageBits::boxesSpeakTheProgramsLanguage_data()
{
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    const QString host = QStringLiteral("www.tolvaren.example");
    const QString says = host + QStringLiteral(" says");
    // The leading right-to-left mark gives the title its direction, as the host itself is isolated
    // and does not count towards it.
    const QString saysFa = QStringLiteral("\u200F\u2068%1\u2069 می‌گوید").arg(host);
    const QString leave = QStringLiteral("Leave this page? Changes you made may not be saved.");
    const QString leaveFa = QStringLiteral("از این صفحه می‌روید؟ تغییراتی که داده‌اید شاید ذخیره نشوند.");
    struct Kind {
        const char *name, *script;
    };
    const Kind kinds[] = {{"alert", "alert('Seat held')"},
                          {"confirm", "confirm('Seat held')"},
                          {"prompt", "prompt('Seat held', 'A1')"},
                          {"leave", "location.href = '/bits/page.html?next'"}};
    // Each kind gives two rows, eight in all. The page's own message, 'Seat held', is expected
    // unchanged in both languages; only the title, the direction and the leave question follow the
    // program's language.
    for (const Kind &kind : kinds) {
        const bool leaving = qstrcmp(kind.name, "leave") == 0;
        QTest::addRow("%s, C", kind.name) << QByteArray("C.UTF-8") << QString::fromLatin1(kind.script) << says
                                          << (leaving ? leave : QStringLiteral("Seat held")) << Qt::LeftToRight;
        QTest::addRow("%s, fa_IR", kind.name) << QByteArray("fa_IR.UTF-8") << QString::fromLatin1(kind.script)
                                              << saysFa << (leaving ? leaveFa : QStringLiteral("Seat held"))
                                              << Qt::RightToLeft;
    }
}

// alert, confirm, prompt and the leave-this-page question: titled with the page's host in the
// program's words and laid out in its direction.
void TestPageBits::boxesSpeakTheProgramsLanguage()
{
    QFETCH(QByteArray, lang);
    QFETCH(QString, script);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(Qt::LayoutDirection, direction);
    const TestEnvironment::InLanguage inLanguage(lang);
    // init() has already built a window in the earlier language, so it is replaced by one made
    // under the language set above.
    m_window.deleteWindow();
    m_window.setUp();
    QVERIFY(openPage());
    if (script.startsWith("location")) { // the question is only for a page the user has used
        QVERIFY(PageDriver::clickToRun(view(), "window.onbeforeunload = e => { e.preventDefault(); return 'x'; };"));
        // The handler reads as "null" until the click's script has set it; navigating sooner would
        // raise no question.
        QVERIFY(Wait::until([&] { return pageValue("onbeforeunload") != "null"; }, 10000));
    }
    QString seenTitle, seenText;
    Qt::LayoutDirection seenDirection = Qt::LeftToRight;
    m_window.answers().then([&](QWidget *widget) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog)
            return;
        seenTitle = dialog->windowTitle();
        seenDirection = dialog->layoutDirection();
        // Not every kind need be a message box: for another dialog, the text is taken from the
        // first label found in it.
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            seenText = box->text();
        else if (auto *label = dialog->findChild<QLabel *>())
            seenText = label->text();
        // Rejecting the leave question keeps the page, and with it the 'answered' read below; a
        // freshly loaded page would say 'none'.
        dialog->reject();
    });
    // The timer lets this call return before the box opens, since alert, confirm and prompt hold
    // up the script that calls them until they are answered.
    view()->page()->runJavaScript(QStringLiteral("setTimeout(() => { %1; window.result = 'answered'; })").arg(script));
    QVERIFY(Wait::until([&] { return m_window.answers().pending() == 0; }, 20000));
    QVERIFY(Wait::until([&] { return pageValue("result") == "answered"; }, 20000));
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenText, text);
    QCOMPARE(seenDirection, direction);
}

// An upload starts in Documents, not wherever the program was started.
void TestPageBits::fileChooserStartsInDocuments()
{
    QVERIFY(openPage());
    QString folder;
    m_window.answers().then([&](QWidget *widget) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
            folder = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    // Browsers open a file chooser only on a user's action, hence a click on the field and not a
    // script.
    QVERIFY(PageDriver::click(view(), "upload"));
    QVERIFY(Wait::until([&] { return m_window.answers().pending() == 0; }, 20000));
    // An empty path would make QDir mean the working folder, and the comparison below would then
    // be against the wrong place.
    QVERIFY(!DownloadTarget::documentsFolder().isEmpty());
    QCOMPARE(folder, QDir(DownloadTarget::documentsFolder()).absolutePath());
    // If Documents were also the working folder, the match above could not tell a deliberate start
    // there from a mere default.
    QVERIFY(QDir(folder) != QDir::current());
}

TOLVAREN_TEST_MAIN(TestPageBits)
#include "tst_pagebits.moc"
