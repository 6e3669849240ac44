// The main window with the real engine: its controls, docking and centring, the wallpaper, the
// style, and the browser's creation against the local site.
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"
#include "ui/widgets/TStatusBar.h"
#include "ui/widgets/TStyleManager.h"
#include "engine/process/TEngine.h"
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "X11Windows.h"

#include <QBuffer>
#include <QComboBox>
#include <QtEndian>
#include <QImage>
#include <QPaintEvent>
#include <QPushButton>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <optional>

namespace {

QtMessageHandler g_previousHandler = nullptr;
QStringList g_wallpaperWarnings;

void countWallpaperWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "tolvaren.wallpaper")
        g_wallpaperWarnings << message;
    g_previousHandler(type, context, message);
}

const QString HomeTitle = QStringLiteral("تولوارن | آژانس مسافرتی");

QRgb pixel(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixel(at);
}

// A Windows bitmap whose left half is `left` and right half `right`.
void writeBitmap(const QString &path, QColor left, QColor right, QSize size = {64, 32})
{
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            image.setPixelColor(x, y, x < size.width() / 2 ? left : right);
    QVERIFY(image.save(path, "BMP"));
}

// A large one-colour Windows bitmap (8 bits a pixel, so the file stays at one byte a pixel).
void writeLargeBitmap(const QString &path, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable({colour.rgb()});
    image.fill(0);
    QVERIFY(image.save(path, "BMP"));
}

// Records the regions of the paints a widget gets.
struct PaintRecorder : QObject {
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    bool painted(QPoint at) const
    {
        return std::any_of(regions.begin(), regions.end(), [&](const QRegion &region) { return region.contains(at); });
    }
    QList<QRegion> regions;
};

// Counts the events of one type that an object receives, calling seen() before each is handled.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *target, QEvent::Type type, std::function<void()> seen = {})
        : m_type(type), m_seen(std::move(seen))
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type) {
            ++count;
            if (m_seen)
                m_seen();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

// Where the window is when its page's bottom is looked at.
enum class WindowState { Maximized, Normal, MaximizedOnSmallScreen, FullScreen, AfterFullScreen };

} // namespace

Q_DECLARE_METATYPE(WindowState)

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsAtStart_data();
    void controlsAtStart();
    void docking();
    void centring_data();
    void centring();
    void recentresAfterMaximizeAndRestore();
    void pageBottomIsOnScreen_data();
    void pageBottomIsOnScreen();
    void wallpaper_data();
    void wallpaper();
    void wallpaperFollowsTheFile();
    void wallpaperFollowsTheWindowSize();
    void wallpaperReadyForTheFirstPaint();
    void installedWallpaper_data();
    void installedWallpaper();
    void largeWallpaperNeverBlocksAPaint();
    void staleWallpaperNeverWins();
    void styleColours();
    void unknownStyleIsReportedOnce();
    void homeAskedBeforeTheWindowIsBuilt();
    void pageIsShownByTheSoftwareRenderer();
    void windowIsNotRecreatedOnceShown();
    void popupOpensInItsOwnWindow();

private:
    void showAtOuterSize(int width, int height);
    void bringTo(WindowState state);
    TWallpaper *picture() const { return m_window->findChild<TWallpaper *>(); }
    void waitForWallpaper();
    QPoint wallpaperSpot() const { return {5, m_window->height() / 2}; }

    WindowFixture m_window;
    QTemporaryDir m_dir;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(TStyleManager::trySetStyle("Cobalt XEMedia"));
    QVERIFY(QDir::setCurrent(m_dir.path())); // where the window looks for wallpaper.bmp
    g_previousHandler = qInstallMessageHandler(countWallpaperWarnings);
}

void TestMainWindow::init()
{
    QFile::remove("wallpaper.bmp");
    m_window.setUp();
}

void TestMainWindow::cleanup()
{
    m_window.tearDown();
}

void TestMainWindow::showAtOuterSize(int width, int height)
{
    m_window->showNormal();
    QVERIFY(Wait::windowExposed(m_window));
    const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
    m_window->resize(width - frame.width(), height - frame.height());
    TRY_COMPARE(m_window->frameGeometry().size(), QSize(width, height));
}

// Paints the window, then waits until the picture that paint asked for is decoded (or refused).
void TestMainWindow::waitForWallpaper()
{
    QVERIFY(picture());
    m_window->grab();
    if (picture()->isDecoding()) {
        QSignalSpy decoded(picture(), &TWallpaper::pictureChanged);
        QVERIFY(decoded.wait(60000));
        QVERIFY(!picture()->isDecoding());
    }
}

