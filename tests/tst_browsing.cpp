// Everyday browsing with the real engine and the local site: the page shortcuts, the page state in
// the status bar, downloads into Documents and full screen asked for by a page.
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
#include "X11Windows.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

// A name as the agency's guides are named: longer than the status panel.
static const QString LongPersianName = QStringLiteral(
    "راهنمای کامل سفر خانوادگی به جزیره‌های کیش و قشم و هرمز در تعطیلات نوروز.pdf");

class TestBrowsing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shortcuts_data();
    void shortcuts();
    void loadingState_data();
    void loadingState();
    void hoveredLinkInStatusBar();
    void downloads_data();
    void downloads();
    void downloadsNeverOverwrite();
    void downloadInterrupted();
    void longDownloadPathGivesWayToItsFigure();
    void fullScreenByThePage();
    void escapeLeavesFullScreen();
    void movingClosesOnlyTheEnginesPopups();
    void navigationControls();
    void popupDrivesTheMainWindow();

private:
    QWebEngineView *view() const { return m_window.view(); }
    TStatusBar *statusBar() const { return m_window.statusBar(); }
    QString documents() const { return QDir(m_home->path()).filePath("Documents"); }
    // Status texts as the window showed them, one per download event.
    void recordDownloadTexts();
    // The engine's download objects, as it hands them out.
    void recordDownloadRequests();

    WindowFixture m_window;
    std::unique_ptr<QTemporaryDir> m_home;
    QStringList m_texts;
    QList<QPointer<QWebEngineDownloadRequest>> m_requests;
};

void TestBrowsing::initTestCase()
{
    SiteServer &site = TestEnvironment::site();
    const QByteArray home = TestEnvironment::homeHost();
    Route slow;
    slow.host = home;
    slow.delayMs = 1500;
    slow.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    slow.body = "<html><head><title>slow</title></head><body><a id='next' href='/'>home</a></body></html>";
    site.addRoute("/slow", slow);
    Route broken;
    broken.host = home;
    broken.dropConnection = true;
    site.addRoute("/broken", broken);

    auto download = [&](const QByteArray &path, const QByteArray &disposition, qint64 size, bool chunked) {
        Route route;
        route.host = home;
        route.headers = {{"Content-Type", "application/octet-stream"}, {"Content-Disposition", disposition}};
        route.generatedSize = size;
        route.chunked = chunked;
        route.chunkDelayMs = 30; // slow enough for progress reports
        site.addRoute(path, route);
    };
    download("/dl/known", "attachment; filename=\"known.bin\"", 2 * 1024 * 1024, false);
    download("/dl/unknown", "attachment; filename=\"unknown.bin\"", 2 * 1024 * 1024, true);
    download("/dl/hostile", "attachment; filename=\"../../../outside.sh\"", 1000, false);
    download("/dl/same", "attachment; filename=\"same.txt\"", 5000, false);
    download("/dl/persian", "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(LongPersianName), 2 * 1024 * 1024,
             false);

    // Breaks off a quarter of the way, as often as the engine tries again on its own (five times).
    Route flaky;
    flaky.host = home;
    flaky.headers = {{"Content-Type", "application/octet-stream"},
                     {"Content-Disposition", "attachment; filename=\"flaky.bin\""}};
    flaky.generatedSize = 1024 * 1024;
    flaky.chunkDelayMs = 30;
    flaky.dropAfterBytes = 256 * 1024;
    flaky.drops = 5;
    site.addRoute("/dl/flaky", flaky);
}

void TestBrowsing::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toLocal8Bit()); // Documents is $HOME/Documents here
    qunsetenv("XDG_CONFIG_HOME");
    m_texts.clear();
    m_requests.clear();
    m_window.setUp();
}

void TestBrowsing::cleanup()
{
    m_window.tearDown();
}

void TestBrowsing::shortcuts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("path");
    const QByteArray store = TestEnvironment::storeHost();
    QTest::newRow("questions") << "QuestionsBtn" << store << QByteArray("/store/fa/freepage/page/prm/435");
    QTest::newRow("guide") << "GuideBtn" << store << QByteArray("/store/fa/freepage/prm/231");
    QTest::newRow("tickets") << "TicketsBtn" << TestEnvironment::homeHost() << QByteArray("/");
    QTest::newRow("airlines") << "AirlinesBtn" << store << QByteArray("/store/fa/freepage/prm/205");
    QTest::newRow("sign up") << "SignUpBtn" << store << QByteArray("/store/fa/signup");
    QTest::newRow("airports") << "AirportsBtn" << store << QByteArray("/store/fa/partners");
    QTest::newRow("log in") << "LogInBtn" << TestEnvironment::accountHost() << QByteArray("/login");
}

