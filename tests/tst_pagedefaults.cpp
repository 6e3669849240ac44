// What a page gets from the program where it says nothing itself: the encoding its text is read
// in, and the font its text is drawn with. The real engine in the program's window.
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/browser/TWebBrowser.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const QString Persian = QStringLiteral("سفر خانوادگی به کیش، قشم و هرمز");

// Some text is drawn in it (black on white).
bool inked(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

class TestPageDefaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { m_window.setUp(); }
    void cleanup() { m_window.tearDown(); }

    void undeclaredEncodingIsUtf8();
    void fontOfPagesWithoutTheirOwn_data();
    void fontOfPagesWithoutTheirOwn();

private:
    QWebEngineView *view() const { return m_window.view(); }
    bool open(const QString &path);

    WindowFixture m_window;
};

void TestPageDefaults::initTestCase()
{
    SiteServer &site = TestEnvironment::site();
    // No charset in the header, none in the page.
    Route undeclared;
    undeclared.headers = {{"Content-Type", "text/html"}};
    undeclared.body = "<html><body><p id='text'>" + Persian.toUtf8() + "</p></body></html>";
    site.addRoute("/undeclared", undeclared);

    // The bundled face as a web font: what that face draws, whatever the engine finds by itself.
    QFile face(QStringLiteral(TOLVAREN_SITE_DIR "/../../resources/fonts/Vazirmatn-UI-Regular.ttf"));
    QVERIFY(face.open(QIODevice::ReadOnly));
    Route font;
    font.headers = {{"Content-Type", "font/ttf"}};
    font.body = face.readAll();
    site.addRoute("/reference.ttf", font);

    Route fonts;
    fonts.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    QByteArray spans;
    for (const char *id : {"plain", "sans-serif", "reference", "monospace", "named"})
        spans += "<div><span id='" + QByteArray(id) + "'>" + Persian.toUtf8() + "</span></div>";
    fonts.body = "<html><head><style>"
                 "@font-face { font-family: reference; src: url(/reference.ttf); }"
                 "body { margin: 0; background: #fff; color: #000; }"
                 "span { font-size: 28px; line-height: 48px; white-space: nowrap; }"
                 "#sans-serif { font-family: sans-serif; } #reference { font-family: reference; }"
                 "#monospace { font-family: monospace; } #named { font-family: 'Noto Naskh Arabic'; }"
                 "</style></head><body>" + spans + "</body></html>";
    site.addRoute("/fonts", fonts);
}

bool TestPageDefaults::open(const QString &path)
{
    if (!m_window.showAndSettle())
        return false;
    m_window.browser()->load(QString::fromLatin1(HomeSiteUrl) + path);
    return Wait::until([&] { return view()->page()->url().path() == path; })
        && PageDriver::waitForLoaded(view()->page());
}

// The agency's pages are written in UTF-8 and do not always say so.
void TestPageDefaults::undeclaredEncodingIsUtf8()
{
    QVERIFY(open("/undeclared"));
    QCOMPARE(PageDriver::evaluate(view()->page(), "document.characterSet").toString(), QStringLiteral("UTF-8"));
    QCOMPARE(PageDriver::evaluate(view()->page(), "document.getElementById('text').innerText").toString(), Persian);
}

void TestPageDefaults::fontOfPagesWithoutTheirOwn_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("bundled"); // drawn with the bundled face
    QTest::newRow("no font") << "plain" << true;
    QTest::newRow("generic sans-serif") << "sans-serif" << true;
    QTest::newRow("generic monospace") << "monospace" << false;
    QTest::newRow("a font that exists") << "named" << false;
}

// The width and the pixels of the text against those of the same text in the bundled face, loaded
// by the page as a web font.
void TestPageDefaults::fontOfPagesWithoutTheirOwn()
{
    QFETCH(QString, element);
    QFETCH(bool, bundled);
    QVERIFY(open("/fonts"));
    QVERIFY(Wait::until([&] {
        return PageDriver::evaluate(view()->page(), "document.fonts.status == 'loaded' && "
                                                    "[...document.fonts].some(f => f.family == 'reference' && f.status == 'loaded')")
            .toBool();
    }));
    auto box = [&](const QString &id) {
        const QVariantList r = PageDriver::evaluate(view()->page(),
            QStringLiteral("(() => { const r = document.getElementById('%1').getBoundingClientRect();"
                           " return [r.left, r.top, r.width, r.height]; })()").arg(id)).toList();
        return r.size() == 4 ? QRectF(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble()) : QRectF();
    };
    const QRectF reference = box("reference");
    const QRectF seen = box(element);
    QVERIFY(!reference.isEmpty() && !seen.isEmpty());
    const QString widths = QStringLiteral("%1 is %2 px wide, the bundled face %3 px")
                               .arg(element).arg(seen.width()).arg(reference.width());
    QVERIFY2((qAbs(seen.width() - reference.width()) < 0.5) == bundled, qPrintable(widths));
    if (!bundled)
        return;
    // Drawn alike, pixel for pixel (the view shows the page at zoom 1, from its top left).
    const QRect mine = seen.toAlignedRect();
    const QRect theirs = reference.toAlignedRect();
    QCOMPARE(mine.size(), theirs.size());
    // The reference is drawn in a fallback face until its file has come; the frame after is the one
    // to compare with.
    QImage shot;
    const bool alike = Wait::until([&] {
        shot = view()->grab().toImage();
        return inked(shot.copy(theirs)) && shot.copy(mine) == shot.copy(theirs);
    });
    QVERIFY2(alike, qPrintable(element + " is not drawn as the bundled face draws it"));
}

TOLVAREN_TEST_MAIN(TestPageDefaults)
#include "tst_pagedefaults.moc"
