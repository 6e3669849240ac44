// The greeting panel with the fonts the program really uses: the start-up path registers the
// embedded stand-in for Tahoma, and every label shows its whole text, inside the panel, without
// running into its neighbour.
#include "app/Startup.h"
#include "ui/mainwindow/TMainWindow.h"
#include "TestEnvironment.h"
#include "WindowFixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QTest>

namespace {

// Checks four labels by object name in three ways: the font they resolve to, the room their text
// needs, and the pixels it paints. The look is applied once, before any window exists; then each
// test function, and each data row, gets a window of its own, shown at one fixed size and torn
// down afterwards. The first two checks run one label per row, while the overlap check needs all
// four in the same window, since it compares their painted rectangles pair by pair.
const char *const GreetingLabels[] = {"GreetingLbl", "SignUpInviteLbl", "LogInHintLbl", "BrandLbl"};

// The rectangle of the pixels the label's text paints, in its parent's coordinates: the label
// grabbed as it is, against the same label grabbed without its text.
QRect inkRect(QLabel *label)
{
    const QImage painted = label->grab().toImage();
    // The text is kept so that it can be put back: the overlap check goes on to measure the other
    // labels in the same window.
    const QString text = label->text();
    label->setText(QString());
    const QImage blank = label->grab().toImage();
    label->setText(text);
    QRect ink;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixel(x, y) != blank.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    // Moving by the label's position makes rectangles of different labels comparable, provided the
    // labels share a parent. If no pixel differed, the result is still empty.
    return ink.translated(label->pos());
}

QString describe(const QRect &rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class TestGreeting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void standInForTahoma_data();
    void standInForTahoma();
    void labelsShowTheirWholeText_data();
    void labelsShowTheirWholeText();
    void paintedTextsDoNotOverlap();

private:
    // Searches the window's whole object tree and gives null when no label has that name, so
    // callers verify the result before using it.
    QLabel *label(const char *name) const { return m_window->findChild<QLabel *>(name); }

    WindowFixture m_window;
};

void TestGreeting::initTestCase()
{
    Startup::applyLook();
    QLoggingCategory::setFilterRules(QStringLiteral("tolvaren.wallpaper.warning=false")); // none here
}

void TestGreeting::init()
{
    m_window.setUp();
    m_window->resize(1111, 712);
    QVERIFY(m_window.show());
}

void TestGreeting::cleanup()
{
    m_window.tearDown();
}

void TestGreeting::standInForTahoma_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bold");
    QTest::newRow("GreetingLbl") << "GreetingLbl" << true;
    QTest::newRow("SignUpInviteLbl") << "SignUpInviteLbl" << false;
    QTest::newRow("LogInHintLbl") << "LogInHintLbl" << false;
    QTest::newRow("BrandLbl") << "BrandLbl" << true;
}

void TestGreeting::standInForTahoma()
{
    QFETCH(QString, name);
    QFETCH(bool, bold);
    if (QFontDatabase::hasFamily("Tahoma"))
        QSKIP("Tahoma is installed here: it needs no stand-in");
    QLabel *greeting = label(name.toLatin1().constData());
    QVERIFY(greeting);
    // font() reports the family asked for, whatever is installed; QFontInfo below reports the one
    // the system matched to it.
    QCOMPARE(greeting->font().family(), QStringLiteral("Tahoma")); // as designed
    const QFontInfo drawn(greeting->font());
    QCOMPARE(drawn.family(), QStringLiteral("Vazirmatn UI"));
    QCOMPARE(drawn.bold(), bold);
    QCOMPARE(drawn.styleName(), bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
}

void TestGreeting::labelsShowTheirWholeText_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : GreetingLabels)
        QTest::newRow(name) << QString::fromLatin1(name);
}

// What the label's text needs, within the room it has; the room all inside the panel, on show.
void TestGreeting::labelsShowTheirWholeText()
{
    QFETCH(QString, name);
    QLabel *greeting = label(name.toLatin1().constData());
    QVERIFY(greeting);
    QVERIFY(greeting->isVisible());
    const QWidget *panel = greeting->parentWidget();
    // Both rectangles are in the panel's coordinates: geometry() is relative to the parent, and
    // the panel's own rect starts at 0, 0.
    QVERIFY2(panel->rect().contains(greeting->geometry()),
             qPrintable(describe(greeting->geometry()) + " in " + describe(panel->rect())));
    const QSize room = greeting->size();
    if (greeting->wordWrap()) {
        // Wrapped text can trade width for height, so only the height it needs at the present
        // width counts; unwrapped text must fit both ways.
        QVERIFY2(greeting->heightForWidth(room.width()) <= room.height(),
                 qPrintable(QStringLiteral("needs %1 pixels").arg(greeting->heightForWidth(room.width()))));
    } else {
        const QSize needed = greeting->sizeHint();
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("needs %1 x %2").arg(needed.width()).arg(needed.height())));
    }
}

void TestGreeting::paintedTextsDoNotOverlap()
{
    QList<std::pair<QString, QRect>> inks;
    for (const char *name : GreetingLabels) {
        QLabel *greeting = label(name);
        QVERIFY(greeting);
        const QRect ink = inkRect(greeting);
        // An empty rectangle intersects nothing, so a label that painted no text would otherwise
        // pass the overlap check unnoticed.
        QVERIFY2(!ink.isEmpty(), name);
        inks.append({QString::fromLatin1(name), ink});
    }
    // Starting j after i takes each pair once and never a label with itself: four labels make six
    // pairs.
    for (int i = 0; i < inks.size(); ++i)
        for (int j = i + 1; j < inks.size(); ++j)
            QVERIFY2(!inks[i].second.intersects(inks[j].second),
                     qPrintable(QStringLiteral("%1 %2 runs into %3 %4")
                                    .arg(inks[i].first, describe(inks[i].second), inks[j].first,
                                         describe(inks[j].second))));
}

TOLVAREN_TEST_MAIN(TestGreeting)
#include "tst_greeting.moc"