void TestBrowsing::shortcuts()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, path);
    QVERIFY(m_window.showAndSettle());
    QTest::mouseClick(m_window->findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(TestEnvironment::waitForRequest(path, host));
    // The page itself is the first thing asked for, and only that page.
    const QList<RecordedRequest> requests = TestEnvironment::site().requests();
    const RecordedRequest first = requests.first();
    QStringList asked; // what, for what, from where: enough to tell a late request of the page before
    for (const RecordedRequest &request : requests)
        asked << QString::fromLatin1(request.method + ' ' + request.host + request.target + " (" + request.header("Sec-Fetch-Dest")
                                     + ", from " + request.header("Referer") + ')');
    QVERIFY2(first.host == host, qPrintable(asked.join(QStringLiteral("; "))));
    QCOMPARE(first.target, path);
    QCOMPARE(first.method, QByteArray("GET"));
    TRY_COMPARE(view()->page()->url().host().toLatin1(), host);
}

void TestBrowsing::loadingState_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("slow page") << "/slow";
    QTest::newRow("failing page") << "/broken";
}

void TestBrowsing::loadingState()
{
    QFETCH(QString, path);
    QVERIFY(m_window.showAndSettle());
    auto *reload = m_window->findChild<QPushButton *>("ReloadBtn");
    auto *stop = m_window->findChild<QPushButton *>("StopBtn");
    auto *back = m_window->findChild<QPushButton *>("BackBtn");
    struct State {
        QString panel;
        bool reload, stop;
    };
    QList<State> seen;
    // Connected after the window, so this sees the controls as the window left them.
    connect(m_window->browser(), &TWebBrowser::loadingStateChanged, this,
            [&] { seen.append({statusBar()->panelText(0), reload->isEnabled(), stop->isEnabled()}); });

    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + path);
    TRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty() && seen.last().panel == "Finished", 20000);
    QCOMPARE(seen.first().panel, QStringLiteral("Loading..."));
    QVERIFY(!seen.first().reload && seen.first().stop);
    QVERIFY(seen.last().reload && !seen.last().stop);
    for (const State &state : std::as_const(seen)) {
        QVERIFY(state.panel == "Loading..." || state.panel == "Finished");
        QVERIFY(!(state.reload && state.stop));
    }
    TRY_VERIFY(back->isEnabled()); // the home page is behind
    QVERIFY(!m_window->findChild<QPushButton *>("ForwardBtn")->isEnabled());
}

void TestBrowsing::hoveredLinkInStatusBar()
{
    QVERIFY(m_window.showAndSettle());
    QVERIFY(PageDriver::hover(view(), "nav-login"));
    const QString target = PageDriver::evaluate(view()->page(), "document.getElementById('nav-login').href").toString();
    QVERIFY(target.contains("/login/"));
    TRY_COMPARE(statusBar()->panelText(1), target);
}

void TestBrowsing::recordDownloadTexts()
{
    connect(m_window->browser(), &TWebBrowser::downloadUpdated, this,
            [this] { m_texts << statusBar()->panelText(1); });
}

void TestBrowsing::recordDownloadRequests()
{
    connect(TestEnvironment::engine().profile(), &QWebEngineProfile::downloadRequested, m_window,
            [this](QWebEngineDownloadRequest *request) { m_requests << request; });
}

// The form of a download's text while it runs: with its size known, how much of it is done; without,
// how many bytes came.
static QRegularExpression runningText(const QString &path, bool sizeKnown)
{
    return QRegularExpression(QString::fromLatin1(sizeKnown ? "^%1 : (\\d+)%$" : "^%1 : (\\d+) bytes received$")
                                  .arg(QRegularExpression::escape(path)));
}

