// The page context menu with the real engine and the local site: the window's items after the
// engine's own in every context, and what each command does (clipboard, files, dialogs, scripts).
#include "FullFileSystem.h"
#include "ModalAnswers.h"
#include "PageDriver.h"
#include "ScratchMount.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/process/TEngine.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/widgets/ErrorDisplay.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Every fixture page paints its body in this colour, and the tests read it back from grabbed
// pixels to tell that a page is on screen. The points sampled must therefore lie clear of text,
// images and frames. The expected HTML in copyToClipboard_data() spells the same value out, so the
// two change together.
const QByteArray kPageColour = "#2080c0";

// An item of the engine's own in a page's context menu: one of the page's actions.
bool enginesOwn(QAction *action, QWebEngineView *view)
{
    for (int a = 0; a < QWebEnginePage::WebActionCount; ++a)
        if (action == view->pageAction(QWebEnginePage::WebAction(a)))
            return true;
    return false;
}

// The window's items of a page's context menu as they show: those after the engine's own, a
// caption each, empty for a separator (separators in a row show as one).
QStringList windowItemsOf(QMenu *menu, QWebEngineView *view)
{
    const QList<QAction *> actions = menu->actions();
    QStringList items;
    for (auto at = actions.crbegin(); at != actions.crend() && !enginesOwn(*at, view); ++at) {
        const bool separator = (*at)->isSeparator();
        if (separator && menu->separatorsCollapsible() && !items.isEmpty() && items.first().isEmpty())
            continue;
        items.prepend(separator ? QString() : (*at)->text());
    }
    return items;
}

} // namespace

class TestContextMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowItemsAfterTheEnginesOwn_data();
    void windowItemsAfterTheEnginesOwn();
    void dialogsOpenOnceTheMenuHasClosed_data();
    void dialogsOpenOnceTheMenuHasClosed();
    void modifyDocumentInTheMenusBrowser_data();
    void modifyDocumentInTheMenusBrowser();
    void printUsingJavascript();
    void copyToClipboard_data();
    void copyToClipboard();
    void closedBrowserLeavesClipboard();
    void frameDataToClipboard_data();
    void frameDataToClipboard();
    void frameDataAfterTheUsersCopyIsDropped();
    void lastServerResponse_data();
    void lastServerResponse();
    void snapshot_data();
    void snapshot();
    void snapshotThatCannotBeWritten_data() { fileSystemsThatRefuse(); }
    void snapshotThatCannotBeWritten();
    void savePreferences_data();
    void savePreferences();
    void preferencesThatCannotBeWritten_data() { fileSystemsThatRefuse(); }
    void preferencesThatCannotBeWritten();
    void cancelledPreferencesDialogDoesNothing();

