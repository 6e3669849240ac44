// The program in the user's language: the translation installed as start-up installs it, from the
// locale's environment, read back from the real status bar, tools menu, preferences dialog and
// message box (the windows' texts and the engine's); and each library's translation file complete
// and in step with its sources.
#include "engine/language/UiLanguage.h"
#include "ui/widgets/ErrorDisplay.h"
#include "ui/widgets/TStatusBar.h"
#include "ui/mainwindow/TMainWindow.h"
#include "PreferencesDialog.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <optional>

namespace {

// The locale's variables a test changes; put back after each test.
const char *const LocaleVariables[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};

// One entry of a .ts file, filled in steps as readTs meets its elements; until a translation has
// been read, finished stays false.
struct TsMessage {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// Text up to the element's end; lupdate writes a carriage return as <byte value="xd"/>.
QString readTsText(QXmlStreamReader &xml)
{
    QString text;
    // The name is copied because the reader's own name changes with each token. The end tag of a
    // nested byte element has another name, so it does not end the loop.
    const QString element = xml.name().toString();
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        // The text may come in several pieces, so each is appended. For a byte element the leading
        // x is cut off and the rest read as hexadecimal: "xd" becomes "d", which is 13, the
        // carriage return.
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == QLatin1String("byte"))
            text += QChar(xml.attributes().value(QLatin1String("value")).mid(1).toUInt(nullptr, 16));
        else if (xml.isEndElement() && xml.name() == element)
            break;
    }
    return text;
}

// Gives nullopt when the file cannot be opened or is not well-formed XML, and an empty list for a
// valid file without messages; callers test for the two separately.
std::optional<QList<TsMessage>> readTs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&file);
    QList<TsMessage> messages;
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            // The context's name stands before its messages, so it is remembered and copied into
            // each message that follows until the next name.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            messages.append({context, {}, {}, false});
        } else if (xml.name() == QLatin1String("source")) {
            // last() needs a message in the list already: source and translation are expected
            // inside a message element, which has appended its entry by then.
            messages.last().source = readTsText(xml);
        } else if (xml.name() == QLatin1String("translation")) {
            // Any type attribute at all marks the entry as pending, whatever its value. It is read
            // before readTsText, which moves the reader on past this element and its attributes.
            const bool pending = !xml.attributes().value(QLatin1String("type")).isEmpty();
            messages.last().translation = readTsText(xml);
            messages.last().finished = !pending && !messages.last().translation.isEmpty();
        }
    }
    // Checked after the loop, because a parse error also ends the loop and would otherwise pass
    // off a half-read list as the whole file.
    if (xml.hasError())
        return std::nullopt;
    return messages;
}

// The distinct numbered places of a text, sorted, so a translation may reorder or repeat them: "%2
// of %1" and "%1, %2, %1" both give %1 and %2. All digits are taken together, so %10 is not
// mistaken for %1.
QStringList placeholders(const QString &text)
{
    QStringList found;
    for (auto it = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

// Names each message by context and source text, since the same words may occur in two contexts.
// The translation and its state play no part.
QStringList keys(const QList<TsMessage> &messages)
{
    QStringList found;
    for (const TsMessage &message : messages)
        found << message.context + QStringLiteral(" | ") + message.source;
    found.sort();
    return found;
}

} // namespace

// The first test drives a real window under a changed environment, which cleanup undoes; the other
// two read translation files and make no window. Each test has a _data function that supplies its
// rows.
class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void speaksTheUsersLanguage_data();
    void speaksTheUsersLanguage();
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
    void translationFollowsTheSources_data();
    void translationFollowsTheSources();

private:
    // The value each variable had before the first test; nullopt means it was not set, which is
    // different from set but empty.
    QHash<QByteArray, std::optional<QByteArray>> m_environment;
    WindowFixture m_window;
};

void TestTranslation::initTestCase()
{
    // Saved once, before any row changes the environment, so that cleanup can restore the same
    // values after every row.
    for (const char *name : LocaleVariables)
        m_environment.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
}

void TestTranslation::cleanup()
{
    // Asked before the window is torn down, because the checks at the end apply just to tests that
    // made one.
    const bool windowMade = m_window.window();
    m_window.tearDown();
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it) {
        // A variable that was not set has to be removed again; putting back an empty value would
        // leave it defined.
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
    // The installed translation does not go away with the window, so it is replaced here as well,
    // before the next row starts.
    UiLanguage::install(QStringList());
    // These checks come last because a failing QCOMPARE returns at once, and the window,
    // environment and language must be put back even then. Both counts must be zero: no box the
    // test did not expect, and no prepared answer left unused.
    if (windowMade) {
        QCOMPARE(m_window.answers().unexpected(), 0);
        QCOMPARE(m_window.answers().pending(), 0);
    }
}