// Every text but the last tells progress in the given form, within bounds; the last is the end.
static void verifyRunThenCompleted(const QStringList &texts, const QString &path, bool sizeKnown, qint64 size)
{
    QVERIFY(!texts.isEmpty());
    QCOMPARE(texts.last(), path + " completed");
    const QRegularExpression running = runningText(path, sizeKnown);
    for (const QString &text : texts.first(texts.size() - 1)) {
        const QRegularExpressionMatch match = running.match(text);
        QVERIFY2(match.hasMatch(), qPrintable("unexpected \"" + text + "\" in\n" + texts.join('\n')));
        QVERIFY(match.captured(1).toLongLong() <= (sizeKnown ? 100 : size));
    }
}

void TestBrowsing::downloads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sizeKnown");
    QTest::newRow("known size") << "/dl/known" << "known.bin" << qint64(2 * 1024 * 1024) << true;
    QTest::newRow("unknown size") << "/dl/unknown" << "unknown.bin" << qint64(2 * 1024 * 1024) << false;
    QTest::newRow("hostile name") << "/dl/hostile" << "outside.sh" << qint64(1000) << true;
}

void TestBrowsing::downloads()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(bool, sizeKnown);
    QVERIFY(m_window.showAndSettle());
    recordDownloadTexts();
    recordDownloadRequests();
    // Chromium names a file from the server's header; the target must still be inside Documents.
    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + path);
    TRY_VERIFY_WITH_TIMEOUT(!m_texts.isEmpty() && m_texts.last().endsWith(" completed"), 30000);

    const QString target = m_texts.last().chopped(int(strlen(" completed")));
    QCOMPARE(QFileInfo(target).absolutePath(), documents());
    QVERIFY2(QFileInfo(target).fileName().endsWith(file), qPrintable(target));
    QCOMPARE(QFileInfo(target).size(), size);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), SiteServer::generatedBody(size));
    verifyRunThenCompleted(m_texts, target, sizeKnown, size);
    if (QTest::currentTestFailed())
        return;
    if (size > 1024 * 1024) // it runs for a second or so: the engine reports progress meanwhile
        QVERIFY2(m_texts.size() >= 2, qPrintable(m_texts.join('\n')));
    // Nothing was written outside Documents.
    QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Documents"});
    // Done and reported: the engine's object for it is gone.
    QCOMPARE(m_requests.size(), 1);
    TRY_VERIFY(m_requests.first().isNull());
}

void TestBrowsing::downloadsNeverOverwrite()
{
    QDir().mkpath(documents());
    QFile mine(QDir(documents()).filePath("same.txt"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own notes");
    mine.close();

    QVERIFY(m_window.showAndSettle());
    recordDownloadTexts();
    // Two at once, the way a page's two download links would start them.
    const QUrl url(QString::fromLatin1(HomeSiteUrl) + "/dl/same");
    view()->page()->download(url);
    view()->page()->download(url);
    TRY_VERIFY_WITH_TIMEOUT(m_texts.filter(QRegularExpression(" completed$")).size() == 2, 30000);

    QFile again(mine.fileName());
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("the user's own notes"));
    QStringList files = QDir(documents()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"same (1).txt", "same (2).txt", "same.txt"}));
    for (const char *name : {"same (1).txt", "same (2).txt"})
        QCOMPARE(QFileInfo(QDir(documents()).filePath(QString::fromUtf8(name))).size(), 5000);
}

// The engine tries again by itself after a break: the download runs on to its end, and nothing
// says it failed or was canceled meanwhile. (One it gives up on: tst_faults_downloads.)
void TestBrowsing::downloadInterrupted()
{
    QVERIFY(m_window.showAndSettle());
    recordDownloadTexts();
    recordDownloadRequests();
    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + "/dl/flaky");
    QVERIFY(Wait::until([this] { return !m_texts.filter(QRegularExpression(" (completed|failed: .*|canceled)$")).isEmpty(); },
                        30000));
    const QString flaky = QDir(documents()).filePath("flaky.bin");
    verifyRunThenCompleted(m_texts, flaky, true, 1024 * 1024);
    QCOMPARE(TestEnvironment::site().requestCount("/dl/flaky"), 6); // it broke off five times
    QFile whole(flaky);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QCOMPARE(whole.readAll(), SiteServer::generatedBody(1024 * 1024));
    // Every request the engine handed out for it is released.
    TRY_VERIFY(std::all_of(m_requests.cbegin(), m_requests.cend(), [](const auto &r) { return r.isNull(); }));
}

