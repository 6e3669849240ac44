// The tools menu and the preferences dialog with the real engine: the menu and F10, local files,
// printing, PDF, zoom, host names, the proxy (real proxies on 127.0.0.1) and the custom header.
#include "engine/process/TEngine.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/widgets/ErrorDisplay.h"
#include "ui/widgets/TSaveDialog.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"
#include "FullFileSystem.h"
#include "MenuCheck.h"
#include "PageDriver.h"
#include "PreferencesDialog.h"
#include "ProxyServers.h"
#include "ScratchMount.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"

#include <QAction>
#include <QHostInfo>
#include <QInputDialog>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QNetworkProxyFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebEngineSettings>
#include <QImage>

#include <optional>

// Drives the main window as a user would and checks what comes out of it. A test queues answers
// for the dialogs it expects, triggers a menu item through the event loop, then polls until the
// answers are used up or a result shows in the page, the files written, the site's recorded
// requests or a proxy's log. Since choose() only posts the trigger, an answer may also be queued
// just after it, as long as the event loop has not run in between. The proxy and the recorded
// requests outlive a single test, so cleanup() puts the connection back to direct and loadHome()
// clears the requests first.
class TestTools : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function, and once more for each
    // row of a function that has a _data() partner. A test with three rows therefore sets up and
    // tears down three times.
    void init();
    void cleanup();

    void menuItems();
    void f10DropsTheMenuWhereTheButtonWould();
    void zoomSteps_data();
    void zoomSteps();
    void openFile_data();
    void openFile();
    void printToPdf();
    void pdfHasMarginsAndNoBackgrounds();
    void twoPdfPrintsAtOnce();
    void pdfThatCannotBeWritten_data();
    void pdfThatCannotBeWritten();
    void printOpensTheDialogAndPrints();
    void resolveHost_data();
    void resolveHost();
    void resolveHostDeclined_data();
    void resolveHostDeclined();
    void dialogShowsWhatWasConfirmed();
    void httpProxy_data();
    void httpProxy();
    void wrongProxyPasswordIsTriedOnce();
    void socks5Proxy();
    void proxyNeedingARestartIsNotClaimed();
    void customHeader();
    void refusedField_data();
    void refusedField();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();

private:
    QWebEngineView *view() const { return m_window.view(); }
    // Gives null when no action in the window has that object name. It searches the whole window,
    // so finding an action does not prove it is in a given menu; menuItems() checks that
    // separately.
    QAction *item(const char *name) const { return m_window->findChild<QAction *>(QString::fromLatin1(name)); }
    // Chooses a tools-menu item the way a click does: through the event loop.
    void choose(const char *name) { QMetaObject::invokeMethod(item(name), "trigger", Qt::QueuedConnection); }
    // Fills the preferences dialog with fill() when it opens, then presses its button.
    void answerPreferences(std::function<void(PreferencesDialog &)> fill, bool ok = true);
    bool loadHome(); // the home page through the shortcut, and waits for it
    // A page at path on any host, which loads path + ".css".
    static void addPageWithStyle(const QByteArray &path);
    // Confirms (or cancels) the dialog with a proxy server on 127.0.0.1 and the custom header.
    void useProxy(const QString &scheme, quint16 port, const QString &user, const QString &password, bool ok = true);

    WindowFixture m_window;
    // One folder for the whole run of the class, not one for each test, so files stay behind for
    // the tests that follow. Test functions therefore use file names of their own, and
    // pdfThatCannotBeWritten() removes its after.pdf so that the next row starts without it.
    QTemporaryDir m_dir;
};

void TestTools::init()
{
    m_window.setUp();
}

// Runs after failed tests too. The two counts are read after the window is torn down, so a dialog
// that comes up during the teardown is counted as well. A pending answer left over means that a
// dialog the test expected did not come.
void TestTools::cleanup()
{
    m_window.tearDown();
    QCOMPARE(m_window.answers().unexpected(), 0);
    QCOMPARE(m_window.answers().pending(), 0);
    // The application proxy and the system-configuration switch belong to the process, not to the
    // window, so tearing the window down does not reset them. Both must be set before the loads
    // below, which are what makes the engine take the change.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    // The engine takes a changed proxy only after a request: the next test starts direct.
    QWebEnginePage page(TestEnvironment::engine().profile());
    // Two loads, because the first may still go out with the old proxy. The .invalid domain is
    // reserved and does not resolve, so the loads are expected to fail; loadFinished comes for a
    // failed load too, and its count is tested, not its result. The spy is new in each pass, so
    // the first load's signal cannot end the second wait.
    for (int i = 0; i < 2; ++i) {
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(QStringLiteral("http://cleanup.invalid/%1").arg(i)));
        QVERIFY(Wait::until([&] { return loaded.count() > 0; }, 20000));
    }
}

bool TestTools::loadHome()
{
    // Without this, a request for "/" from an earlier load would end the wait below at once. It
    // also means that callers who read the site's requests afterwards do not see those from before
    // this load.
    TestEnvironment::site().clearRequests();
    m_window->findChild<QPushButton *>("TicketsBtn")->click();
    // The request is awaited before the load: straight after the click the view still holds the
    // previous page, which may be loaded already. If no request arrives, the second wait is
    // skipped and the result is false.
    return TestEnvironment::waitForRequest("/", TestEnvironment::homeHost()) && PageDriver::waitForLoaded(view()->page());
}

// Queues the answer and returns before any dialog is open; the caller still has to choose
// PreferencesAction. That is why fill and ok are captured by value: they are used after this
// function has returned. For the same reason a fill that captures references needs their targets
// to live until the answer has run.
void TestTools::answerPreferences(std::function<void(PreferencesDialog &)> fill, bool ok)
{
    m_window.answers().then([fill, ok](QWidget *widget) {
        PreferencesDialog dialog(widget);
        // A check that fails inside fill() returns from fill() alone, so the dialog is still
        // confirmed or cancelled below and does not stay open and block the event loop.
        if (dialog.widget())
            fill(dialog);
        if (ok)
            dialog.confirm();
        else
            dialog.cancel();
        // Tested after the dialog has been answered, because a failing check leaves the lambda at
        // once; placed earlier, it would skip the confirm or cancel.
        QVERIFY2(dialog.problems().isEmpty(), qPrintable(dialog.problems().join(QLatin1Char('\n'))));
    });
}