void TestMainWindow::controlsAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    auto row = [](const char *name, bool visible, bool enabled) { QTest::newRow(name) << name << visible << enabled; };
    row("QuestionsBtn", true, true);
    row("GuideBtn", true, true);
    row("TicketsBtn", true, true);
    row("AirlinesBtn", true, true);
    row("AirportsBtn", true, true);
    row("SignUpBtn", true, true);
    row("LogInBtn", true, true);
    row("BackBtn", false, false);
    row("StopBtn", false, false);
    row("ConfigBtn", false, true);
    row("GoBtn", false, true);
    row("StatusBar", false, true);
    row("DevTools", false, true);
    row("URLCbx", false, true);
}

// What shows at start and whether it answers; a button that shows has its whole caption on it.
void TestMainWindow::controlsAtStart()
{
    QFETCH(QString, name);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QWidget *control = m_window->findChild<QWidget *>(name);
    QVERIFY(control);
    // As the user finds them once the home page is in: the page's loading state has moved the
    // navigation buttons, and its browser has enabled the shortcuts.
    QVERIFY(m_window.showAndSettle());
    QCOMPARE(control->isEnabled(), enabled);
    QCOMPARE(control->isVisible(), visible);
    auto *button = qobject_cast<QPushButton *>(control);
    if (!button || !visible)
        return;
    QVERIFY(!button->text().isEmpty());
    const int needed = button->fontMetrics().horizontalAdvance(button->text());
    QVERIFY2(needed <= button->width(),
             qPrintable(QStringLiteral("\"%1\" needs %2 pixels of %3").arg(button->text()).arg(needed).arg(button->width())));
    QVERIFY(button->fontMetrics().height() <= button->height());
}

void TestMainWindow::docking()
{
    showAtOuterSize(1111, 712);
    QWidget *MainPnl = m_window->findChild<QWidget *>("MainPnl");
    const int inner = MainPnl->height() - 2 - 40; // bevel, then the top bar
    const QList<std::pair<const char *, QRect>> expected = {
        {"MainPnl", QRect(59, 0, 992, m_window->height())}, // centred by the outer width, client height
        {"NavControlPnl", QRect(1, 1, 990, 40)},
        {"QuestionsBtn", QRect(792, 0, 198, 40)}, // rightmost on screen
        {"AirportsBtn", QRect(594, 0, 198, 40)},
        {"AirlinesBtn", QRect(396, 0, 198, 40)},
        {"TicketsBtn", QRect(198, 0, 198, 40)},
        {"GuideBtn", QRect(0, 0, 198, 40)},
        {"GreetingPnl", QRect(1, 41, 290, inner)},
        {"BrowserHost", QRect(291, 41, 700, inner)},
        {"SignUpBtn", QRect(81, 341, 140, 140)}, // custom: design bounds kept
        {"LogInBtn", QRect(79, 487, 140, 65)},
    };
    for (const auto &[name, rect] : expected)
        QCOMPARE(m_window->findChild<QWidget *>(name)->geometry(), rect);

    // A docked panel shown later takes its room from the client area, as the status bar does.
    QWidget *devTools = m_window->findChild<QWidget *>("DevTools");
    devTools->show();
    devTools->resize(250, devTools->height());
    TRY_COMPARE(devTools->geometry(), QRect(741, 41, 250, inner));
    QCOMPARE(m_window->findChild<QWidget *>("BrowserHost")->width(), 450);

    // The status bar, once it shows, takes its room from the bottom of the main panel, and gives
    // it back when hidden again.
    QWidget *status = m_window->findChild<QWidget *>("StatusBar");
    status->show();
    TRY_COMPARE(status->geometry(), QRect(0, m_window->height() - 19, m_window->width(), 19));
    QCOMPARE(MainPnl->geometry(), QRect(59, 0, 992, m_window->height() - 19));
    status->hide();
    QCOMPARE(MainPnl->geometry(), QRect(59, 0, 992, m_window->height()));
}

void TestMainWindow::centring_data()
{
    QTest::addColumn<int>("outerWidth");
    QTest::addColumn<int>("left");
    QTest::newRow("design") << 1111 << 59;
    QTest::newRow("full HD") << 1920 << 464;
    QTest::newRow("991") << 991 << 0;
    QTest::newRow("990") << 990 << -1;
    QTest::newRow("989") << 989 << -1;
    QTest::newRow("988") << 988 << -2;
}

void TestMainWindow::centring()
{
    QFETCH(int, outerWidth);
    QFETCH(int, left);
    showAtOuterSize(outerWidth, 650);
    QWidget *MainPnl = m_window->findChild<QWidget *>("MainPnl");
    TRY_COMPARE(MainPnl->geometry(), QRect(left, 0, 992, m_window->height())); // never shrunk
}