private:
    void loadPage(const QByteArray &path);
    QWebEngineView *view() const { return m_window.view(); }
    QWebEngineView *openPopup(const QByteArray &path);
    bool choose(QWebEngineView *target, const QPoint &at, const QString &caption)
    {
        return PageDriver::chooseFromMenu(target, at, caption);
    }
    QPoint centreOf(QWebEngineView *target, const QString &id) { return PageDriver::centreOf(target, id); }
    // The next save dialog: name typed in the test's folder, or cancelled when empty.
    void answerSave(const QString &name);
    // Every m_saveDialog shown: default suffix, filter.
    QList<QPair<QString, QString>> saveDialogs() const;
    int printDialogs() const { return int(m_window.answers().seen().count(QStringLiteral("QPrintDialog"))); }
    // Every message box shown, in order.
    QList<SeenBox> boxes() const { return m_window.answers().boxes(); }
    // A plain file in the test's folder: nothing can be written below it.
    bool makeBlocker();
    // The rows of a write that finds no room or a read-only disk.
    static void fileSystemsThatRefuse();
    // Chooses caption on the page with name typed into the save dialog, in the folder "disk" on the
    // row's file system (filled by name itself or by another file), and checks that the one box
    // shown is the box expected and that the disk holds what it held before.
    void chooseOnFileSystemThatRefuses(const char *caption, const QString &name, QMessageBox::Icon icon,
                                       const QString &text, int timeoutMs);
    QString url(const QByteArray &path) const { return QString::fromLatin1(HomeSiteUrl) + path; }

    WindowFixture m_window;
    // Replaced in init(), which also removes the folder of the test before, so each listing of it
    // starts from empty.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestContextMenu::initTestCase()
{
    SiteServer &site = TestEnvironment::site();
    // Wraps a body fragment in the shared head, so a test page differs from the others only in its
    // body, its path and, for the missing page, its status.
    auto page = [&](const QByteArray &path, const QByteArray &body, int status = 200) {
        Route route;
        route.host = TestEnvironment::homeHost();
        route.status = status;
        route.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        // An icon of its own: the engine asks for no /favicon.ico after the page.
        route.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\">"
                     "<title>fixture</title><style>body{margin:0;background:" + kPageColour + "}"
                     ".at{position:absolute;left:20px;margin:0}</style></head><body>" + body + "</body></html>";
        site.addRoute(path, route);
    };
    // The elements sit at fixed offsets near the left edge. That leaves (300, 200) and (400, 300)
    // on bare background, where a click hits the page itself. The picture is a data: address and
    // needs no request of its own.
    page("/cm/menu",
         "<a class='at' id='link' style='top:20px' href='/cm/target'>a link</a>"
         "<img class='at' id='image' style='top:60px' width='80' height='60' src=\"data:image/svg+xml,"
         "<svg xmlns='http://www.w3.org/2000/svg' width='80' height='60'><rect width='80' height='60' "
         "fill='red'/></svg>\">"
         "<p class='at' id='words' style='top:150px'>some words to select</p>"
         "<input class='at' id='field' style='top:200px' value='typed'>");
    // The second paragraph is Persian text written as UTF-8 bytes, so a copy that loses the
    // encoding on its way to the clipboard shows up. copyToClipboard_data() holds the same bytes.
    page("/cm/text",
         "<h1>Tolvaren</h1><p>First line</p><p>\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xd8\xaf\xd9\x86\xdb\x8c\xd8\xa7</p>");
    // Together with the child page this gives five frames: the main one, "first" with its "inner",
    // and an unnamed one with another "inner". The patterns in frameDataToClipboard_data() rest on
    // that count and order.
    page("/cm/frames",
         "<iframe name='first' src='/cm/child'></iframe><iframe src='/cm/child'></iframe>");
    page("/cm/child", "<iframe name='inner' src='/cm/leaf'></iframe>");
    page("/cm/leaf", "<p>leaf</p>");
    // Two fields, but a form post sends them as one body, which is why the POST row expects a
    // single post data element.
    page("/cm/form",
         "<form id='form' method='post' action='/cm/posted'><input name='a' value='1'>"
         "<input name='b' value='two'></form>");
    page("/cm/posted", "<p>posted</p>");
    // The 404 answer has a body of its own, so loadPage() finds a painted page here as it does for
    // the others.
    page("/cm/missing", "<p>not here</p>", 404);
}

void TestContextMenu::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_window.setUp();
}

void TestContextMenu::cleanup()
{
    m_window.tearDown();
}

void TestContextMenu::loadPage(const QByteArray &path)
{
    QVERIFY(m_window.showAndWaitForHome());
    m_window->browser()->load(url(path));
    // The address has to change first, as until then the view still stands on the home page. Only
    // scheme and host are removed: a query stays in the comparison, so "/cm/text?a=..." must match
    // in full.
    TRY_COMPARE_WITH_TIMEOUT(view()->page()->url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toLatin1(), path,
                             20000);
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    // Shown: until the engine has drawn the new page it keeps the one before, and drops the input.
    TRY_COMPARE_WITH_TIMEOUT(view()->grab().toImage().pixelColor(600, 400), QColor(QString::fromLatin1(kPageColour)),
                             20000);
}

QWebEngineView *TestContextMenu::openPopup(const QByteArray &path)
{
    QWebEngineView *popup = m_window.openPopup(QString::fromLatin1(path));
    if (!popup || !Wait::windowExposed(popup))
        return nullptr;
    // Shown, as in loadPage(): the engine drops input for a page it has not drawn yet.
    if (!Wait::until([&] { return popup->grab().toImage().pixelColor(400, 300) == QColor(QString::fromLatin1(kPageColour)); },
                     20000))
        return nullptr;
    popup->activateWindow();
    return popup;
}

bool TestContextMenu::makeBlocker()
{
    // The file is flushed and closed when this local goes out of scope, before any dialog is
    // answered. False means that it could not be opened or written.
    QFile blocker(m_dir->filePath("blocker"));
    return blocker.open(QIODevice::WriteOnly) && blocker.write("not a folder") > 0;
}

void TestContextMenu::answerSave(const QString &name)
{
    // The name is passed on as typed: "shot" gets no extension here, so the "shot.bmp" found later
    // shows the dialog's default suffix at work. A name such as "blocker/shot.bmp" is joined to
    // the folder like any other.
    if (name.isEmpty())
        m_window.answers().thenCancel();
    else
        m_window.answers().thenChooseFile(QDir(m_dir->path()).filePath(name));
}

