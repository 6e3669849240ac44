// Pages written with today's CSS and JavaScript, in the program's own window: what they look like
// is read from the view's pixels. Each check names the first Chromium that has what it needs, so an
// older engine is seen to lack it rather than passed over.
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/browser/TWebBrowser.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QImage>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

int chromiumMajor()
{
    return QString::fromLatin1(qWebEngineChromiumVersion()).section(QLatin1Char('.'), 0, 0).toInt();
}

QString describe(QRgb pixel)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

bool near(QRgb pixel, QRgb expected, int tolerance = 24)
{
    return qAbs(qRed(pixel) - qRed(expected)) <= tolerance && qAbs(qGreen(pixel) - qGreen(expected)) <= tolerance
        && qAbs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

} // namespace

class TestWebPlatform : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_window.setUp(); }
    void cleanup() { m_window.tearDown(); }

    void tailwindColours_data();
    void tailwindColours();
    void features_data();
    void features();

private:
    QWebEngineView *view() const { return m_window.view(); }
    // Loads the page into the main browser and waits until its #painted element is on screen.
    bool open(const QString &path);
    // The view's pixel at the centre of the element.
    QRgb pixelOf(const QString &elementId);

    WindowFixture m_window;
};

bool TestWebPlatform::open(const QString &path)
{
    if (!m_window.showAndSettle())
        return false;
    m_window.browser()->load(QString::fromLatin1(HomeSiteUrl) + path);
    if (!Wait::until([&] { return view()->page()->url().path() == path; }) || !PageDriver::waitForLoaded(view()->page())) {
        qWarning("%s did not load", qPrintable(path));
        return false;
    }
    const QPoint painted = PageDriver::centreOf(view(), QStringLiteral("painted"));
    if (painted.isNull() || !Wait::until([&] { return view()->grab().toImage().pixel(painted) == qRgb(0, 0, 0); })) {
        qWarning("%s was not painted", qPrintable(path));
        return false;
    }
    return true;
}

QRgb TestWebPlatform::pixelOf(const QString &elementId)
{
    const QPoint at = PageDriver::centreOf(view(), elementId);
    return at.isNull() ? qRgb(1, 2, 3) : view()->grab().toImage().pixel(at);
}

void TestWebPlatform::tailwindColours_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QRgb>("colour"); // Tailwind's own, as sRGB
    QTest::newRow("bg-blue-500") << "blue" << qRgb(0x30, 0x80, 0xff);
    QTest::newRow("bg-red-600") << "red" << qRgb(0xe7, 0x00, 0x0b);
}

// Tailwind CSS 4 writes every colour as oklch(), which Chromium has from 111 on; before it the
// boxes are dropped to nothing, white text on the white page.
void TestWebPlatform::tailwindColours()
{
    QFETCH(QString, element);
    QFETCH(QRgb, colour);
    QVERIFY(open("/modern/tailwind.html"));
    const QRgb seen = pixelOf(element);
    const QRgb expected = chromiumMajor() >= 111 ? colour : qRgb(255, 255, 255);
    QVERIFY2(near(seen, expected), qPrintable(QStringLiteral("%1 on Chromium %2, expected %3")
                                                  .arg(describe(seen), QLatin1String(qWebEngineChromiumVersion()),
                                                       describe(expected))));
}

void TestWebPlatform::features_data()
{
    QTest::addColumn<QString>("element"); // green where the engine has the feature, red otherwise
    QTest::addColumn<int>("since");      // the first Chromium that has it
    QTest::newRow("CSS nesting") << "nesting" << 112;
    QTest::newRow(":has()") << "has" << 105;
    QTest::newRow("container queries") << "container-query" << 105;
    QTest::newRow("color-mix()") << "color-mix" << 111;
    QTest::newRow("popover") << "popover" << 114;
    QTest::newRow("Array.prototype.toSorted") << "to-sorted" << 110;
    QTest::newRow("Object.groupBy") << "group-by" << 117;
    QTest::newRow("Promise.withResolvers") << "with-resolvers" << 119;
}

void TestWebPlatform::features()
{
    QFETCH(QString, element);
    QFETCH(int, since);
    QVERIFY(open("/modern/features.html"));
    const QRgb seen = pixelOf(element);
    const QRgb expected = chromiumMajor() >= since ? qRgb(0, 128, 0) : qRgb(255, 0, 0);
    QVERIFY2(near(seen, expected, 8), qPrintable(QStringLiteral("%1 on Chromium %2, expected %3")
                                                     .arg(describe(seen), QLatin1String(qWebEngineChromiumVersion()),
                                                          describe(expected))));
}

TOLVAREN_TEST_MAIN(TestWebPlatform)

#include "tst_webplatform.moc"