void TestMainWindow::recentresAfterMaximizeAndRestore()
{
    if (!X11Windows::windowManagerRunning())
        QSKIP("maximizing needs a window manager on the display");
    showAtOuterSize(1111, 712);
    QWidget *MainPnl = m_window->findChild<QWidget *>("MainPnl");
    auto centred = [&] {
        return MainPnl->geometry()
            == QRect((m_window->frameGeometry().width() - 992) / 2, 0, 992, m_window->height());
    };
    m_window->showMaximized();
    TRY_VERIFY(m_window->frameGeometry().width() > 1111);
    TRY_VERIFY(centred());
    m_window->showNormal();
    TRY_COMPARE(m_window->frameGeometry().width(), 1111);
    TRY_VERIFY(centred());
}

void TestMainWindow::pageBottomIsOnScreen_data()
{
    QTest::addColumn<WindowState>("state");
    QTest::newRow("maximized") << WindowState::Maximized;
    QTest::newRow("normal") << WindowState::Normal;
    QTest::newRow("maximized on 1366x768") << WindowState::MaximizedOnSmallScreen;
    QTest::newRow("full screen") << WindowState::FullScreen;
    QTest::newRow("after full screen") << WindowState::AfterFullScreen; // the status bar shows
}

// What the page fixes to the bottom of its viewport (a site's pay bar) is all on the screen: the
// view ends where the window's client area ends, above the status bar when that shows.
void TestMainWindow::pageBottomIsOnScreen()
{
    if (!X11Windows::windowManagerRunning())
        QSKIP("the frame and maximizing need a window manager on the display");
    QFETCH(WindowState, state);
    QScreen *screen = m_window->screen();
    // The rest of the display kept free, as panels do: the window manager has a 1366 x 768 screen.
    std::optional<X11Windows::ReservedStrip> smallScreen;
    if (state == WindowState::MaximizedOnSmallScreen) {
        smallScreen.emplace(screen->geometry().height() - 768, screen->geometry().width() - 1366);
        TRY_COMPARE(screen->availableGeometry(), QRect(0, 0, 1366, 768));
    }
    QVERIFY(m_window.showAndSettle());
    QWebEngineView *view = m_window.view();
    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + "/geometry/fixed-bottom.html");
    QVERIFY(Wait::until([&] { return view->page()->title() == "fixed to the bottom"; }, 20000));
    QVERIFY(PageDriver::waitForLoaded(view->page()));
    bringTo(state);
    if (QTest::currentTestFailed())
        return;

    // The page's corner boxes in the view's coordinates, once the page has the view's size.
    const QString boxes = QStringLiteral(
        "(function(){var r=[innerWidth,innerHeight];['bottom-left','bottom-right'].forEach(function(id){"
        "var b=document.getElementById(id).getBoundingClientRect();r.push(b.left,b.top,b.width,b.height);});"
        "return r;})()");
    QVariantList page;
    QVERIFY(Wait::until([&] {
        page = PageDriver::evaluate(view->page(), boxes).toList();
        return page.size() == 10 && page[0].toInt() == view->width() && page[1].toInt() == view->height();
    }, 10000));
    const QRect left(page[2].toInt(), page[3].toInt(), page[4].toInt(), page[5].toInt());
    const QRect right(page[6].toInt(), page[7].toInt(), page[8].toInt(), page[9].toInt());
    QCOMPARE(left, QRect(0, view->height() - 100, 100, 100));
    QCOMPARE(right, QRect(view->width() - 100, view->height() - 100, 100, 100));

    // What the screen shows at the boxes' corners and just above them.
    const QPoint origin = view->mapToGlobal(QPoint());
    const QList<QPoint> spots = {left.topLeft(),  left.bottomRight(),  left.topLeft() - QPoint(0, 1),
                                 right.topLeft(), right.bottomRight(), right.topRight() - QPoint(0, 1)};
    const QStringList expected = {"#c0187a", "#c0187a", "#ffffff", "#c0187a", "#c0187a", "#ffffff"};
    QStringList shown;
    auto look = [&] {
        const QImage shot = screen->grabWindow(0).toImage();
        shown.clear();
        for (const QPoint &spot : spots) {
            const QPoint at = origin + spot - screen->geometry().topLeft();
            shown << (shot.rect().contains(at) ? QColor(shot.pixel(at)).name() : QStringLiteral("off screen"));
        }
        return shown == expected;
    };
    (void)Wait::until(look, 10000);
    QCOMPARE(shown, expected);

    // All of the client area is on the screen, and the view's last row is the last of it but the
    // main panel's bevel, above the status bar when that shows at the client area's bottom.
    const QRect client(m_window->mapToGlobal(QPoint()), m_window->size());
    QVERIFY(screen->geometry().contains(client));
    TStatusBar *status = m_window.statusBar();
    const bool statusShown = state == WindowState::AfterFullScreen;
    QCOMPARE(status->isVisible(), statusShown);
    const QRect statusShownAt(status->mapToGlobal(QPoint()), status->size());
    if (statusShown)
        QCOMPARE(statusShownAt.bottom(), client.bottom());
    const int lastFreeRow = statusShown ? statusShownAt.top() - 1 : client.bottom();
    QCOMPARE(origin.y() + view->height() - 1, lastFreeRow - 1);
}