// The menu as the user opens it from the page: whole captions that answer, and every tool the
// tests below choose by name among them; the developer tools' item follows the panel each time.
void TestTools::menuItems()
{
    QVERIFY(m_window.showAndSettle());
    QMenu *menu = m_window->findChild<QMenu *>("ToolsMenu");
    QVERIFY(menu);
    QWidget *devTools = m_window->findChild<QWidget *>("DevTools");
    // Hidden, shown, hidden again: the second pass needs the caption to change and the third needs
    // it to change back, so a caption that is set once, or that only ever changes one way, fails.
    for (bool shown : {false, true, false}) {
        devTools->setVisible(shown);
        view()->setFocus();
        // A web engine view hands its keyboard input to a child widget, its focus proxy. The key
        // must go there to take the path of a key typed into the page.
        QTest::keyClick(view()->focusProxy(), Qt::Key_F10);
        TRY_VERIFY(menu->isVisible());
        const QStringList problems = MenuCheck::problems(menu);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        // item() finds an action anywhere in the window, so contains() is what proves that the
        // action is in this menu. A missing action gives null, which the menu does not contain
        // either, and the failure then shows the name.
        for (const char *name : {"DevToolsAction", "OpenFileAction", "PrintAction", "PrintToPdfAction",
                                 "PreferencesAction", "ResolveHostAction"})
            QVERIFY2(menu->actions().contains(item(name)), name);
        QMenu *zoom = m_window->findChild<QMenu *>("ZoomMenu");
        QVERIFY(zoom && menu->actions().contains(zoom->menuAction()));
        for (const char *name : {"ZoomInAction", "ZoomOutAction", "ResetZoomAction"})
            QVERIFY2(zoom->actions().contains(item(name)), name);
        QCOMPARE(item("DevToolsAction")->text(), shown ? QStringLiteral("Hide DevTools") : QStringLiteral("Show DevTools"));
        menu->close();
        // The next pass waits for the menu to become visible; a menu still open from this one
        // would satisfy that wait before its F10 had done anything.
        TRY_VERIFY(!menu->isVisible());
    }
}

void TestTools::f10DropsTheMenuWhereTheButtonWould()
{
    QVERIFY(m_window.showAndSettle());
    QMenu *menu = m_window->findChild<QMenu *>("ToolsMenu");
    QWidget *button = m_window->findChild<QWidget *>("ConfigBtn");
    QWidget *panel = m_window->findChild<QWidget *>("ConfigPnl");
    // The button is hidden here, so the menu cannot simply be compared with a button on the
    // screen. The place it would have is worked out below.
    QVERIFY(!button->isVisible());
    // From the page, where the keyboard usually is.
    view()->setFocus();
    QTest::keyClick(view()->focusProxy(), Qt::Key_F10);
    TRY_VERIFY(menu->isVisible());
    // The panel is taken to sit at the window's top right corner, and the button's position counts
    // from the panel. With a window 1000 wide, a panel 200 wide and a button at (10, 5) that is 30
    // high, the menu belongs at (1000 - 200 + 10, 5 + 30) = (810, 35) in the window, which
    // mapToGlobal() turns into screen coordinates.
    const QPoint under(m_window->width() - panel->width() + button->x(), button->y() + button->height());
    QCOMPARE(menu->pos(), m_window->mapToGlobal(under));
    menu->close();
    // And from a control of the window.
    m_window->findChild<QWidget *>("SignUpBtn")->setFocus();
    QTest::keyClick(m_window->findChild<QWidget *>("SignUpBtn"), Qt::Key_F10);
    TRY_VERIFY(menu->isVisible());
    menu->close();
}

void TestTools::zoomSteps_data()
{
    QTest::addColumn<QString>("steps"); // + inc, - dec, 0 reset
    QTest::addColumn<double>("percent");
    QTest::newRow("start") << "" << 100.0;
    QTest::newRow("one up") << "+" << 110.0;
    QTest::newRow("two up") << "++" << 125.0;
    QTest::newRow("one down") << "-" << 90.0;
    // The steps are uneven: upwards 100 goes to 110 and then to 125, and three steps down end at
    // 67. Expected values therefore cannot be worked out by adding or multiplying by a fixed
    // amount; a change to the steps has to be carried over here by hand.
    QTest::newRow("three down") << "---" << 67.0;
    // Eight steps down and twelve up are meant to run into the ends and stay there. 25 and 500
    // percent are also the limits of the zoom factor that QWebEnginePage accepts, 0.25 to 5.0.
    QTest::newRow("floor") << "--------" << 25.0;
    QTest::newRow("ceiling") << "++++++++++++" << 500.0;
    QTest::newRow("up then reset") << "+++0" << 100.0;
    // Shows that a reset also moves the place the next step starts from: 125 after two steps up,
    // 100 after the reset, 90 after the step down. If the reset changed the page alone, a step
    // down from 125 would give 110.
    QTest::newRow("reset then down") << "++0-" << 90.0;
}

void TestTools::zoomSteps()
{
    QFETCH(QString, steps);
    QFETCH(double, percent);
    // Started, not yet in its window: nothing moves.
    TWebBrowser *started = TMainWindow::startBrowser(TestEnvironment::engine());
    // Called before the browser has a window. Had this step been kept and applied later, the
    // factor checked below would be 1.1 instead of 1.0, and the steps of each row would start from
    // the wrong place.
    started->zoomIn();
    QVERIFY(m_window.makeWindow(started));
    QVERIFY(m_window.showAndSettle());
    QCOMPARE(view()->page()->zoomFactor(), 1.0);
    for (const QChar step : steps)
        choose(step == '+' ? "ZoomInAction" : step == '-' ? "ZoomOutAction" : "ResetZoomAction");
    // The triggers posted by the loop above run while this waits, in the order they were posted,
    // so the steps are taken from left to right. The page's devicePixelRatio, checked next,
    // includes the zoom: at 67 percent it is 0.67 on a screen with a scale of 1, which the
    // expected value takes for granted.
    TRY_COMPARE(view()->page()->zoomFactor(), percent / 100.0);
    // What the page lays out follows.
    TRY_COMPARE(PageDriver::evaluate(view()->page(), "Math.round(window.devicePixelRatio * 100)").toInt(),
                 int(percent));
}

void TestTools::openFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "page.html";
    // Signs that mean something in an address: the file is the one chosen all the same.
    QTest::newRow("#") << "tour#2.html";
    // Read as an address, "tour?day=2.html" is the file "tour" with a query, and "tour#2.html" is
    // the same file with a fragment. "tour%20plan.html" decodes to "tour plan.html". Those two
    // names are the decoys that openFile() writes, so a wrong reading opens a page with the wrong
    // title instead of merely failing to load.
    QTest::newRow("?") << "tour?day=2.html";
    QTest::newRow("%") << "tour%20plan.html";
}