void TestTranslation::speaksTheUsersLanguage_data()
{
    // The order of the values in each row must follow these columns, and the order inside each
    // list must follow the order in which the test collects the texts.
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QByteArray>("language"); // empty: not set
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("finished");
    QTest::addColumn<QStringList>("toolsMenu");
    QTest::addColumn<QStringList>("zoomMenu");
    QTest::addColumn<QStringList>("dialog"); // title, group boxes, labels, the type's items, buttons
    QTest::addColumn<QString>("portError");
    QTest::addColumn<QString>("ok");

    // Qt keeps the last LANGUAGE it read, set or not: the sources' language comes first.
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray() << Qt::LeftToRight << "Finished"
                             << QStringList{"Show DevTools", "-", "Open file...", "-", "Print", "Print to PDF", "-",
                                            "Zoom", "-", "Preferences...", "Resolve host..."}
                             << QStringList{"Inc zoom", "Dec zoom", "Reset zoom"}
                             << QStringList{"Preferences", " Proxy ", " Custom header ", "Type", "Server", "Port",
                                            "Username", "Password", "Script URL", "ByPass list", "Name", "Value",
                                            "Direct", "Autodetect", "System", "Fixed servers", "PAC script", "Ok",
                                            "Cancel"}
                             << "'70000' is not a valid port number (0 to 65535)" << "OK";

    const QStringList persianMenu = QStringLiteral("نمایش ابزارهای توسعه\u200cدهندگان|-|باز کردن پرونده…|-|چاپ|"
                                                   "چاپ در پروندهٔ PDF|-|بزرگ\u200cنمایی|-|ترجیحات…|"
                                                   "یافتن نشانی میزبان…")
                                        .split(QLatin1Char('|'));
    const QStringList persianZoom =
        QStringLiteral("افزایش بزرگ\u200cنمایی|کاهش بزرگ\u200cنمایی|بازنشانی بزرگ\u200cنمایی").split(QLatin1Char('|'));
    const QStringList persianDialog = QStringLiteral("ترجیحات| پراکسی | سرایند سفارشی |نوع|سرور|درگاه|نام کاربری|"
                                                     "گذرواژه|نشانی اسکریپت|فهرست استثنا|نام|مقدار|مستقیم|"
                                                     "تشخیص خودکار|تنظیمات سیستم|سرورهای ثابت|اسکریپت PAC|تأیید|انصراف")
                                          .split(QLatin1Char('|'));
    // The user's text isolated in the sentence; the numbers a person reads in Persian digits.
    const QString persianPortError = QStringLiteral("«\u206870000\u2069» شمارهٔ درگاه معتبری نیست (از ۰ تا ۶۵۵۳۵)");
    QTest::newRow("LANG=fa_IR.UTF-8") << QByteArray("fa_IR.UTF-8") << QByteArray() << Qt::RightToLeft
                                      << QStringLiteral("تمام شد") << persianMenu << persianZoom << persianDialog
                                      << persianPortError << QStringLiteral("تأیید");
    // LANG stays at C.UTF-8 here, so the Persian texts can come from LANGUAGE alone; everything
    // expected is the same as in the row above.
    QTest::newRow("LANGUAGE=fa") << QByteArray("C.UTF-8") << QByteArray("fa") << Qt::RightToLeft
                                 << QStringLiteral("تمام شد") << persianMenu << persianZoom << persianDialog
                                 << persianPortError << QStringLiteral("تأیید");
}