// Shows the window in the state from the normal one it was first shown in.
void TestMainWindow::bringTo(WindowState state)
{
    QScreen *screen = m_window->screen();
    if (state == WindowState::Normal) {
        showAtOuterSize(1111, 712);
        return;
    }
    m_window->showMaximized();
    TRY_VERIFY(X11Windows::isMaximized(quint32(m_window->winId())));
    // The client area below the title bar fills the work area; the window manager puts the rest of
    // the frame (its borders, its handle) off the screen.
    const QRect work = screen->availableGeometry();
    TRY_VERIFY(m_window->geometry().width() == work.width() && m_window->geometry().bottom() == work.bottom());
    if (state == WindowState::Maximized || state == WindowState::MaximizedOnSmallScreen)
        return;
    // Clicked once the page has the maximized view's size: the renderer is done resizing.
    QWebEngineView *view = m_window.view();
    QVERIFY(Wait::until([&] {
        return PageDriver::evaluate(view->page(), "innerHeight").toInt() == view->height();
    }, 10000));
    // A real click: the page may ask. Under load the renderer may still be taking the new size in
    // and let the first click go; a user clicks again, and so does the test.
    bool fullScreen = false;
    for (int click = 0; click < 3 && !fullScreen; ++click) {
        QVERIFY(PageDriver::click(view, "enter-fullscreen"));
        fullScreen = Wait::until([&] { return m_window->isFullScreen(); }, 5000);
    }
    QVERIFY(fullScreen);
    TRY_COMPARE(m_window->geometry(), screen->geometry());
    if (state == WindowState::FullScreen)
        return;
    PageDriver::evaluate(view->page(), "document.exitFullscreen()");
    TRY_VERIFY(!m_window->isFullScreen() && !m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Framed again by the window manager.
    TRY_VERIFY(m_window->frameGeometry().height() > m_window->geometry().height());
}

void TestMainWindow::wallpaper_data()
{
    QTest::addColumn<QByteArray>("file");      // bytes of wallpaper.bmp; empty: no file
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QString>("warning");      // what follows the file's path; empty: none

    QByteArray valid;
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 40));
        QBuffer buffer(&valid);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    }
    QByteArray gigapixels = valid;
    qToLittleEndian<qint32>(200000, gigapixels.data() + 18); // width
    qToLittleEndian<qint32>(200000, gigapixels.data() + 22); // height
    QByteArray overLimit = valid; // more than a wallpaper may have, though the reader would take it
    qToLittleEndian<qint32>(10000, overLimit.data() + 18);
    qToLittleEndian<qint32>(10000, overLimit.data() + 22);

    // The same picture with the old OS/2 header: 12 bytes, 16-bit sizes, 24-bit rows.
    QByteArray os2(26, '\0');
    os2[0] = 'B';
    os2[1] = 'M';
    qToLittleEndian<quint32>(26 + 8 * 8 * 3, os2.data() + 2); // file size
    qToLittleEndian<quint32>(26, os2.data() + 10);            // where the rows start
    qToLittleEndian<quint32>(12, os2.data() + 14);            // header size
    qToLittleEndian<quint16>(8, os2.data() + 18);             // width
    qToLittleEndian<quint16>(8, os2.data() + 20);             // height
    qToLittleEndian<quint16>(1, os2.data() + 22);             // planes
    qToLittleEndian<quint16>(24, os2.data() + 24);            // bits a pixel
    for (int i = 0; i < 8 * 8; ++i)
        os2.append("\x28\x1e\xc8", 3); // blue, green, red
    // Qt reads a header of a size it does not know as an OS/2 one; read as a newer header, these
    // fields overflowed the row arithmetic (found by fuzzing, bench/fuzz).
    const QByteArray unknownHeader =
        QByteArray::fromHex("424d3603f0ffff000028000000100000007a10002463010018000000ffff000000000000");

    QTest::newRow("bitmap") << valid << true << QString();
    QTest::newRow("OS/2 bitmap") << os2 << true << QString();
    QTest::newRow("OS/2 bitmap truncated") << os2.left(os2.size() / 2) << false << "is cut off";
    QTest::newRow("unknown header size, rows far beyond the end") << unknownHeader << false << "is cut off";
    QTest::newRow("missing") << QByteArray() << false << "was not found";
    QTest::newRow("truncated") << valid.left(valid.size() / 2) << false << "is cut off";
    QTest::newRow("not a bitmap") << QByteArray("GIF89a and then some text that is no picture") << false
                                  << "is not a Windows bitmap (";
    QTest::newRow("header claims gigapixels") << gigapixels << false << "is not a Windows bitmap (";
    QTest::newRow("header claims 100 megapixels") << overLimit << false << "is too large (10000 x 10000 pixels)";
}