void TestTools::openFile()
{
    QFETCH(QString, name);
    QVERIFY(m_window.showAndSettle());
    // A file the address would name if the signs were read as URL syntax, with another title.
    for (const QString &decoy : {QStringLiteral("tour"), QStringLiteral("tour plan.html")}) {
        QFile file(m_dir.filePath(decoy));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>wrong file</title></head></html>");
    }
    const QString path = m_dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>the chosen file</title></head><body>\xd9\x85\xd9\x86</body></html>");
    // Closed by hand because this object lives until the end of the test, and the text may
    // otherwise still be in its buffer when the browser reads the file. The decoys are closed at
    // the end of each turn of their loop.
    file.close();
    m_window.answers().thenChooseFile(path);
    choose("OpenFileAction");
    TRY_COMPARE(m_window.answers().pending(), 0);
    // Waits for the address to change first; until then the page that waitForLoaded() would look
    // at is the one from before the choice.
    TRY_VERIFY_WITH_TIMEOUT(view()->page()->url().scheme() == "file", 20000);
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    // toLocalFile() leaves out query and fragment and decodes percent signs, so this holds only if
    // the signs were encoded in the address. "tour%232.html" comes back as "tour#2.html", while a
    // bare "tour#2.html" would come back as "tour".
    QCOMPARE(view()->page()->url().toLocalFile(), path);
    TRY_COMPARE(view()->page()->title(), QStringLiteral("the chosen file"));
    // value(0) gives an empty record when no file dialog was seen, so the comparisons below fail
    // with a message where first() would break the program.
    const SeenFileDialog dialog = m_window.answers().fileDialogs().value(0);
    QCOMPARE(dialog.name, QStringLiteral("OpenDialog"));
    QCOMPARE(dialog.filters.value(0), QStringLiteral("HTML files (*.htm *.html)"));

    // Cancelled: nothing loads; the page stays as it is after a round trip through it.
    m_window.answers().thenCancel();
    choose("OpenFileAction");
    TRY_COMPARE(m_window.answers().pending(), 0);
    QCOMPARE(PageDriver::evaluate(view()->page(), "document.title").toString(), QStringLiteral("the chosen file"));
    QCOMPARE(view()->page()->url().toLocalFile(), path);
}

void TestTools::printToPdf()
{
    QVERIFY(m_window.showAndSettle());
    const QString path = m_dir.filePath("home.pdf");
    // Answers are used in the order the dialogs appear: first the file dialog, then the message
    // box that reports the result. The box comes after the printing has ended, hence the long wait
    // for it.
    m_window.answers().thenChooseFile(path);
    m_window.answers().thenPress();
    choose("PrintToPdfAction");
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 1, 30000);
    const SeenBox box = m_window.answers().boxes().first();
    QCOMPARE(box.text, QStringLiteral("The PDF file was generated successfully"));
    QCOMPARE(box.title, ErrorDisplay::applicationTitle());
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{"OK"});

    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QProcess info;
    // pdfinfo, and pdftotext and pdftoppm further on, are separate programs that must be installed
    // on the machine. If one cannot be started, waitForFinished() returns false and the test fails
    // there.
    info.start("pdfinfo", {path});
    QVERIFY(info.waitForFinished(20000));
    const QString facts = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(QRegularExpression("Pages:\\s+[1-9]").match(facts).hasMatch(), qPrintable(facts));
    QVERIFY2(facts.contains("(A4)"), qPrintable(facts));
    QProcess text;
    // The "-" sends the text to standard output instead of a file. Finding words in it shows that
    // the page was printed as text and not as a picture; either spelling of the name will do.
    text.start("pdftotext", {"-enc", "UTF-8", path, "-"});
    QVERIFY(text.waitForFinished(20000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(words.contains("Tolvaren") || words.contains(QString::fromUtf8("تولوارن")), qPrintable(words.left(300)));

    // A folder that does not exist: the failure is said.
    m_window.answers().thenChooseFile(m_dir.filePath("missing/home.pdf"));
    m_window.answers().thenPress();
    choose("PrintToPdfAction");
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 2, 30000);
    QCOMPARE(m_window.answers().boxes().last().text, QStringLiteral("There was a problem generating the PDF file."));
}

void TestTools::pdfHasMarginsAndNoBackgrounds()
{
    Route red;
    // The colours cover the whole sheet: the div is 2000 px high, while an A4 sheet at 96 dpi is
    // about 1123 px. If backgrounds were printed, the first page would be blue wherever it is not
    // margin, and the checks below could not miss it.
    red.body = "<html><body style='margin:0; background:#f00'><div style='height:2000px; background:#00f'>"
               "</div></body></html>";
    TestEnvironment::site().addRoute("/red", red);
    QVERIFY(m_window.showAndSettle());
    m_window->browser()->load("http://" + TestEnvironment::homeHost() + "/red");
    // Without this the next wait could be satisfied by the page that was open before /red.
    TRY_VERIFY_WITH_TIMEOUT(view()->page()->url().path() == "/red", 20000);
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    const QString path = m_dir.filePath("red.pdf");
    m_window.answers().thenChooseFile(path);
    m_window.answers().thenPress();
    choose("PrintToPdfAction");
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 1, 30000);
    QCOMPARE(m_window.answers().boxes().first().text, QStringLiteral("The PDF file was generated successfully"));
    QProcess render;
    // Renders the first page alone. With -singlefile the program adds no page number to the name,
    // so the picture is exactly red.png.
    render.start("pdftoppm", {"-r", "36", "-f", "1", "-l", "1", "-png", "-singlefile", path, m_dir.filePath("red")});
    QVERIFY(render.waitForFinished(20000));
    const QImage page(m_dir.filePath("red.png"));
    QVERIFY(!page.isNull());
    // A4 at 36 dpi: 298 x 421 pixels; 1 cm is 14 of them. The margin is white, and so is the page
    // inside it: neither background is printed.
    QCOMPARE(page.size(), QSize(298, 421));
    // The first two points lie in the margin, less than 14 pixels from an edge. (149, 210) is the
    // middle of the sheet, and (30, 30) is just inside the margin, where the div would begin.
    for (const QPoint point : {QPoint(3, 3), QPoint(149, 6), QPoint(149, 210), QPoint(30, 30)})
        QCOMPARE(page.pixelColor(point).name(), QStringLiteral("#ffffff"));
    // The page's own setting is as it was.
    QVERIFY(view()->page()->settings()->testAttribute(QWebEngineSettings::PrintElementBackgrounds));

}

void TestTools::twoPdfPrintsAtOnce()
{
    QVERIFY(m_window.showAndSettle());
    const QString good = m_dir.filePath("first.pdf");
    const QString bad = m_dir.filePath("missing/second.pdf");
    // Both file choices come before both presses because both items are triggered before either
    // result is in: the second file dialog is expected before the first message box. Queuing them
    // as choice, press, choice, press would give a file dialog the answer meant for a box.
    m_window.answers().thenChooseFile(good);
    m_window.answers().thenChooseFile(bad);
    m_window.answers().thenPress();
    m_window.answers().thenPress();
    choose("PrintToPdfAction");
    choose("PrintToPdfAction");
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 2, 30000);
    // One message each, in order, each for its own file.
    QCOMPARE(m_window.answers().boxes().at(0).text, QStringLiteral("The PDF file was generated successfully"));
    QCOMPARE(m_window.answers().boxes().at(1).text, QStringLiteral("There was a problem generating the PDF file."));
    QFile pdf(good);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // A third one later comes on its own.
    m_window.answers().thenChooseFile(m_dir.filePath("third.pdf"));
    m_window.answers().thenPress();
    choose("PrintToPdfAction");
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 3, 30000);
    QCOMPARE(m_window.answers().boxes().at(2).text, QStringLiteral("The PDF file was generated successfully"));
    QVERIFY(QFile::exists(m_dir.filePath("third.pdf")));
}