void TestTranslation::speaksTheUsersLanguage()
{
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, language);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, finished);
    QFETCH(QStringList, toolsMenu);
    QFETCH(QStringList, zoomMenu);
    QFETCH(QStringList, dialog);
    QFETCH(QString, portError);
    QFETCH(QString, ok);

    // Both take precedence over LANG, so a value left from the machine running the test would
    // override the row's language.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", lang);
    if (language.isEmpty())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", language);
    // As start-up does, with the locale the environment gives.
    UiLanguage::install();
    // Made after the installation, so that texts set while the window is being built are already
    // translated.
    m_window.setUp();

    // The status bar's word for the loaded page.
    QVERIFY(m_window.showAndSettle());
    QCOMPARE(m_window.statusBar()->panelText(0), finished);

    // The tools menu, dropped down by its key; it reads right to left as the window does.
    auto *menu = m_window->findChild<QMenu *>("ToolsMenu");
    QTest::keyClick(m_window.window(), Qt::Key_F10);
    // The menu opens through the event loop, so its visibility is waited for before the entries
    // are read.
    QVERIFY(Wait::until([&] { return menu->isVisible(); }));
    // Separators are recorded as "-", so their number and places are compared along with the
    // captions.
    QStringList captions;
    for (QAction *action : menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(captions, toolsMenu);
    QStringList zoom;
    for (QAction *action : m_window->findChild<QMenu *>("ZoomMenu")->actions())
        zoom << action->text();
    QCOMPARE(zoom, zoomMenu);
    QCOMPARE(menu->layoutDirection(), Qt::RightToLeft);
    // An open popup takes keyboard and mouse input, so it is closed before the dialog is used.
    menu->close();

    // The preferences dialog, and the error box of a port it cannot take.
    QStringList dialogTexts;
    // A widget reports either left to right or right to left, so Auto can remain just when the
    // answer below never got as far as reading it, and the comparison then fails.
    Qt::LayoutDirection dialogDirection = Qt::LayoutDirectionAuto;
    bool labelsOnTheRight = false;
    // Two answers are prepared before anything opens, in the order the windows appear: this one
    // for the preferences dialog, the next for the error box that confirming it raises. The checks
    // inside return from the lambda and not from the test, though a failure is still recorded.
    m_window.answers().then([&](QWidget *widget) {
        PreferencesDialog d(widget);
        // Reads each named child by its class. A child that is missing or of another class yields
        // "<no OkBtn>", for example, so the list keeps its length and the failed comparison shows
        // the name.
        const auto texts = [&](std::initializer_list<const char *> names) {
            QStringList found;
            for (const char *name : names) {
                const QWidget *child = d.child<QWidget>(name);
                if (const auto *box = qobject_cast<const QGroupBox *>(child))
                    found << box->title();
                else if (const auto *label = qobject_cast<const QLabel *>(child))
                    found << label->text();
                else if (const auto *button = qobject_cast<const QPushButton *>(child))
                    found << button->text();
                else
                    found << QStringLiteral("<no %1>").arg(QLatin1String(name));
            }
            return found;
        };
        auto *port = d.child<QLineEdit>("ProxyPortEdt");
        auto *portLabel = d.child<QLabel>("ProxyPortLbl");
        auto *types = d.child<QComboBox>("ProxyTypeCbx");
        auto *ok = d.child<QPushButton>("OkBtn");
        auto *cancel = d.child<QPushButton>("CancelBtn");
        // The dialog is cancelled before failing, so that it does not stay open and block the rest
        // of the run.
        if (!port || !portLabel || !types || !ok || !cancel) {
            d.cancel();
            QFAIL("the dialog lacks a control");
        }
        // Builds the list in the order of the dialog column: the title, two group boxes, nine
        // labels, the items of the type box, then the two buttons.
        dialogTexts << d.widget()->windowTitle()
                    << texts({"ProxyBox", "HeaderBox", "ProxyTypeLbl", "ProxyServerLbl", "ProxyPortLbl",
                              "ProxyUsernameLbl", "ProxyPasswordLbl", "ProxyScriptURLLbl", "ProxyByPassListLbl",
                              "HeaderNameLbl", "HeaderValueLbl"});
        for (int i = 0; i < types->count(); ++i)
            dialogTexts << types->itemText(i);
        dialogTexts << texts({"OkBtn", "CancelBtn"});
        dialogDirection = d.widget()->layoutDirection();
        // Measured from the laid-out positions, since a widget may report a direction its layout
        // does not follow. Right to left, the port's label begins beyond the right edge of its
        // field and Cancel stands to the left of Ok.
        labelsOnTheRight = portLabel->geometry().left() > port->geometry().right() && cancel->x() < ok->x();
        // 70000 is above 65535, the highest port, so confirming must raise the error box instead
        // of accepting the value.
        d.type("ProxyPortEdt", "70000");
        d.confirm();
        QVERIFY2(d.problems().isEmpty(), qPrintable(d.problems().join(QLatin1Char('\n'))));
    });
    Qt::LayoutDirection boxDirection = Qt::LayoutDirectionAuto;
    m_window.answers().then([&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        // Read while the box is still open, before the click closes it.
        boxDirection = box->layoutDirection();
        box->button(QMessageBox::Ok)->click();
    });
    // Queued, so the action runs from the event loop during the wait below; a dialog that blocks
    // until it is answered then does not hold the test inside this call.
    QMetaObject::invokeMethod(m_window->findChild<QAction *>("PreferencesAction"), "trigger", Qt::QueuedConnection);
    QVERIFY(Wait::until([&] { return m_window.answers().pending() == 0; }));
    QCOMPARE(dialogTexts, dialog);
    QCOMPARE(dialogDirection, direction);
    QCOMPARE(labelsOnTheRight, direction == Qt::RightToLeft);
    // The size is checked first, since first() needs a list that is not empty.
    QCOMPARE(m_window.answers().boxes().size(), 1);
    const SeenBox box = m_window.answers().boxes().first();
    QCOMPARE(box.title, ErrorDisplay::applicationTitle());
    QCOMPARE(box.text, portError);
    QCOMPARE(box.icon, QMessageBox::Critical);
    // Comparing the whole list checks both the caption and that OK is the one button offered.
    QCOMPARE(box.buttons, QStringList{ok});
    QCOMPARE(boxDirection, direction);
}