void TestMainWindow::wallpaper()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, drawn);
    QFETCH(QString, warning);
    if (!file.isEmpty()) {
        QFile out("wallpaper.bmp");
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    g_wallpaperWarnings.clear();
    showAtOuterSize(1111, 712);
    waitForWallpaper();
    // Several paints: a broken file is reported once, and the window keeps painting.
    QRgb beside = 0;
    for (int i = 0; i < 3; ++i)
        beside = pixel(m_window, wallpaperSpot());
    QCOMPARE(QColor(beside), drawn ? QColor(200, 30, 40) : QColor(1, 1, 1));
    if (warning.isEmpty()) {
        QCOMPARE(g_wallpaperWarnings, QStringList());
    } else {
        QCOMPARE(g_wallpaperWarnings.size(), 1);
        const QString path = QDir::current().absoluteFilePath("wallpaper.bmp");
        QVERIFY2(g_wallpaperWarnings[0].startsWith(path + ' ' + warning), qPrintable(g_wallpaperWarnings[0]));
    }
    QCOMPARE(QColor(pixel(m_window, {70, 680})), QColor(1, 1, 1)); // the greeting panel covers it
}

void TestMainWindow::wallpaperFollowsTheFile()
{
    writeBitmap("wallpaper.bmp", QColor(255, 0, 0), QColor(0, 0, 255));
    showAtOuterSize(1111, 712);
    waitForWallpaper();
    const int right = m_window->width() - 5;
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(255, 0, 0));
    QCOMPARE(QColor(pixel(m_window, {right, 300})), QColor(0, 0, 255)); // stretched over the window
    // Only the picture scaled to the window is kept.
    QCOMPARE(picture()->scaledTo(m_window->frameGeometry().size()).size(), m_window->frameGeometry().size());

    Wait::elapse(20); // a new modification time
    writeBitmap("wallpaper.bmp", QColor(0, 255, 0), QColor(0, 255, 0));
    waitForWallpaper();
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(0, 255, 0));

    g_wallpaperWarnings.clear();
    QVERIFY(QFile::remove("wallpaper.bmp"));
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(1, 1, 1));
    QVERIFY(!picture()->isDecoding());
    pixel(m_window, wallpaperSpot());
    QCOMPARE(g_wallpaperWarnings, QStringList{QDir::current().absoluteFilePath("wallpaper.bmp") + " was not found, nor "
                                              + QDir(TWallpaper::installedFolder()).absoluteFilePath("wallpaper.bmp")});
}

void TestMainWindow::wallpaperReadyForTheFirstPaint()
{
    // Made for the maximized window before it shows, so showing it paints it once, with the picture.
    writeBitmap("wallpaper.bmp", QColor(255, 0, 0), QColor(0, 0, 255));
    QVERIFY(m_window.makeWindow());
    QVERIFY(picture()->isDecoding());
    QSignalSpy decoded(picture(), &TWallpaper::pictureChanged);
    QVERIFY(decoded.wait(60000));
    m_window->showMaximized();
    QVERIFY(Wait::windowExposed(m_window));
    TRY_COMPARE(m_window->frameGeometry(), m_window->screen()->availableGeometry());
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(255, 0, 0));
    QVERIFY(!picture()->isDecoding());
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(g_wallpaperWarnings, QStringList());

    // Without a file, nothing is reported until the window paints.
    QVERIFY(QFile::remove("wallpaper.bmp"));
    m_window.deleteWindow();
    g_wallpaperWarnings.clear();
    QVERIFY(m_window.makeWindow());
    QVERIFY(!picture()->isDecoding());
    QCOMPARE(g_wallpaperWarnings, QStringList());
}