void TestTools::pdfThatCannotBeWritten_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("existing"); // the file is there already, and fills the disk
    QTest::newRow("full") << false << false;
    QTest::newRow("full, the file there already") << false << true;
    QTest::newRow("read-only") << true << false;
}

void TestTools::pdfThatCannotBeWritten()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, existing);
    QVERIFY(m_window.showAndSettle());
    QTemporaryDir folder;
    const QDir disk(folder.path());
    // Declared after the folder on purpose: C++ destroys locals in reverse order, so the mount
    // goes before QTemporaryDir removes the folder it is mounted on.
    ScratchMount mount = readOnly ? ScratchMount::readOnly(disk.path()) : ScratchMount::small(disk.path(), 4096);
    SCRATCH_MOUNT_OR_SKIP(mount);
    // The one file expected on the disk. The read-only row has none. In the "full" row a file
    // called "other" takes the space and home.pdf would be new; in the row with the file there
    // already, home.pdf itself takes the space and must survive the failed print.
    const QString occupant = readOnly ? QString() : existing ? QStringLiteral("home.pdf") : QStringLiteral("other");
    QByteArray before;
    if (!occupant.isEmpty()) {
        before = FullFileSystem::fill(disk.filePath(occupant));
        QVERIFY(!before.isEmpty());
    }
    m_window.answers().thenChooseFile(disk.filePath("home.pdf"));
    m_window.answers().thenPress();
    choose("PrintToPdfAction");
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 1, 30000);
    const SeenBox box = m_window.answers().boxes().first();
    QCOMPARE(box.text, QStringLiteral("There was a problem generating the PDF file."));
    QCOMPARE(box.title, ErrorDisplay::applicationTitle());
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{"OK"});
    // Nothing new, not even a temporary file; a file that was there is as it was.
    QCOMPARE(FullFileSystem::entries(disk.path()), occupant.isEmpty() ? QStringList() : QStringList{occupant});
    if (!occupant.isEmpty())
        QVERIFY(FullFileSystem::contents(disk.filePath(occupant)) == before);
    // The next PDF is printed and said as before.
    const QString next = m_dir.filePath("after.pdf");
    m_window.answers().thenChooseFile(next);
    m_window.answers().thenPress();
    choose("PrintToPdfAction");
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 2, 30000);
    QCOMPARE(m_window.answers().boxes().last().text, QStringLiteral("The PDF file was generated successfully"));
    QCOMPARE(FullFileSystem::contents(next).left(5), QByteArray("%PDF-"));
    // m_dir is shared by the rows. A file left here could pass for the output of the next row.
    QVERIFY(QFile::remove(next));
}

void TestTools::printOpensTheDialogAndPrints()
{
    QVERIFY(m_window.showAndSettle());
    const QString path = m_dir.filePath("printed.pdf");
    // The path is captured by value, and the printer is changed while the dialog is open. The
    // checks on the dialog come first, so an unexpected widget fails the test instead of being
    // used as a print dialog.
    m_window.answers().then([path](QWidget *widget) {
        auto *dialog = qobject_cast<QPrintDialog *>(widget);
        QVERIFY(dialog);
        QCOMPARE(dialog->printer()->resolution(), TWebBrowser::PrintResolution);
        // A file printer set behind the dialog's back: its own accept() would take its fields.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path);
        dialog->done(QDialog::Accepted);
    });
    choose("PrintAction");
    // Printed whole: the file ends as a PDF ends.
    auto printed = [&] {
        QFile file(path);
        // The file is opened afresh on each poll, as it may be missing or half written. read(5)
        // moves past the header, so readAll() returns the rest, and trimmed() removes a line break
        // after the closing mark. The header is written early and the mark last, so both together
        // mean a complete file.
        return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-" && file.readAll().trimmed().endsWith("%%EOF");
    };
    TRY_VERIFY_WITH_TIMEOUT(printed(), 90000); // a busy machine took 36 s
}

void TestTools::resolveHost_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QStringList local;
    for (const QHostAddress &address : QHostInfo::fromName("localhost").addresses())
        local << address.toString();
    QTest::newRow("resolvable") << "http://localhost/" << "Resolved IPs : " + local.join(',');
    QTest::newRow("unresolvable") << "http://nothing.invalid" << "There was a problem resolving the host.\r\nError code : -105";
    // The home site, the box's default: only the engine's rules know its host.
    QTest::newRow("default") << QString::fromLatin1(HomeSiteUrl) << "There was a problem resolving the host.\r\nError code : -105";
    // Without a scheme, "localhost" is a path and not a host, so there is no name to look up. This
    // case has its own code, different from that of a lookup that failed.
    QTest::newRow("no host") << "localhost" << "There was a problem resolving the host.\r\nError code : -300";
}

void TestTools::resolveHost()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QVERIFY(m_window.showAndSettle());
    m_window.answers().then([answer](QWidget *widget) {
        auto *box = qobject_cast<QInputDialog *>(widget);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Resolve host"));
        QCOMPARE(box->labelText(), QStringLiteral("URL :"));
        // The default is checked before it is replaced, in each row; the "default" row then
        // confirms the same text again.
        QCOMPARE(box->textValue(), QString::fromLatin1(HomeSiteUrl));
        box->setTextValue(answer);
        box->accept();
    });
    m_window.answers().thenPress();
    choose("ResolveHostAction");
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 1, 20000);
    QCOMPARE(m_window.answers().boxes().first().text, message);

}

// Cancelled or cleared, the box resolves nothing. The proof is the next question, confirmed with
// the same host: its message is the only one. Qt's host cache (which any QNetworkAccessManager turns
// on), warmed first, answers each lookup at once, in the order asked: a lookup made by the declined
// box would be answered, and its message shown, before the next question is answered.
void TestTools::resolveHostDeclined_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("cleared") << false;
}