QList<QPair<QString, QString>> TestContextMenu::saveDialogs() const
{
    // Only file dialogs with the object name "SaveDialog" are taken, in the order shown. The
    // result also grows while a test runs, which is what lets the tests poll its size.
    QList<QPair<QString, QString>> shown;
    for (const SeenFileDialog &dialog : m_window.answers().fileDialogs())
        if (dialog.name == "SaveDialog")
            shown << qMakePair(dialog.defaultSuffix, dialog.selectedFilter);
    return shown;
}

void TestContextMenu::windowItemsAfterTheEnginesOwn_data()
{
    // The element is the id in /cm/menu to click on. The rows cover each kind of target in the
    // main view, then the pop-up, then the changed last caption in both.
    QTest::addColumn<QString>("element"); // empty: the page itself
    QTest::addColumn<bool>("inPopup");
    QTest::addColumn<bool>("devToolsShown");
    QTest::newRow("page") << QString() << false << false;
    QTest::newRow("link") << "link" << false << false;
    QTest::newRow("image") << "image" << false << false;
    QTest::newRow("selection") << "words" << false << false;
    QTest::newRow("editable field") << "field" << false << false;
    QTest::newRow("pop-up") << QString() << true << false;
    QTest::newRow("pop-up link") << "link" << true << false;
    QTest::newRow("developer tools shown") << QString() << false << true;
    QTest::newRow("developer tools shown, pop-up") << "words" << true << true;
}

void TestContextMenu::windowItemsAfterTheEnginesOwn()
{
    QFETCH(QString, element);
    QFETCH(bool, inPopup);
    QFETCH(bool, devToolsShown);
    loadPage("/cm/menu");
    QWebEngineView *target = inPopup ? openPopup("/cm/menu") : view();
    QVERIFY(target);
    if (devToolsShown)
        m_window->findChild<QWidget *>("DevTools")->show();
    if (element == "words")
        PageDriver::evaluate(target->page(), "getSelection().selectAllChildren(document.getElementById('words'))");
    const QPoint at = element.isEmpty() ? QPoint(400, 300) : centreOf(target, element);
    QVERIFY(!at.isNull());

    QList<TContextMenuParams> raised;
    TWebBrowserProbe::watchContextMenus(*m_window->browser(), this,
                                      [&](int, const TContextMenuParams &params) { raised << params; });
    QMenu *menu = PageDriver::rightClick(target, at);
    QVERIFY(menu);
    QCOMPARE(raised.size(), 1);
    const TContextMenuParams params = raised.first();
    QCOMPARE(params.point(), at);

    const QList<QAction *> actions = menu->actions();
    // "Show DevTools" opens them at the element: the engine's own "Inspect" is not offered beside it.
    QVERIFY(!actions.contains(target->pageAction(QWebEnginePage::InspectElement)));
    QVERIFY(std::none_of(actions.begin(), actions.end(), [](QAction *action) { return action->text() == "Inspect"; }));
    // The window's items follow every one of the engine's, set apart by a separator.
    const QStringList items = windowItemsOf(menu, target);
    QVERIFY(items.size() > 1);
    QVERIFY(items.first().isEmpty());
    QVERIFY(!items.last().isEmpty());
    const int engineItems = int(actions.size() - items.size());
    QVERIFY(engineItems > 0);
    for (int i = 0; i < engineItems; ++i)
        QVERIFY2(actions[i]->isSeparator() || enginesOwn(actions[i], target), qPrintable(actions[i]->text()));
    // Each one the user can choose, under a caption of its own; the developer tools' item says
    // what choosing it does now.
    QSet<QString> captions;
    for (int i = engineItems; i < actions.size(); ++i) {
        QAction *action = actions[i];
        if (action->isSeparator())
            continue;
        QVERIFY2(!action->text().isEmpty() && action->isEnabled() && action->isVisible(), qPrintable(items.join('|')));
        QVERIFY2(!captions.contains(action->text()), qPrintable(action->text()));
        captions.insert(action->text());
    }
    QVERIFY(captions.contains(devToolsShown ? "Hide DevTools" : "Show DevTools"));
    QVERIFY(!captions.contains(devToolsShown ? "Show DevTools" : "Hide DevTools"));
    QTest::keyClick(menu, Qt::Key_Escape);
    TRY_VERIFY(!QApplication::activePopupWidget());
    // The same items wherever the menu opens: as on the main page itself.
    if (!element.isEmpty() || inPopup) {
        QMenu *pageMenu = PageDriver::rightClick(view(), QPoint(400, 300));
        QVERIFY(pageMenu);
        QCOMPARE(windowItemsOf(pageMenu, view()), items);
        QTest::keyClick(pageMenu, Qt::Key_Escape);
        TRY_VERIFY(!QApplication::activePopupWidget());
    }
}