// The status panel shows the end of the file's name and the figure, whatever the path's length; the
// path gives way in its middle. The panel's text stays whole (assistive technologies read it).
void TestBrowsing::longDownloadPathGivesWayToItsFigure()
{
    QVERIFY(m_window.showAndSettle());
    statusBar()->show(); // as it is once the window has left full screen
    auto *panel = statusBar()->findChild<QLabel *>("panel1");
    QVERIFY(panel);
    struct Seen {
        QString text, shown;
    };
    QList<Seen> seen;
    connect(m_window->browser(), &TWebBrowser::downloadUpdated, this,
            [&] { seen.append({statusBar()->panelText(1), panel->text()}); });
    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + "/dl/persian");
    QVERIFY(Wait::until([&] { return !seen.isEmpty() && seen.last().text.endsWith(" completed"); }, 30000));

    const QString path = QDir(documents()).filePath(LongPersianName);
    QVERIFY(QFileInfo(path).isFile());
    static const QRegularExpression tails(QStringLiteral("^( : \\d+%| completed)$"));
    auto verifyShown = [&](const Seen &one) {
        QVERIFY2(one.text.startsWith(path), qPrintable(one.text));
        const QString tail = one.text.mid(path.size());
        QVERIFY2(tails.match(tail).hasMatch(), qPrintable(one.text));
        // The path's two ends around an ellipsis, then the tail as it is.
        QVERIFY2(one.shown.endsWith(tail), qPrintable(one.shown));
        const QString kept = one.shown.chopped(tail.size());
        const QString ellipsis = kept.contains(QChar(0x2026)) ? QString(QChar(0x2026)) : QStringLiteral("...");
        const qsizetype mark = kept.indexOf(ellipsis);
        QVERIFY2(mark > 0, qPrintable(one.shown));
        // A letter cut from its neighbour keeps its joined form through a zero-width joiner.
        const QChar joiner(0x200D);
        QString start = kept.left(mark);
        QString end = kept.mid(mark + ellipsis.size());
        if (start.endsWith(joiner))
            start.chop(1);
        if (end.startsWith(joiner))
            end.remove(0, 1);
        QVERIFY2(!start.isEmpty() && path.startsWith(start), qPrintable(one.shown));
        QVERIFY2(path.endsWith(end) && end.endsWith(QStringLiteral("نوروز.pdf")), qPrintable(one.shown));
        QVERIFY2(panel->fontMetrics().horizontalAdvance(one.shown) <= panel->contentsRect().width(),
                 qPrintable(one.shown));
    };
    QVERIFY2(seen.size() >= 2, "no progress reported"); // 2 MiB in pieces of 64 KiB, 30 ms apart
    for (const Seen &one : std::as_const(seen)) {
        verifyShown(one);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(panel->accessibleName(), path + " completed");

    // Narrower, the panel shortens the path again.
    const int narrower = panel->width() * 2 / 3;
    panel->setFixedWidth(narrower);
    QVERIFY(Wait::until([&] { return panel->width() == narrower; }));
    QCOMPARE(statusBar()->panelText(1), path + " completed");
    verifyShown({statusBar()->panelText(1), panel->text()});
}