void TestTools::resolveHostDeclined()
{
    QFETCH(bool, cancel);
    QVERIFY(m_window.showAndSettle());
    // Lives until the end of the test, so the cache is on for the lookups made through the menu as
    // well.
    QNetworkAccessManager turnsTheCacheOn;
    const QString home = QUrl(QString::fromLatin1(HomeSiteUrl)).host();
    bool warm = false;
    QHostInfo::lookupHost(home, this, [&warm](const QHostInfo &) { warm = true; });
    QVERIFY(Wait::until([&] { return warm; }, 20000));
    QSignalSpy resolved(m_window->browser(), &TWebBrowser::hostResolved);
    // The input box, confirmed with text, or with its default left in it.
    auto confirm = [](std::optional<QString> text) {
        // An empty string and no string are different answers here: confirm(QString()) clears the
        // box, while confirm(std::nullopt) leaves the default in it. The returned lambda holds its
        // own copy of the text, because it runs after confirm() has returned.
        return [text](QWidget *widget) {
            auto *box = qobject_cast<QInputDialog *>(widget);
            if (!box) {
                // QFAIL returns from the lambda at once, so the unexpected dialog is closed first;
                // left open, it would keep the event loop waiting for an answer.
                qobject_cast<QDialog *>(widget)->reject();
                QFAIL(qPrintable(QStringLiteral("a %1 came instead of the input box")
                                     .arg(QString::fromLatin1(widget->metaObject()->className()))));
            }
            if (text)
                box->setTextValue(*text);
            box->accept();
        };
    };
    if (cancel)
        m_window.answers().thenCancel();
    else
        m_window.answers().then(confirm(QString()));
    choose("ResolveHostAction");
    // Still in time: choose() has only posted the first trigger, and nothing runs until the wait
    // below. The answers for both rounds are thus in the queue before the first box opens.
    m_window.answers().then(confirm(std::nullopt));
    m_window.answers().thenPress();
    choose("ResolveHostAction");
    QVERIFY(Wait::until([&] { return m_window.answers().pending() == 0; }, 20000));
    QCOMPARE(resolved.count(), 1);
    // The order matters as much as the count. A message between the two input boxes would belong
    // to the declined question.
    QCOMPARE(m_window.answers().seen(), (QStringList{"QInputDialog", "QInputDialog", "QMessageBox"}));
    QCOMPARE(m_window.answers().boxes().size(), 1);
    QCOMPARE(m_window.answers().boxes().first().text,
             QStringLiteral("There was a problem resolving the host.\r\nError code : -105"));
}

void TestTools::dialogShowsWhatWasConfirmed()
{
    QVERIFY(m_window.showAndSettle());
    answerPreferences([](PreferencesDialog &d) {
        // As the component left them.
        QCOMPARE(d.chosen("ProxyTypeCbx"), QStringLiteral("Direct"));
        QCOMPARE(d.chosen("ProxySchemeCbx"), QStringLiteral("HTTP"));
        QCOMPARE(d.text("ProxyPortEdt"), QStringLiteral("80"));
        auto *password = d.child<QLineEdit>("ProxyPasswordEdt");
        QVERIFY(password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        d.choose("ProxyTypeCbx", "System");
        d.choose("ProxySchemeCbx", "SOCKS5");
        d.type("ProxyServerEdt", "proxy.lan");
        d.type("ProxyPortEdt", "3128");
        d.type("ProxyUsernameEdt", "traveller");
        d.type("ProxyPasswordEdt", "secret");
        d.type("ProxyScriptURLEdt", "http://wpad.lan/p.pac");
        d.type("HeaderNameEdt", "X-Agency");
        d.type("HeaderValueEdt", "tolvaren");
    });
    choose("PreferencesAction");
    TRY_COMPARE(m_window.answers().pending(), 0);
    // The port was 80 when the dialog first opened, so reading 3128 here shows that the confirmed
    // values reached the browser and not just the fields.
    TRY_COMPARE(m_window->browser()->proxySettings().port, 3128);

    // Shown again: what was confirmed; changed and cancelled: nothing changes.
    answerPreferences([](PreferencesDialog &d) {
        QCOMPARE(d.chosen("ProxyTypeCbx"), QStringLiteral("System"));
        QCOMPARE(d.chosen("ProxySchemeCbx"), QStringLiteral("SOCKS5"));
        QCOMPARE(d.text("ProxyServerEdt"), QStringLiteral("proxy.lan"));
        QCOMPARE(d.text("ProxyPortEdt"), QStringLiteral("3128"));
        QCOMPARE(d.text("ProxyUsernameEdt"), QStringLiteral("traveller"));
        QCOMPARE(d.text("ProxyPasswordEdt"), QStringLiteral("secret"));
        QCOMPARE(d.text("ProxyScriptURLEdt"), QStringLiteral("http://wpad.lan/p.pac"));
        QCOMPARE(d.text("HeaderNameEdt"), QStringLiteral("X-Agency"));
        QCOMPARE(d.text("HeaderValueEdt"), QStringLiteral("tolvaren"));
        d.type("ProxyServerEdt", "elsewhere.lan");
        // Enter in a field does not close the dialog; Escape does not either.
        auto *server = d.child<QLineEdit>("ProxyServerEdt");
        // A plain QDialog presses its default button on Return and rejects itself on Escape, so
        // this needs handling of the dialog's own. If either key closed it, the rest of the answer
        // would work on a hidden dialog.
        QTest::keyClick(server, Qt::Key_Return);
        QTest::keyClick(server, Qt::Key_Escape);
        QVERIFY(d.widget()->isVisible());
    }, false);
    choose("PreferencesAction");
    TRY_COMPARE(m_window.answers().pending(), 0);
    QCOMPARE(m_window->browser()->proxySettings().server, QStringLiteral("proxy.lan"));
    // The password is kept by the component only, not in the hidden dialog.
    PreferencesDialog hidden(PreferencesDialog::find());
    QVERIFY(hidden.widget() && !hidden.widget()->isVisible());
    // Makes sure that the field exists, so that the empty text checked next is the text of a real
    // field.
    QVERIFY(hidden.child<QLineEdit>("ProxyPasswordEdt"));
    QVERIFY(hidden.text("ProxyPasswordEdt").isEmpty());
}

void TestTools::useProxy(const QString &scheme, quint16 port, const QString &user, const QString &password, bool ok)
{
    // Captures copies of the arguments, because the fields are filled when the dialog opens. The
    // custom header is typed along with the proxy each time, so tests that use this can also look
    // for X-Tolvaren-Agent in the site's requests.
    answerPreferences([=](PreferencesDialog &d) {
        d.choose("ProxyTypeCbx", "Fixed servers");
        d.choose("ProxySchemeCbx", scheme);
        d.type("ProxyServerEdt", "127.0.0.1");
        d.type("ProxyPortEdt", QString::number(port));
        d.type("ProxyUsernameEdt", user);
        d.type("ProxyPasswordEdt", password);
        d.type("HeaderNameEdt", "X-Tolvaren-Agent");
        d.type("HeaderValueEdt", "desk 7");
    }, ok);
    choose("PreferencesAction");
    TRY_COMPARE(m_window.answers().pending(), 0);
}

void TestTools::addPageWithStyle(const QByteArray &path)
{
    Route page;
    // The address stands in the tag without quotes, so path must not contain blanks. For
    // "/proxied/open" the page asks for "/proxied/open.css", and that second request shows how the
    // parts of a page travel, not just the document.
    page.body = "<html><head><link rel=stylesheet href=" + path + ".css></head><body>page</body></html>";
    TestEnvironment::site().addRoute(path, page);
    Route style;
    // Keeps the style sheet out of the cache, so each load of the page has to ask for it again.
    style.headers = {{"Content-Type", "text/css"}, {"Cache-Control", "no-store"}};
    style.body = "body { color: black }";
    TestEnvironment::site().addRoute(path + ".css", style);
}

void TestTools::httpProxy_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("open") << QByteArray() << QByteArray();
    QTest::newRow("Basic authentication") << QByteArray("traveller") << QByteArray("s3cret.pass");
}