void TestContextMenu::dialogsOpenOnceTheMenuHasClosed_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("dialog"); // the class of the one modal widget it opens
    QTest::newRow("Take snapshot") << "Take snapshot..." << "QFileDialog";
    QTest::newRow("Save preferences") << "Save preferences as..." << "QFileDialog";
    QTest::newRow("Show last server response") << "Show last server response" << "QMessageBox";
}

// A command opens its dialog after the menu has gone, once per choice.
void TestContextMenu::dialogsOpenOnceTheMenuHasClosed()
{
    QFETCH(QString, caption);
    QFETCH(QString, dialog);
    loadPage("/cm/menu");
    // Starts as true so that the check below passes only if the answer ran and found no menu open.
    bool menuOpen = true;
    m_window.answers().then([&](QWidget *widget) {
        menuOpen = QApplication::activePopupWidget() != nullptr;
        // Both QFileDialog and QMessageBox derive from QDialog, so one reject() ends either of
        // them without a file being chosen.
        qobject_cast<QDialog *>(widget)->reject();
    });
    QVERIFY(choose(view(), QPoint(300, 200), caption));
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().seen().size(), 1, 10000);
    QCOMPARE(m_window.answers().seen().first(), dialog);
    QVERIFY(!menuOpen);
    // A second dialog would have come before a script's answer, which comes after it.
    QCOMPARE(PageDriver::evaluate(view()->page(), "1").toInt(), 1);
    QVERIFY(Wait::throughQueue());
    QCOMPARE(m_window.answers().seen().size(), 1);
    QCOMPARE(m_window.answers().unexpected(), 0);
}

void TestContextMenu::modifyDocumentInTheMenusBrowser_data()
{
    QTest::addColumn<bool>("inPopup");
    QTest::newRow("main browser") << false;
    QTest::newRow("pop-up") << true;
}

void TestContextMenu::modifyDocumentInTheMenusBrowser()
{
    QFETCH(bool, inPopup);
    loadPage("/cm/menu");
    QWebEngineView *target = inPopup ? openPopup("/cm/menu") : view();
    QVERIFY(target);
    // Counts the style elements whose type and text match exactly. The result 1 thus means added
    // once: a style added twice would give 2, and one with other text 0.
    const QString a4Styles = QStringLiteral(
        "Array.from(document.head.querySelectorAll('style')).filter(function (s) { return s.type == 'text/css' && "
        "s.textContent == '@page {size: A4; margin: 0;} @media print {html, body {width: 210mm; height: 297mm;}}'; "
        "}).length");
    QVERIFY(choose(target, QPoint(300, 200), "Modify HTML document"));
    TRY_COMPARE(PageDriver::evaluate(target->page(), a4Styles).toInt(), 1);
    // The command acts on the browser whose menu was used; the main page, loaded from the same
    // address, must stay as it was.
    if (inPopup)
        QCOMPARE(PageDriver::evaluate(view()->page(), a4Styles).toInt(), 0);
}

void TestContextMenu::printUsingJavascript()
{
    loadPage("/cm/text");
    const QString refused = m_dir->filePath("refused.pdf");
    const QString printed = m_dir->filePath("printed.pdf");
    // Queues the answer to the next print dialog. Both paths are captured by value, since the
    // answer runs after this call has returned; the dialog is accepted only for the path held in
    // printed.
    auto printTo = [&](const QString &next) {
        m_window.answers().then([next, printed](QWidget *widget) {
            auto *dialog = qobject_cast<QPrintDialog *>(widget);
            QVERIFY(dialog);
            // A file printer set behind the dialog's back: its own accept() would take its fields.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(next);
            dialog->done(next == printed ? QDialog::Accepted : QDialog::Rejected);
        });
    };
    printTo(refused);
    QVERIFY(choose(view(), QPoint(300, 200), "Print using Javascript"));
    // The first dialog must have been seen before the second answer is queued and the command is
    // chosen again, so each answer meets its own dialog.
    TRY_COMPARE_WITH_TIMEOUT(printDialogs(), 1, 20000);
    printTo(printed);
    QVERIFY(choose(view(), QPoint(300, 200), "Print using Javascript"));
    TRY_COMPARE_WITH_TIMEOUT(printDialogs(), 2, 20000);
    // The view writes the file once it has rendered every page.
    QByteArray content;
    // The lambda runs anew at each attempt and reads the whole file again. A PDF ends with
    // "%%EOF", so a file still being written does not pass, and content keeps the bytes of the
    // attempt that did.
    TRY_VERIFY_WITH_TIMEOUT([&] {
        QFile pdf(printed);
        return pdf.open(QIODevice::ReadOnly) && (content = pdf.readAll()).trimmed().endsWith("%%EOF");
    }(), 30000);
    QVERIFY(content.startsWith("%PDF-"));
    // Looks for a page object: "/Type /Page" followed by anything but "s", since "/Type /Pages" is
    // the page tree and would match even with no page in it. Latin-1 maps each byte to one
    // character, so binary streams in the file do no harm.
    QVERIFY(QRegularExpression("/Type\\s*/Page[^s]").match(QString::fromLatin1(content)).hasMatch());
    // The refused dialog was the earlier one: anything it printed would be there by now.
    QVERIFY(!QFile::exists(refused));
    QVERIFY(boxes().isEmpty());
}