void TestBrowsing::fullScreenByThePage()
{
    if (!X11Windows::windowManagerRunning())
        QSKIP("full screen needs a window manager on the display");
    // A task bar the window manager keeps free: full screen covers it all the same.
    X11Windows::ReservedStrip taskBar(40);
    QScreen *screen = m_window->screen();
    TRY_COMPARE(screen->availableGeometry().height(), screen->geometry().height() - 40);
    QVERIFY(m_window.showAndSettle());
    QWidget *topBar = m_window->findChild<QWidget *>("NavControlPnl");
    QWidget *MainPnl = m_window->findChild<QWidget *>("MainPnl");
    QWidget *browserArea = m_window->findChild<QWidget *>("BrowserHost");
    QVERIFY(!statusBar()->isVisible());
    m_window->showMaximized();
    // Maximized by the window manager, not only asked for: as it is long before a user clicks.
    TRY_VERIFY(X11Windows::isMaximized(quint32(m_window->winId())));

    QSignalSpy requests(m_window->browser(), &TWebBrowser::fullScreenModeChanged);
    QVERIFY(PageDriver::click(view(), "enter-fullscreen")); // a real click: the page may ask
    TRY_COMPARE(requests.size(), 1);
    TRY_VERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    TRY_VERIFY(m_window->isFullScreen());
    QVERIFY(!topBar->isVisible());
    QVERIFY(!statusBar()->isVisible());
    QVERIFY(m_window->findChild<QWidget *>("GreetingPnl")->isVisible());
    TRY_COMPARE(m_window->geometry(), screen->geometry()); // the task bar's strip too
    QCOMPARE(m_window->frameGeometry(), m_window->geometry()); // no frame
    TRY_COMPARE(browserArea->geometry(), QRect(291, 1, 700, MainPnl->height() - 2));
    QCOMPARE(MainPnl->height(), screen->geometry().height());
    QCOMPARE(m_window->browser()->browserCount(), 1); // the same browser, not a new one

    PageDriver::evaluate(view()->page(), "document.exitFullscreen()");
    TRY_VERIFY(!m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    TRY_VERIFY(!m_window->isFullScreen());
    TRY_VERIFY(!m_window->isMaximized());
    TRY_VERIFY(topBar->isVisible());
    QVERIFY(statusBar()->isVisible()); // shown for the first time
    QCOMPARE(browserArea->geometry().topLeft(), QPoint(291, 41));
    QCOMPARE(TestEnvironment::site().requestCount("/", TestEnvironment::homeHost()), 0);
}

void TestBrowsing::escapeLeavesFullScreen()
{
    QVERIFY(m_window.showAndSettle());
    QVERIFY(PageDriver::click(view(), "enter-fullscreen"));
    TRY_VERIFY(m_window->isFullScreen());
    TRY_COMPARE(PageDriver::evaluate(view()->page(), "!!document.fullscreenElement").toBool(), true);

    QTest::keyClick(view()->focusProxy(), Qt::Key_Escape);
    // The page is told, and the window follows it out.
    TRY_COMPARE(PageDriver::evaluate(view()->page(), "!!document.fullscreenElement").toBool(), false);
    TRY_VERIFY(!m_window->isFullScreen());
    QVERIFY(!m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    TRY_VERIFY(m_window->findChild<QWidget *>("NavControlPnl")->isVisible());

    // Outside full screen Escape is the page's own.
    QVERIFY(PageDriver::evaluate(view()->page(), "window.escapes = 0; document.addEventListener('keydown', "
                                                 "e => { if (e.key === 'Escape') ++window.escapes; }); true")
                .toBool());
    QTest::keyClick(view()->focusProxy(), Qt::Key_Escape);
    TRY_COMPARE(PageDriver::evaluate(view()->page(), "window.escapes").toInt(), 1);
}

void TestBrowsing::movingClosesOnlyTheEnginesPopups()
{
    QVERIFY(m_window.showAndSettle());
    m_window->showNormal();
    TRY_VERIFY(!m_window->isMaximized());
    QVERIFY(PageDriver::evaluate(view()->page(),
                                 "document.body.insertAdjacentHTML('afterbegin', '<select id=\"cities\" "
                                 "style=\"position:fixed;left:20px;top:20px;width:200px\"><option>تهران</option>"
                                 "<option>شیراز</option><option>کیش</option></select>'); true")
                .toBool());
    QVERIFY(PageDriver::click(view(), "cities"));
    TRY_VERIFY(QApplication::activePopupWidget());
    QPointer<QWidget> list = QApplication::activePopupWidget();
    m_window->move(m_window->pos() + QPoint(30, 20));
    TRY_VERIFY(!list || !list->isVisible()); // it would stay behind at the old place

    // A menu of the program's own stays open while the window moves.
    QMenu menu;
    menu.addAction(QStringLiteral("Take snapshot..."));
    menu.popup(m_window->mapToGlobal(QPoint(100, 100)));
    TRY_VERIFY(menu.isVisible());
    const QPoint before = m_window->pos();
    m_window->move(before + QPoint(-30, -20));
    TRY_VERIFY(m_window->pos() != before);
    QVERIFY(menu.isVisible());
    menu.close();
}

void TestBrowsing::navigationControls()
{
    QVERIFY(m_window.showAndSettle());
    auto button = [&](const char *name) { return m_window->findChild<QPushButton *>(name); };
    const QString home = view()->page()->url().toString();
    auto visit = [&](QPushButton *control, const QByteArray &path, const QByteArray &host) {
        TestEnvironment::site().clearRequests();
        control->click(); // hidden controls: clicked as the program would
        return TestEnvironment::waitForRequest(path, host);
    };

    // Go: the address box's text.
    auto *address = m_window->findChild<QComboBox *>("URLCbx");
    address->setEditText(QString::fromLatin1(StoreSiteUrl) + "/store/fa/partners/");
    QVERIFY(visit(button("GoBtn"), "/store/fa/partners/", TestEnvironment::storeHost()));
    TRY_COMPARE(statusBar()->panelText(0), QStringLiteral("Finished"));
    TRY_VERIFY(button("BackBtn")->isEnabled());

    // Back and Forward walk the history; the engine's cache may answer, so the page tells.
    button("BackBtn")->click();
    TRY_COMPARE(view()->page()->url().toString(), home);
    TRY_VERIFY(button("ForwardBtn")->isEnabled());
    button("ForwardBtn")->click();
    TRY_COMPARE(view()->page()->url().host().toLatin1(), TestEnvironment::storeHost());
    TRY_VERIFY(!button("ForwardBtn")->isEnabled());

    // Reload asks the server again.
    TRY_VERIFY(button("ReloadBtn")->isEnabled());
    QVERIFY(visit(button("ReloadBtn"), "/store/fa/partners/", TestEnvironment::storeHost()));
    TRY_COMPARE(statusBar()->panelText(0), QStringLiteral("Finished"));

    // Stop ends a load that would take long: the loading state says Finished before the page came.
    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + "/slow");
    TRY_VERIFY(button("StopBtn")->isEnabled());
    QCOMPARE(statusBar()->panelText(0), QStringLiteral("Loading..."));
    button("StopBtn")->click();
    TRY_COMPARE(statusBar()->panelText(0), QStringLiteral("Finished"));
    QVERIFY(button("ReloadBtn")->isEnabled());
    QVERIFY(!button("StopBtn")->isEnabled());
    // A later page loads; the stopped one never made it into the history.
    QVERIFY(visit(button("TicketsBtn"), "/", TestEnvironment::homeHost()));
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    TRY_COMPARE(view()->page()->url().host().toLatin1(), TestEnvironment::homeHost());
    for (const QWebEngineHistoryItem &item : view()->page()->history()->items())
        QVERIFY2(item.url().path() != "/slow", qPrintable(item.url().toString()));
}

void TestBrowsing::popupDrivesTheMainWindow()
{
    QVERIFY(m_window.showAndSettle());
    recordDownloadTexts();
    QVERIFY(PageDriver::click(view(), "open-popup"));
    TRY_COMPARE(TWebBrowserProbe::popupViews(*m_window->browser()).size(), 1);
    QWebEngineView *popup = TWebBrowserProbe::popupViews(*m_window->browser()).first();
    QVERIFY(PageDriver::waitForLoaded(popup->page()));
    TRY_COMPARE(statusBar()->panelText(0), QStringLiteral("Finished"));

    // Its loading state, its hovered links and its downloads reach the main window's status bar.
    QStringList panel0;
    connect(m_window->browser(), &TWebBrowser::loadingStateChanged, this,
            [&] { panel0 << statusBar()->panelText(0); });
    popup->page()->load(QUrl(QString::fromLatin1(HomeSiteUrl) + "/slow"));
    TRY_VERIFY_WITH_TIMEOUT(panel0.contains("Loading...") && panel0.last() == "Finished", 20000);
    QVERIFY(PageDriver::hover(popup, "next"));
    TRY_COMPARE(statusBar()->panelText(1), QString::fromLatin1(HomeSiteUrl) + "/");
    popup->page()->load(QUrl(QString::fromLatin1(HomeSiteUrl) + "/dl/same"));
    TRY_VERIFY_WITH_TIMEOUT(!m_texts.isEmpty() && m_texts.last().endsWith(" completed"), 30000);
    QCOMPARE(QFileInfo(m_texts.last().chopped(int(strlen(" completed")))).absolutePath(), documents());
    // The main browser stayed where it was.
    QCOMPARE(view()->page()->url().host().toLatin1(), TestEnvironment::homeHost());
    QCOMPARE(TestEnvironment::site().requestCount("/", TestEnvironment::homeHost()), 0);
}

TOLVAREN_TEST_MAIN(TestBrowsing)
#include "tst_browsing.moc"