void TestTools::httpProxy()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    TinyProxy proxy(TestEnvironment::site().port(), user, password);
    QVERIFY2(proxy.start(), qPrintable(proxy.errorString()));
    QVERIFY(m_window.showAndSettle());
    const QString home = "http://" + TestEnvironment::homeHost() + "/";
    // Cancelled: the browser still goes direct.
    useProxy("HTTP", proxy.port(), user, password, false);
    QVERIFY(loadHome());
    QCOMPARE(proxy.logLines("Request ("), 0);

    useProxy("HTTP", proxy.port(), user, password);
    QVERIFY(loadHome());
    QVERIFY2(proxy.requests(home) >= 1, qPrintable(proxy.log()));
    // The document and what it loads came through the proxy, with the custom header.
    const QByteArray path = "/proxied/" + QByteArray(QTest::currentDataTag()).replace(' ', '-');
    addPageWithStyle(path);
    m_window->browser()->load(home.chopped(1) + path);
    QVERIFY(TestEnvironment::waitForRequest(path + ".css"));
    // The record also holds the home page loaded just before, so other paths are passed over. The
    // proxy adds the Via header, which a direct request would not have.
    for (const RecordedRequest &request : TestEnvironment::site().requests()) {
        if (!request.path.startsWith(path))
            continue;
        QVERIFY2(request.header("Via").startsWith(TinyProxy::via()), request.header("Via").constData());
        QCOMPARE(request.header("X-Tolvaren-Agent"), QByteArray("desk 7"));
    }
    QCOMPARE(proxy.requests(home.chopped(1) + path), 1);
    QCOMPARE(proxy.requests(home.chopped(1) + path + ".css"), 1);
    // A proxy that wants a password first turns a request back and lets it through when it comes
    // again with one. One request refused and then repeated makes two request lines but one
    // upstream connection, so the first count must be larger.
    if (!user.isEmpty()) // it asked, and the password answered it
        QVERIFY(proxy.logLines("Request (") > proxy.logLines("Established connection to upstream"));
    QCOMPARE(m_window.answers().pending(), 0);

    // Back to direct: the next page does not go through the proxy (what the last page still
    // loads may).
    answerPreferences([](PreferencesDialog &d) { d.choose("ProxyTypeCbx", "Direct"); });
    choose("PreferencesAction");
    TRY_COMPARE(m_window.answers().pending(), 0);
    // Counted after the switch and just before the load, so what the earlier pages sent through
    // the proxy is not held against the direct connection.
    const int before = proxy.requests(home);
    QVERIFY(loadHome());
    QCOMPARE(proxy.requests(home), before);
    for (const RecordedRequest &request : TestEnvironment::site().requests())
        if (request.path == "/")
            QCOMPARE(request.header("Via"), QByteArray());
}

void TestTools::wrongProxyPasswordIsTriedOnce()
{
    TinyProxy proxy(TestEnvironment::site().port(), "traveller", "s3cret");
    QVERIFY2(proxy.start(), qPrintable(proxy.errorString()));
    QVERIFY(m_window.showAndSettle());
    useProxy("HTTP", proxy.port(), "traveller", "wrong");
    m_window.answers().thenPress();
    // Clicked here instead of calling loadHome(), which waits for the site to receive a request.
    // With the wrong password nothing gets past the proxy, so that wait would fail.
    m_window->findChild<QPushButton *>("TicketsBtn")->click();
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 1, 20000);
    const SeenBox box = m_window.answers().boxes().first();
    QCOMPARE(box.text, QStringLiteral("The proxy 127.0.0.1 refused the user name and password. Enter them again "
                                      "under Preferences."));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{"OK"});
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    // Another address: not one more try with them (the engine would send them unasked), and no
    // second message.
    m_window->findChild<QPushButton *>("LogInBtn")->click();
    TRY_VERIFY_WITH_TIMEOUT(view()->page()->url().host() == TestEnvironment::accountHost(), 20000);
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    // Every request asked once without them; exactly one more came with them.
    const QRegularExpression request("Request \\(file descriptor \\d+\\): [A-Z]+ (\\S+) HTTP/");
    QSet<QString> urls;
    int total = 0;
    // total counts the request lines and urls the different addresses. If the home page is asked
    // for, repeated with the password, and the account page is then asked for once, that is 3
    // lines for 2 addresses, and 3 == 2 + 1. A second try with the password would make it 4.
    for (auto it = request.globalMatch(proxy.log()); it.hasNext(); ++total)
        urls << it.next().captured(1);
    QVERIFY2(total == urls.size() + 1, qPrintable(proxy.log()));
    QCOMPARE(proxy.requests("http://" + TestEnvironment::accountHost() + "/login"), 0);
    // No request got past the proxy, neither with the wrong password nor without one.
    QCOMPARE(proxy.logLines("Established connection to upstream"), 0);
    QCOMPARE(m_window.answers().boxes().size(), 1);
}

void TestTools::socks5Proxy()
{
    SocksProxy proxy;
    QVERIFY2(proxy.start(), qPrintable(proxy.errorString()));
    QVERIFY(m_window.showAndSettle());
    useProxy("SOCKS5", proxy.port(), {}, {});
    m_window->findChild<QPushButton *>("TicketsBtn")->click();
    // The host name travels to the proxy, which resolves it (SOCKS5): the system's SOCKS proxy
    // (danted, or sshd behind ssh -D) knows no agency host, so it says so, and the page never
    // reaches the site directly.
    TRY_VERIFY2_WITH_TIMEOUT(proxy.unresolved(TestEnvironment::homeHost()) >= 1, qPrintable(proxy.log()), 20000);
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    QCOMPARE(TestEnvironment::site().requestCount("/"), 0);

    // Back to direct.
    answerPreferences([](PreferencesDialog &d) { d.choose("ProxyTypeCbx", "Direct"); });
    choose("PreferencesAction");
    TRY_COMPARE(m_window.answers().pending(), 0);
    QVERIFY(loadHome());
}