void TestContextMenu::copyToClipboard_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    const QString persian = QString::fromUtf8("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xd8\xaf\xd9\x86\xdb\x8c\xd8\xa7");
    // The markup must come back exactly as initTestCase() serves it, head included, so any change
    // to the shared head has to be repeated here.
    QTest::newRow("HTML") << QStringLiteral("Copy HTML to clipboard")
                          << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\">"
                             "<title>fixture</title><style>body{margin:0;background:#2080c0}.at{position:absolute;"
                             "left:20px;margin:0}</style></head><body><h1>Tolvaren</h1><p>First line</p><p>"
            + persian + "</p></body></html>";
    // Block elements are parted by an empty line, with plain \n line ends and nothing after the
    // last paragraph.
    QTest::newRow("displayed text") << QStringLiteral("Copy displayed text to clipboard") << "Tolvaren\n\nFirst line\n\n" + persian;
}

void TestContextMenu::copyToClipboard()
{
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    loadPage("/cm/text");
    // A marker that no row expects: the clipboard differing from it is the sign that the command
    // has written its text.
    QGuiApplication::clipboard()->setText("before");
    QVERIFY(choose(view(), QPoint(300, 200), caption));
    TRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->text() != "before", 10000);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void TestContextMenu::closedBrowserLeavesClipboard()
{
    loadPage("/cm/text");
    QGuiApplication::clipboard()->setText("kept");
    int results = 0;
    // Counts every text handed back, so a late answer is noticed even if it never reaches the
    // clipboard.
    connect(m_window->browser(), &TWebBrowser::textRetrieved, this, [&] { ++results; });
    // Asked for, then the browser goes before the page can answer: a page that goes away answers
    // with empty text, which is no text of the page.
    m_window->browser()->retrieveText();
    m_window->browser()->retrieveHtml();
    // Called without returning to the event loop after the two requests, so neither can have been
    // answered yet.
    m_window->browser()->closeBrowsers();
    QVERIFY(Wait::throughQueue());
    QCOMPARE(results, 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestContextMenu::frameDataToClipboard_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("pattern"); // the whole clipboard text
    // One line for a frame: a signed decimal number ended by \r\n. The minus sign is allowed
    // because identifiers are signed 64-bit values. Repeated five times it stands for the five
    // frames of /cm/frames.
    const QString id = QStringLiteral("-?[0-9]+\\r\\n");
    QTest::newRow("identifiers, one frame") << QByteArray("/cm/text") << QStringLiteral("Copy HTML frame identifiers to clipboard") << id;
    QTest::newRow("identifiers, nested frames") << QByteArray("/cm/frames") << QStringLiteral("Copy HTML frame identifiers to clipboard") << id.repeated(5);
    // A main frame without a name still gets its line, so the whole text is a bare line end and
    // not an empty clipboard.
    QTest::newRow("names, one frame") << QByteArray("/cm/text") << QStringLiteral("Copy HTML frame names to clipboard") << QStringLiteral("\\r\\n");
    // Parents come before their children, and siblings in document order: the main frame, "first",
    // its "inner", the unnamed frame, its "inner". Unnamed frames leave empty lines.
    QTest::newRow("names, nested frames")
        << QByteArray("/cm/frames") << QStringLiteral("Copy HTML frame names to clipboard") << QStringLiteral("\\r\\nfirst\\r\\ninner\\r\\n\\r\\ninner\\r\\n");
}

void TestContextMenu::frameDataToClipboard()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, caption);
    QFETCH(QString, pattern);
    loadPage(path);
    // The innermost frames come last; once their page is requested, the frame tree has its full
    // depth.
    if (path == "/cm/frames")
        QVERIFY(TestEnvironment::waitForRequest("/cm/leaf"));
    QGuiApplication::clipboard()->setText("before");
    // Clicked below and to the right of the frames, so the menu is raised for the main page and
    // not inside a frame.
    QVERIFY(choose(view(), QPoint(600, 400), caption));
    TRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->text() != "before", 20000);
    const QString text = QGuiApplication::clipboard()->text();
    // Anchored, so the pattern has to cover the whole clipboard text; a sixth line or a missing
    // last line end fails.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch(),
             qPrintable(text));
    if (caption == "Copy HTML frame identifiers to clipboard") {
        // Five lines with one identifier used twice would leave four strings here against five
        // line ends.
        QStringList ids = text.split("\r\n", Qt::SkipEmptyParts);
        ids.removeDuplicates();
        QCOMPARE(ids.size(), text.count("\r\n")); // one line per frame, each its own
    }
}