void TestMainWindow::wallpaperFollowsTheWindowSize()
{
    writeBitmap("wallpaper.bmp", QColor(255, 0, 0), QColor(0, 0, 255));
    showAtOuterSize(1111, 712);
    waitForWallpaper();
    g_wallpaperWarnings.clear();

    // The window never falls back to its own colour for a new size: until the picture of that size
    // is made, the old one is stretched over it.
    showAtOuterSize(1400, 800);
    const QSize larger = m_window->frameGeometry().size();
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(255, 0, 0));
    QCOMPARE(QColor(pixel(m_window, {m_window->width() - 5, 300})), QColor(0, 0, 255));
    waitForWallpaper();
    QCOMPARE(picture()->scaledTo(larger).size(), larger);
    QCOMPARE(QColor(pixel(m_window, {m_window->width() - 5, 300})), QColor(0, 0, 255));
    QCOMPARE(g_wallpaperWarnings, QStringList());
}

void TestMainWindow::installedWallpaper_data()
{
    QTest::addColumn<QColor>("here");      // the current folder's wallpaper; invalid: none
    QTest::addColumn<QColor>("installed"); // the installed one; invalid: none
    QTest::addColumn<QColor>("shown");     // invalid: the window's own colour, with a warning
    const QColor red(255, 0, 0), green(0, 255, 0);
    QTest::newRow("current folder only") << red << QColor() << red;
    QTest::newRow("installed only") << QColor() << green << green;
    QTest::newRow("the current folder's first") << red << green << red;
    QTest::newRow("neither") << QColor() << QColor() << QColor();
}

// The current folder's wallpaper, else the installed one; one that comes into the current folder
// later takes over.
void TestMainWindow::installedWallpaper()
{
    QFETCH(QColor, here);
    QFETCH(QColor, installed);
    QFETCH(QColor, shown);
    QTemporaryDir installedFolder;
    if (here.isValid())
        writeBitmap("wallpaper.bmp", here, here);
    if (installed.isValid())
        writeBitmap(installedFolder.filePath("wallpaper.bmp"), installed, installed);
    g_wallpaperWarnings.clear();
    TWallpaper wallpaper("wallpaper.bmp", {installedFolder.path()});
    const QSize size(64, 32);
    const auto colourShown = [&]() -> QColor {
        wallpaper.scaledTo(size);
        if (wallpaper.isDecoding()) {
            QSignalSpy decoded(&wallpaper, &TWallpaper::pictureChanged);
            if (!decoded.wait(60000))
                return QColor(Qt::transparent); // no answer: matches no row
        }
        const QPixmap &picture = wallpaper.scaledTo(size);
        return picture.isNull() ? QColor() : picture.toImage().pixelColor(5, 16);
    };
    QCOMPARE(colourShown(), shown);
    if (shown.isValid())
        QCOMPARE(g_wallpaperWarnings, QStringList());
    else
        QCOMPARE(g_wallpaperWarnings, QStringList{QDir::current().absoluteFilePath("wallpaper.bmp") + " was not found, nor "
                                                  + installedFolder.filePath("wallpaper.bmp")});

    Wait::elapse(20); // a new modification time, should the current folder have had one
    writeBitmap("wallpaper.bmp", QColor(0, 0, 255), QColor(0, 0, 255));
    QCOMPARE(colourShown(), QColor(0, 0, 255));
}

void TestMainWindow::largeWallpaperNeverBlocksAPaint()
{
    showAtOuterSize(1111, 712);
    waitForWallpaper(); // none yet
    writeLargeBitmap("wallpaper.bmp", QColor(200, 30, 40), QSize(8000, 8000));
    QSignalSpy decoded(picture(), &TWallpaper::pictureChanged);

    // The paint that finds the file returns at once with the window's colour ...
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(1, 1, 1));
    QVERIFY(picture()->isDecoding());
    QCOMPARE(decoded.count(), 0);
    // ... and the picture comes later, with a repaint of its own.
    PaintRecorder paints(m_window);
    connect(picture(), &TWallpaper::pictureChanged, &paints, [&] { paints.regions.clear(); });
    QVERIFY(decoded.wait(60000));
    QCOMPARE(decoded.count(), 1);
    QVERIFY(!picture()->isDecoding());
    QVERIFY(Wait::until([&] { return paints.painted(wallpaperSpot()); }));
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(200, 30, 40));
    const QSize window = m_window->frameGeometry().size();
    QCOMPARE(picture()->scaledTo(window).size(), window); // not the 8000 x 8000 picture
}