void TestTools::proxyNeedingARestartIsNotClaimed()
{
    QVERIFY(m_window.showAndSettle());
    answerPreferences([](PreferencesDialog &d) {
        d.choose("ProxyTypeCbx", "PAC script");
        d.type("ProxyScriptURLEdt", "http://wpad.lan/p.pac");
    });
    // The question comes after the preferences dialog is confirmed, so its answer is queued
    // second. Pressing "No" is what sends the test down the path where the setting is not taken.
    m_window.answers().thenPress("No");
    choose("PreferencesAction");
    TRY_COMPARE(m_window.answers().boxes().size(), 1);
    QVERIFY(m_window.answers().boxes().first().text.contains("cookies"));
    QCOMPARE(m_window.answers().boxes().first().buttons, (QStringList{"Yes", "No"}));
    // Declined: the dialog shows what is really in force.
    answerPreferences([](PreferencesDialog &d) {
        QCOMPARE(d.chosen("ProxyTypeCbx"), QStringLiteral("Direct"));
        // The script address must be gone along with the type. Had it been kept, the dialog would
        // show a setting that was declined.
        QCOMPARE(d.text("ProxyScriptURLEdt"), QString());
    }, false);
    choose("PreferencesAction");
    TRY_COMPARE(m_window.answers().pending(), 0);
    QVERIFY(loadHome()); // still browsing, direct
}

void TestTools::customHeader()
{
    QVERIFY(m_window.showAndSettle());
    auto setHeader = [&](const QString &name, const QString &value) {
        answerPreferences([=](PreferencesDialog &d) {
            d.type("HeaderNameEdt", name);
            d.type("HeaderValueEdt", value);
        });
        choose("PreferencesAction");
        TRY_COMPARE(m_window.answers().pending(), 0);
    };
    // Looks at the first request for path and tells two cases apart: an empty result means the
    // request came without the header, while "<no request>" means it did not come at all. Without
    // that mark, the checks for an absent header would pass when nothing was loaded.
    auto headerOn = [&](const QByteArray &path) {
        for (const RecordedRequest &request : TestEnvironment::site().requests())
            if (request.path == path)
                return request.header("X-Tolvaren-Agent");
        return QByteArray("<no request>");
    };

    setHeader("X-Tolvaren-Agent", QString::fromUtf8("desk 7"));
    QVERIFY(loadHome());
    // The style sheet is asked for after the document, so its request may not be in the record yet
    // when loadHome() returns.
    QVERIFY(TestEnvironment::waitForRequest("/style.css"));
    QCOMPARE(headerOn("/"), QByteArray("desk 7"));         // the document
    QCOMPARE(headerOn("/style.css"), QByteArray("desk 7")); // and what it loads

    // A name without a value sends nothing.
    setHeader("X-Tolvaren-Agent", "");
    QVERIFY(loadHome());
    QVERIFY(TestEnvironment::waitForRequest("/style.css"));
    QCOMPARE(headerOn("/"), QByteArray());
    QCOMPARE(headerOn("/style.css"), QByteArray());
}

// Most rows carry the header name X-Not-Written. The header is the last field the dialog writes,
// so a request with that name would show that it went on after refusing an earlier one.
void TestTools::refusedField_data()
{
    QTest::addColumn<QString>("type"); // as the dialog lists it
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("bypass");
    QTest::addColumn<QString>("headerName");
    QTest::addColumn<QString>("headerValue");
    QTest::addColumn<QString>("refused"); // server, port, script, bypass or header: where the dialog stops
    QTest::addColumn<QString>("message"); // as the box shows it
    const QString serverHelp = ": give a host name or an IP address.";
    QTest::newRow("quote in the server")
        << "Fixed servers" << "proxy.lan\" --renderer-cmd-prefix=xterm" << "3128" << "" << "" << "X-Not-Written" << "v"
        << "server" << "'proxy.lan\" --renderer-cmd-prefix=xterm' is not a valid proxy server" + serverHelp;
    // The type is Direct, which uses no server, and yet the text is refused: what is typed is
    // checked whatever the type. An empty server is different; it is refused for fixed servers but
    // let through in the Direct rows for the header.
    QTest::newRow("blank in the server") << "Direct" << "proxy lan" << "3128" << "" << "" << "X-Not-Written" << "v"
                                         << "server" << "'proxy lan' is not a valid proxy server" + serverHelp;
    QTest::newRow("no server for fixed servers") << "Fixed servers" << "" << "3128" << "" << "" << "X-Not-Written"
                                                 << "v" << "server" << "'' is not a valid proxy server" + serverHelp;
    QTest::newRow("no port") << "System" << "written.lan" << "" << "" << "" << "X-Not-Written" << "v" << "port"
                             << "'' is not a valid integer value.";
    // 70000 is a valid integer but above 65535, so it passes the check that stops the empty port
    // and fails the next one, which has a message of its own.
    QTest::newRow("port beyond 16 bits") << "System" << "written.lan" << "70000" << "" << "" << "X-Not-Written" << "v"
                                         << "port" << "'70000' is not a valid port number (0 to 65535)";
    const QString scriptHelp = ": give an address such as http://wpad.example/proxy.pac.";
    QTest::newRow("no script for a PAC script") << "PAC script" << "" << "3128" << "" << "" << "X-Not-Written" << "v"
                                                << "script" << "'' is not a valid script URL" + scriptHelp;
    QTest::newRow("script not an address") << "PAC script" << "" << "3128" << "wpad/proxy.pac" << "" << "X-Not-Written"
                                           << "v" << "script"
                                           << "'wpad/proxy.pac' is not a valid script URL" + scriptHelp;
    QTest::newRow("quote in the script")
        << "PAC script" << "" << "3128" << "http://wpad.lan/p.pac\" --no-sandbox" << "" << "X-Not-Written" << "v"
        << "script" << "'http://wpad.lan/p.pac\" --no-sandbox' is not a valid script URL" + scriptHelp;
    const QString bypassHelp = ": give host patterns such as *.example.com or 10.0.0.0/8, separated by ';'";
    QTest::newRow("blank in the bypass list")
        << "Fixed servers" << "proxy.lan" << "3128" << "" << "*.lan --no-sandbox" << "X-Not-Written" << "v" << "bypass"
        << "'*.lan --no-sandbox' is not a valid bypass list" + bypassHelp;
    QTest::newRow("quote in the bypass list") << "Fixed servers" << "proxy.lan" << "3128" << "" << "*.lan;\"x"
                                              << "X-Not-Written" << "v" << "bypass"
                                              << "'*.lan;\"x' is not a valid bypass list" + bypassHelp;
    // Begins with the closing quote, so a row puts the opening quote and the name in front: "'X
    // Agent" followed by this text reads "'X Agent' is not a valid header name".
    const QString nameHelp = "' is not a valid header name: use letters, digits and !#$%&'*+-.^_`|~ only.";
    const QString valueRefused = "The header value may not contain line breaks or NUL characters.";
    QTest::newRow("blank in the header name") << "Direct" << "" << "3128" << "" << "" << "X Agent" << "v" << "header"
                                              << "'X Agent" + nameHelp;
    QTest::newRow("colon in the header name") << "Direct" << "" << "3128" << "" << "" << "X-Agent:" << "v"
                                              << "header" << "'X-Agent:" + nameHelp;
    // In a regular expression "$" also matches just before a final line break, so a name check
    // that relies on it would let this name through.
    QTest::newRow("line break after the header name") << "Direct" << "" << "3128" << "" << "" << "X-Agent\n" << "v"
                                                      << "header" << "'X-Agent\n" + nameHelp;
    // If the break were sent as typed, the second line would arrive as a header of its own.
    // refusedField() therefore also looks for X-Injected in the requests.
    QTest::newRow("line break in the header value") << "Direct" << "" << "3128" << "" << "" << "X-Agent"
                                                    << "v\r\nX-Injected: 1" << "header" << valueRefused;
    // The NUL is added as a QChar because a string made from a plain literal would end at it, and
    // the "w" would be lost.
    QTest::newRow("NUL in the header value") << "Direct" << "" << "3128" << "" << "" << "X-Agent"
                                             << QString("v") + QChar(0) + "w" << "header" << valueRefused;
}