// A copy answers the request that asked for it, or nothing: what the user copied meanwhile stays.
void TestContextMenu::frameDataAfterTheUsersCopyIsDropped()
{
    loadPage("/cm/frames");
    QVERIFY(TestEnvironment::waitForRequest("/cm/leaf"));
    // With the channel already up, the query can go out as soon as the command runs, and the later
    // query below is answered after it.
    QVERIFY(Wait::until([&] { return TWebBrowserProbe::devToolsChannelUp(*m_window->browser()); }, 30000));
    QVERIFY(choose(view(), QPoint(600, 400), "Copy HTML frame identifiers to clipboard"));
    QVERIFY(Wait::throughQueue()); // asked: the answer comes through the channel, later
    QGuiApplication::clipboard()->setText("the user's own");
    // The answer to a later query comes after the window's.
    bool answered = false;
    // Set only by a successful answer with all five frames, so a failed query ends in a timeout
    // and does not pass as proof of the order.
    m_window->browser()->frameIdentifiers([&](bool ok, const QList<qint64> &ids) { answered = ok && ids.size() == 5; });
    QVERIFY(Wait::until([&] { return answered; }, 20000));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own"));
}

void TestContextMenu::lastServerResponse_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("submitForm"); // script that sends the page's form, or empty
    QTest::addColumn<QString>("expected");
    const QString url = QString::fromLatin1(HomeSiteUrl);
    // The lines are joined by \r\n with none after the last. The post data line is there only when
    // something was posted.
    QTest::newRow("GET") << QByteArray("/cm/text") << QString()
                         << "URL : " + url + "/cm/text\r\nStatus : 200\r\nMimeType : text/html";
    // The address holds character references that a rich text box would turn into tags. The box
    // must show them letter for letter.
    QTest::newRow("markup in the address") << QByteArray("/cm/text?a=&lt;b&gt;bold&lt;/b&gt;") << QString()
                                           << "URL : " + url + "/cm/text?a=&lt;b&gt;bold&lt;/b&gt;\r\nStatus : 200"
                                              "\r\nMimeType : text/html";
    QTest::newRow("not found") << QByteArray("/cm/missing") << QString()
                               << "URL : " + url + "/cm/missing\r\nStatus : 404\r\nMimeType : text/html";
    QTest::newRow("POST") << QByteArray("/cm/form") << QStringLiteral("document.getElementById('form').submit()")
                          << "URL : " + url
            + "/cm/posted\r\nStatus : 200\r\nMimeType : text/html\r\nPost data elements : 1";
}

void TestContextMenu::lastServerResponse()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, submitForm);
    QFETCH(QString, expected);
    QStringList responses;
    // Connected before the page is loaded, so its own response is recorded as well.
    connect(m_window->browser(), &TWebBrowser::responseReceived, this,
            [&](int, const TResourceResponse &response) { responses << response.url; });
    // The address is taken from the expected text: the first line without "URL : ", which is 6
    // characters long. For the POST row this is the page posted to, not the one loaded first.
    const QString last = expected.section("\r\n", 0, 0).mid(6);
    loadPage(path);
    // Until the engine's protocol channel is up, responses carry no post data.
    QVERIFY(Wait::until([&] { return TWebBrowserProbe::devToolsChannelUp(*m_window->browser()); }, 30000));
    if (!submitForm.isEmpty()) {
        view()->page()->runJavaScript(submitForm);
        TRY_COMPARE_WITH_TIMEOUT(view()->page()->url().toString(), last, 20000);
        QVERIFY(PageDriver::waitForLoaded(view()->page()));
    }
    TRY_VERIFY_WITH_TIMEOUT(responses.contains(last), 20000);
    // Lets pending events run before the check that nothing came after the document. The command
    // shows the most recent response, so a later one would change the text of the box.
    QVERIFY(Wait::throughQueue());
    QCOMPARE(responses.last(), last);

    m_window.answers().thenPress();
    QVERIFY(choose(view(), QPoint(300, 200), "Show last server response"));
    TRY_COMPARE(boxes().size(), 1);
    const SeenBox box = boxes().first();
    QCOMPARE(box.title, QStringLiteral("Information"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QStringList{"OK"});
    QCOMPARE(box.text, expected);
    QCOMPARE(box.format, Qt::PlainText); // what sites send is never read as markup
}