void TestMainWindow::staleWallpaperNeverWins()
{
    showAtOuterSize(1111, 712);
    waitForWallpaper();
    g_wallpaperWarnings.clear();
    writeLargeBitmap("wallpaper.bmp", QColor(200, 30, 40), QSize(8000, 8000));
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(1, 1, 1)); // decoding the large file

    // Replaced while that is being decoded: the reader keeps the old file open.
    writeBitmap("newer.bmp", QColor(0, 255, 0), QColor(0, 255, 0));
    QVERIFY(QFile::remove("wallpaper.bmp"));
    QVERIFY(QFile::rename("newer.bmp", "wallpaper.bmp"));
    QList<QColor> shown;
    connect(picture(), &TWallpaper::pictureChanged, this,
            [&] { shown << QColor(pixel(m_window, wallpaperSpot())); });
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(1, 1, 1));
    QVERIFY(picture()->isDecoding());

    // Every decoding has ended and its result has been delivered.
    QVERIFY(Wait::until([&] { return !picture()->isDecoding(); }, 60000));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(shown, QList<QColor>{QColor(0, 255, 0)});
    QCOMPARE(QColor(pixel(m_window, wallpaperSpot())), QColor(0, 255, 0));
    QCOMPARE(g_wallpaperWarnings, QStringList());
}

void TestMainWindow::styleColours()
{
    showAtOuterSize(1111, 712);
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(1, 1, 1));
    QCOMPARE(m_window->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    QWidget *panel = m_window->findChild<QWidget *>("GreetingPnl");
    QCOMPARE(QColor(pixel(panel, {20, panel->height() - 20})), QColor(1, 1, 1));
    // Navy at rest, brighter navy when focused (or hot).
    QTest::mouseMove(m_window, QPoint(2, 2)); // over the wallpaper, away from every button
    QWidget *focused = m_window->findChild<QWidget *>("SignUpBtn");
    QWidget *resting = m_window->findChild<QWidget *>("LogInBtn");
    focused->setFocus();
    TRY_VERIFY(focused->hasFocus());
    QCOMPARE(QColor(pixel(resting, {6, 6})), QColor(18, 34, 57));
    QCOMPARE(QColor(pixel(focused, {6, 6})), QColor(14, 48, 94));
}

void TestMainWindow::unknownStyleIsReportedOnce()
{
    m_window.answers().thenPress(); // the user reads the box and presses OK
    QVERIFY(!TStyleManager::trySetStyle("Cobalt XEMedia Deluxe"));
    QStringList shown;
    for (const SeenBox &box : m_window.answers().boxes())
        shown << box.text;
    QCOMPARE(shown, QStringList{"Style 'Cobalt XEMedia Deluxe' not found."});
    // The look in force stays as it was.
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(1, 1, 1));
}