// The dialog writes its fields in order and stops at one it cannot use, with its message: the
// fields before it are written, that one and those after it are not, and nothing is applied.
void TestTools::refusedField()
{
    QFETCH(QString, type);
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, script);
    QFETCH(QString, bypass);
    QFETCH(QString, headerName);
    QFETCH(QString, headerValue);
    QFETCH(QString, refused);
    QFETCH(QString, message);
    const QStringList order = {"server", "port", "script", "bypass", "header"};
    // True when the refused field comes after the given one. With "script" refused (position 2),
    // server (0) and port (1) are written, while script itself, bypass and header are not. The
    // list above must keep the order in which the dialog writes its fields.
    const auto written = [&](const char *field) { return order.indexOf(refused) > order.indexOf(field); };
    QVERIFY(m_window.showAndSettle());
    answerPreferences([=](PreferencesDialog &d) {
        d.choose("ProxyTypeCbx", type);
        d.type("ProxyServerEdt", server);
        d.type("ProxyPortEdt", port);
        d.type("ProxyUsernameEdt", "not written");
        d.type("ProxyScriptURLEdt", script);
        d.type("ProxyByPassListEdt", bypass);
        d.type("HeaderNameEdt", headerName);
        d.type("HeaderValueEdt", headerValue);
    });
    m_window.answers().thenPress();
    choose("PreferencesAction");
    TRY_COMPARE(m_window.answers().boxes().size(), 1);
    const SeenBox box = m_window.answers().boxes().first();
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, ErrorDisplay::applicationTitle());
    QCOMPARE(box.buttons, QStringList{"OK"});
    const TProxySettings proxy = m_window->browser()->proxySettings();
    // The type is expected in each row, even when the server, the first field that can be refused,
    // stops the dialog: it is written before any of them.
    QCOMPARE(QString::fromLatin1(ProxyKinds::of(proxy.type).caption), type);
    QCOMPARE(proxy.server, written("server") ? server : QString());
    // A field that was not reached keeps its starting value, which is 80 for the port and empty
    // for the others. The user name has no check of its own here and is written between port and
    // script, so it follows the port.
    QCOMPARE(proxy.port, written("port") ? port.toInt() : 80);
    QCOMPARE(proxy.username, written("port") ? QStringLiteral("not written") : QString());
    QCOMPARE(proxy.scriptUrl, written("script") ? script : QString());
    QCOMPARE(proxy.byPassList, written("bypass") ? bypass : QString());
    QCOMPARE(m_window->browser()->customHeader().name, QString());
    if (refused == "header") {
        // Set on the component directly, such a header is never sent either.
        m_window->browser()->setCustomHeader({headerName, headerValue});
    }
    // The stored type may by now be fixed servers or a PAC script, but since nothing was applied
    // the home page still has to reach the site directly.
    QVERIFY(loadHome()); // still browsing, direct
    for (const RecordedRequest &request : TestEnvironment::site().requests()) {
        QVERIFY(request.header("X-Agent").isEmpty());
        QVERIFY(request.header("X-Injected").isEmpty());
        QVERIFY(request.header("X Agent").isEmpty());
        QVERIFY(request.header("X-Not-Written").isEmpty());
    }
}

void TestTools::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("Ok") << true;
    QTest::newRow("Cancel") << false;
}

void TestTools::enterPressesTheFocusedButton()
{
    QFETCH(bool, ok);
    QVERIFY(m_window.showAndSettle());
    bool closed = false;
    m_window.answers().then([&, ok](QWidget *widget) {
        PreferencesDialog d(widget);
        auto *dialog = qobject_cast<QDialog *>(d.widget());
        auto *server = d.child<QLineEdit>("ProxyServerEdt");
        auto *button = d.child<QPushButton>(ok ? "OkBtn" : "CancelBtn");
        d.type("ProxyServerEdt", "entered.lan");
        // Closes the dialog before failing, as QFAIL leaves the lambda at once. A missing child is
        // caught here, before the pointers are used.
        if (!dialog || !server || !button || !d.problems().isEmpty()) {
            d.cancel();
            QFAIL(qPrintable(d.problems().join(QLatin1Char('\n'))));
        }
        // Enter in a field does not close the dialog; on a button it presses that button.
        QTest::keyClick(server, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        button->setFocus();
        // Qt has two codes for this key, Key_Return for the main keyboard and Key_Enter for the
        // keypad. One row uses each, so both are tried on a button.
        QTest::keyClick(button, ok ? Qt::Key_Return : Qt::Key_Enter);
        closed = !dialog->isVisible();
        // Ends a dialog that the key did not close. The test then fails at the check of closed
        // below instead of waiting on an open dialog.
        if (!closed)
            dialog->reject();
    });
    choose("PreferencesAction");
    TRY_COMPARE(m_window.answers().pending(), 0);
    QVERIFY(closed);
    // The text was typed in both rows, so the server tells which button was really pressed: Ok
    // passes it on, and Cancel leaves the setting empty.
    QCOMPARE(m_window->browser()->proxySettings().server, ok ? QStringLiteral("entered.lan") : QString());
}

// The moc file included after this is needed because the Q_OBJECT class is declared in a source
// file and not in a header; without it the class's meta-object code is not linked in.
TOLVAREN_TEST_MAIN(TestTools)
#include "tst_tools.moc"