void TestContextMenu::snapshot_data()
{
    // In the last two rows "blocker" as the saved file means that no new file is expected, only
    // the one that makeBlocker() wrote.
    QTest::addColumn<QString>("name");  // typed into the dialog; empty: cancelled
    QTest::addColumn<QString>("saved"); // the file written in the folder, if any
    QTest::addColumn<QString>("error"); // the error box's text, if any
    QTest::newRow("name without extension") << "shot" << "shot.bmp" << QString();
    QTest::newRow("name with extension") << "view.bmp" << "view.bmp" << QString();
    QTest::newRow("cancelled") << QString() << "blocker" << QString();
    // "blocker" is a file, so nothing can be created under it.
    QTest::newRow("file that cannot be written") << "blocker/shot.bmp" << "blocker" << "Cannot create file \"%1\"";
}

void TestContextMenu::snapshot()
{
    QFETCH(QString, name);
    QFETCH(QString, saved);
    QFETCH(QString, error);
    loadPage("/cm/menu");
    // Made in every row, so the folder listing below starts with the same file whether or not the
    // row needs it.
    QVERIFY(makeBlocker());
    answerSave(name);
    // Only the error case brings up a message box, so only then is there a button press to queue.
    if (!error.isEmpty())
        m_window.answers().thenPress();
    QVERIFY(choose(view(), QPoint(300, 200), "Take snapshot..."));
    // Seen inside the command's handler: once seen here, the handler is done.
    TRY_COMPARE(saveDialogs().size(), 1);
    QCOMPARE(saveDialogs().first(), qMakePair(QStringLiteral("bmp"), QStringLiteral("Bitmap files (*.bmp)")));
    QCOMPARE(boxes().size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty()) {
        const SeenBox box = boxes().first();
        QCOMPARE(box.title, ErrorDisplay::applicationTitle());
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The message names the full path, not just what was typed: "%1" becomes the test's folder
        // followed by "blocker/shot.bmp".
        QCOMPARE(box.text, error.arg(QDir(m_dir->path()).filePath(name)));
        QCOMPARE(box.buttons, QStringList{"OK"});
    }
    // The listing is sorted by name, and "blocker" comes before both "shot.bmp" and "view.bmp", so
    // appending keeps the order. An extra file, such as "shot" without its suffix, would fail the
    // comparison.
    QStringList files{"blocker"};
    if (!saved.isEmpty() && saved != "blocker")
        files.append(saved);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), files);
    if (saved.isEmpty() || saved == "blocker")
        return;
    QFile file(QDir(m_dir->path()).filePath(saved));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The two letters that open every BMP file: the content must be a bitmap, not just the name.
    QCOMPARE(file.read(2), QByteArray("BM"));
    QImage image(file.fileName(), "BMP");
    QVERIFY(!image.isNull());
    // The picture covers the visible view, one image pixel for each view pixel, so the point
    // sampled next is the one loadPage() looked at.
    QCOMPARE(image.size(), view()->size());
    QCOMPARE(image.pixelColor(600, 400), QColor(QString::fromLatin1(kPageColour)));
}

void TestContextMenu::fileSystemsThatRefuse()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("existing"); // the file is there already, and fills the disk
    QTest::newRow("full") << false << false;
    QTest::newRow("full, the file there already") << false << true;
    QTest::newRow("read-only") << true << false;
}