// The engine composites in software; its view must show those frames with Qt Quick's software
// renderer (the default one composes every paint of the window again through OpenGL), and show
// the page.
void TestMainWindow::pageIsShownByTheSoftwareRenderer()
{
    QVERIFY(m_window.show());
    QWebEngineView *view = TWebBrowserProbe::mainView(*m_window->browser());
    QVERIFY(Wait::until([&] { return view && view->page()->title() == HomeTitle; }, 30000));
    auto *quick = view->findChild<QQuickWidget *>();
    QVERIFY(quick);
    QCOMPARE(quick->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    // The home page's header bar (#0f6b7a) is on screen.
    const QColor header(0x0f, 0x6b, 0x7a);
    QVERIFY(Wait::until([&] { return QColor(pixel(view, {view->width() / 2, 5})) == header; }, 20000));
}

// The program's own start: the page comes while the window is built, and the window takes the
// browser over as if it had made it.
void TestMainWindow::homeAskedBeforeTheWindowIsBuilt()
{
    m_window.deleteWindow();
    TWebBrowser *browser = TMainWindow::startBrowser(TestEnvironment::engine());
    // What the program waits for before it builds its window: said once, for the document alone
    // (not its style sheet, script or icon, nor the developer tools' page made once it loaded).
    QList<QUrl> documents;
    QObject documentScope;
    QObject::connect(browser, &TWebBrowser::documentRequested, &documentScope,
                     [&](const QUrl &url) { documents << url; });
    QWebEnginePage *page = TWebBrowserProbe::mainView(*browser)->page();
    // Loaded before the window exists (a window slow to build): nothing of the window needed.
    QVERIFY(Wait::until([&] { return page->title() == HomeTitle && !page->isLoading(); }, 20000));
    QVERIFY(TestEnvironment::waitForRequest("/favicon.ico", TestEnvironment::homeHost(), 20000));
    QVERIFY(Wait::throughQueue());
    QCOMPARE(documents, QList<QUrl>{QUrl(QString::fromLatin1(HomeSiteUrl) + "/")});
    int loadsStarted = 0; // from here on
    QObject scope;
    QObject::connect(page, &QWebEnginePage::loadingChanged, &scope, [&](const QWebEngineLoadingInfo &info) {
        loadsStarted += info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    });
    m_window.makeWindow(browser);
    QCOMPARE(m_window->browser(), browser);
    EventCounter nativeWindows(m_window, QEvent::WinIdChange);
    QVERIFY(m_window.showAndSettle());
    // The view was in the window before its native window was made: made once, never again.
    QCOMPARE(nativeWindows.count, 1);
    // The window did not send the browser home again: a script's answer comes after any start.
    QCOMPARE(PageDriver::evaluate(page, QStringLiteral("1")), QVariant(1));
    QCOMPARE(loadsStarted, 0);
    auto *status = m_window->findChild<TStatusBar *>("StatusBar");
    QCOMPARE(status->panelText(0), QStringLiteral("Finished"));
    QVERIFY(m_window->findChild<QWidget *>("NavControlPnl")->isEnabled());
    QCOMPARE(browser->browserCount(), 1);
    QWebEngineView *view = TWebBrowserProbe::mainView(*browser);
    QCOMPARE(view->parentWidget(), m_window->findChild<QWidget *>("BrowserHost"));
    QCOMPARE(view->geometry(), view->parentWidget()->rect());
    QCOMPARE(view->page()->title(), HomeTitle);
    QCOMPARE(view->history()->count(), 1);
    QVERIFY(!m_window->findChild<QPushButton *>("BackBtn")->isEnabled());
    // The home page's response came before the window existed; the window knows it all the same.
    m_window.answers().thenPress();
    QVERIFY(PageDriver::chooseFromMenu(view, QPoint(300, 200), "Show last server response"));
    QVERIFY(Wait::until([&] { return m_window.answers().boxes().size() == 1; }, 10000));
    QCOMPARE(m_window.answers().boxes().first().text,
             "URL : " + QString::fromLatin1(HomeSiteUrl) + "/\r\nStatus : 200\r\nMimeType : text/html");
    // Keys the page leaves come to the window: F12 opens the developer tools.
    auto *tools = m_window->findChild<QWidget *>("DevTools");
    QVERIFY(tools && !tools->isVisible());
    view->setFocus();
    QTest::keyClick(view->focusProxy(), Qt::Key_F12);
    QVERIFY(Wait::until([&] { return tools->isVisible(); }, 10000));
}

void TestMainWindow::windowIsNotRecreatedOnceShown()
{
    // The browser's view needs another kind of native window than plain widgets; the window gets
    // it while it is being shown, not by being destroyed and mapped anew once it is on screen.
    EventCounter nativeWindows(m_window, QEvent::WinIdChange);
    m_window->showMaximized();
    const int whileShowing = nativeWindows.count;
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost()));
    auto *status = m_window->findChild<TStatusBar *>("StatusBar");
    TRY_COMPARE(status->panelText(0), QStringLiteral("Finished"));
    QVERIFY(TWebBrowserProbe::mainView(*m_window->browser())->isVisible());
    QCOMPARE(nativeWindows.count, whileShowing);
    QVERIFY(m_window->isMaximized());
}

void TestMainWindow::popupOpensInItsOwnWindow()
{
    m_window->show();
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost()));
    TWebBrowser *webBrowser = m_window->browser();
    TRY_VERIFY(!TWebBrowserProbe::mainView(*webBrowser)->page()->title().isEmpty());
    QVERIFY(PageDriver::waitForLoaded(TWebBrowserProbe::mainView(*webBrowser)->page()));
    QVERIFY(PageDriver::click(TWebBrowserProbe::mainView(*webBrowser), "open-popup")); // the page's own link
    QVERIFY(TestEnvironment::waitForRequest("/popup.html", TestEnvironment::homeHost()));
    TRY_COMPARE(TWebBrowserProbe::popupViews(*webBrowser).size(), 1);
    QWebEngineView *popup = TWebBrowserProbe::popupViews(*webBrowser).first();
    // A window of its own, the page filling it, titled with the page.
    QWidget *window = popup->window();
    QVERIFY(window != popup && window != m_window);
    QVERIFY(window->isVisible());
    TRY_COMPARE(window->size(), QSize(500, 400));
    QCOMPARE(popup->geometry(), window->rect());
    TRY_COMPARE(window->windowTitle(), QStringLiteral("تولوارن | پیشنهاد ویژه"));
    QCOMPARE(webBrowser->browserCount(), 2);

    // The pop-up's creation does not send the main browser home again: by the time the pop-up's
    // page has loaded, its creation has long been handled.
    QVERIFY(PageDriver::waitForLoaded(popup->page()));
    QVERIFY(PageDriver::waitForLoaded(TWebBrowserProbe::mainView(*webBrowser)->page()));
    QCOMPARE(TestEnvironment::site().requestCount("/", TestEnvironment::homeHost()), 1);

    // The page closes its own window.
    popup->page()->runJavaScript("window.close();");
    TRY_COMPARE(TWebBrowserProbe::popupViews(*webBrowser).size(), 0);
    QCOMPARE(webBrowser->browserCount(), 1);
}

TOLVAREN_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