namespace {

// Each library's translation file, a row each.
void addTranslationFiles()
{
    QTest::addColumn<QString>("name");
    // The folder is read and sorted by name, then compared with the exact list: a missing file
    // cannot quietly drop its row, and a new language or library has to be added here.
    const QStringList names = QDir(QStringLiteral(TOLVAREN_SOURCE_DIR "/translations"))
                                  .entryList({QStringLiteral("tolvaren_*_*.ts")}, QDir::Files, QDir::Name);
    QCOMPARE(names, QStringList({"tolvaren_engine_fa.ts", "tolvaren_ui_fa.ts"}));
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

} // namespace

void TestTranslation::everyTextIsTranslated_data()
{
    addTranslationFiles();
}

void TestTranslation::everyTextIsTranslated()
{
    QFETCH(QString, name);
    const auto messages = readTs(QStringLiteral(TOLVAREN_SOURCE_DIR "/translations/") + name);
    QVERIFY(messages);
    // With no messages the loop below would check nothing and the test would pass.
    QVERIFY(!messages->isEmpty());
    for (const TsMessage &message : *messages) {
        // The context and source text are the failure message, so the entry can be found in the
        // file.
        const QString where = message.context + QStringLiteral(": ") + message.source;
        QVERIFY2(message.finished, qPrintable(where));
        // Every piece the program puts in has its place in the Persian sentence.
        QVERIFY2(placeholders(message.translation) == placeholders(message.source), qPrintable(where));
    }
}

void TestTranslation::translationFollowsTheSources_data()
{
    addTranslationFiles();
}

void TestTranslation::translationFollowsTheSources()
{
    QFETCH(QString, name);
    // The fresh files go to a temporary folder, which is deleted with this object, and are
    // compared there with the kept ones.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess update;
    // Starts from the inherited environment, so the script still has PATH and the rest, and adds
    // the lupdate chosen by the build.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUPDATE"), QStringLiteral(TOLVAREN_LUPDATE));
    update.setProcessEnvironment(environment);
    update.start(QStringLiteral(TOLVAREN_SOURCE_DIR "/scripts/update-translations"), {"--into", dir.path()});
    // Also false when the script could not be started or needs more than 60 seconds.
    QVERIFY(update.waitForFinished(60000));
    // The exit code has no meaning after a crash, so the way the process ended is checked as well.
    QVERIFY2(update.exitStatus() == QProcess::NormalExit && update.exitCode() == 0,
             update.readAllStandardError().constData());
    const auto kept = readTs(QStringLiteral(TOLVAREN_SOURCE_DIR "/translations/") + name);
    const auto fresh = readTs(dir.filePath(name));
    // Both files must have been read before they are dereferenced below.
    QVERIFY(kept && fresh);
    // No text of the sources is new, changed or gone since the file was translated.
    const QStringList now = keys(*fresh), translated = keys(*kept);
    // Differences are gathered in both directions and reported together. A reworded text shows up
    // twice: "Print" changed to "Print page" is listed as new under the new words and as gone
    // under the old.
    QStringList differing;
    for (const QString &key : now)
        if (!translated.contains(key))
            differing << QStringLiteral("new: ") + key;
    for (const QString &key : translated)
        if (!now.contains(key))
            differing << QStringLiteral("gone: ") + key;
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QLatin1Char('\n'))));
}

TOLVAREN_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"