void TestContextMenu::chooseOnFileSystemThatRefuses(const char *caption, const QString &name, QMessageBox::Icon icon,
                                                   const QString &text, int timeoutMs)
{
    QFETCH(bool, readOnly);
    QFETCH(bool, existing);
    loadPage("/cm/menu");
    const QDir disk(m_dir->filePath("disk"));
    QVERIFY(disk.mkpath("."));
    ScratchMount mount = readOnly ? ScratchMount::readOnly(disk.path()) : ScratchMount::small(disk.path(), 4096);
    SCRATCH_MOUNT_OR_SKIP(mount);
    const QString occupant = readOnly ? QString() : existing ? name : QStringLiteral("other");
    QByteArray before;
    if (!occupant.isEmpty()) {
        before = FullFileSystem::fill(disk.filePath(occupant));
        QVERIFY(!before.isEmpty());
    }
    m_window.answers().thenChooseFile(disk.filePath(name));
    m_window.answers().thenPress();
    QVERIFY(choose(view(), QPoint(300, 200), caption));
    TRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, timeoutMs);
    const SeenBox box = boxes().first();
    QCOMPARE(box.title, ErrorDisplay::applicationTitle());
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QStringList{"OK"});
    // Nothing new, not even a temporary file; a file that was there is as it was.
    QCOMPARE(FullFileSystem::entries(disk.path()), occupant.isEmpty() ? QStringList() : QStringList{occupant});
    if (!occupant.isEmpty())
        QVERIFY(FullFileSystem::contents(disk.filePath(occupant)) == before);
}

void TestContextMenu::snapshotThatCannotBeWritten()
{
    const QString path = m_dir->filePath("disk/shot.bmp");
    chooseOnFileSystemThatRefuses("Take snapshot...", "shot.bmp", QMessageBox::Critical,
                                  QStringLiteral("Cannot create file \"%1\"").arg(path), 5000);
}

void TestContextMenu::preferencesThatCannotBeWritten()
{
    chooseOnFileSystemThatRefuses("Save preferences as...", "prefs.txt", QMessageBox::NoIcon,
                                  "There was a problem generating the preferences file.", 20000);
}

void TestContextMenu::savePreferences_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // the file expected, if any
    QTest::addColumn<QString>("message");
    // Typed without an extension, so the .txt again has to come from the dialog's default suffix.
    QTest::newRow("written") << "prefs" << "prefs.txt" << "The preferences file was generated successfully";
    QTest::newRow("not writable") << "blocker/prefs.txt" << "blocker"
                                  << "There was a problem generating the preferences file.";
}

void TestContextMenu::savePreferences()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, message);
    loadPage("/cm/menu");
    QVERIFY(makeBlocker());
    answerSave(name);
    m_window.answers().thenPress();
    QVERIFY(choose(view(), QPoint(300, 200), "Save preferences as..."));
    TRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, 20000);
    // The outer parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE(saveDialogs(), (QList<QPair<QString, QString>>{{"txt", "Text files (*.txt)"}}));
    const SeenBox box = boxes().first();
    QCOMPARE(box.title, ErrorDisplay::applicationTitle());
    // Success and failure use the same box without an icon; only the text tells them apart.
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.text, message);
    QCOMPARE(box.buttons, QStringList{"OK"});
    QStringList files{"blocker"};
    if (written != "blocker")
        files.append(written);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), files);
    if (written == "blocker")
        return;
    QFile file(QDir(m_dir->path()).filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.endsWith("\r\n"));
    // Dropping the final \n first keeps split() from giving an empty last piece. "a : 1\r\nb :
    // 2\r\n" becomes "a : 1\r" and "b : 2\r", and each must still end in \r and hold the " : "
    // between name and value.
    for (const QByteArray &line : text.chopped(1).split('\n'))
        QVERIFY2(line.endsWith('\r') && line.contains(" : "), line.constData());
}

void TestContextMenu::cancelledPreferencesDialogDoesNothing()
{
    loadPage("/cm/menu");
    // Answers are used in the order queued: cancel for the first dialog, a file name for the
    // second, then a button press for the one message.
    answerSave(QString());
    answerSave("after.txt");
    m_window.answers().thenPress();
    QVERIFY(choose(view(), QPoint(300, 200), "Save preferences as..."));
    // The cancelled dialog must have been seen before the command is chosen again, or the two runs
    // could not be told apart.
    TRY_COMPARE(saveDialogs().size(), 1);
    // A save after it: its message comes first, as the engine reports saves in order.
    QVERIFY(choose(view(), QPoint(300, 200), "Save preferences as..."));
    TRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, 20000);
    QCOMPARE(boxes().first().text, QStringLiteral("The preferences file was generated successfully"));
    QCOMPARE(saveDialogs().size(), 2);
    // No blocker is made in this test, so the file of the second save must be the only one in the
    // folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"after.txt"});
}

// The test class is declared in a source file and not in a header, so the moc output has to be
// included after it for its slots to be known to Qt.
TOLVAREN_TEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"
