// What a screen reader gets of the running program, read from the real accessibility bus by
// tests/accessibility/atspi_client.py: the windows' and controls' roles and names, the page's text
// (exposed only while the desktop's accessibility is on), the Tab order, the status texts'
// announcements, and the focus marks of the style. Run under a D-Bus session of its own
// (dbus-run-session, see CMakeLists.txt); skips when the accessibility bus cannot start there.
#include "AppProcess.h"
#include "TestEnvironment.h"
#include "Wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");
const QString Client = QStringLiteral(TOLVAREN_TESTS_DIR "/accessibility/atspi_client.py");
const QString WindowTitle = QStringLiteral("Tolvaren | ارزانترین , بلیط , هواپیما , رزرو , هتل , تور , گردشگری");
const QString HomeHeading = QStringLiteral("سفر آسان با تولوارن");

// Sets the accessibility bus's IsEnabled, starting its launcher when needed; the error otherwise.
QString setBusEnabled(bool enabled)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), {"call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                          "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                                          "org.a11y.Status", "IsEnabled", enabled ? "<true>" : "<false>"});
    if (!gdbus.waitForFinished(30000) || gdbus.exitStatus() != QProcess::NormalExit || gdbus.exitCode() != 0)
        return QString::fromLocal8Bit(gdbus.readAllStandardError()).trimmed() + gdbus.errorString();
    return {};
}

struct ClientResult {
    bool ok = false;
    QJsonDocument json;
    QString error;
};

ClientResult runClient(const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess client;
    client.start(Python, QStringList{Client} + arguments); // the client's waits have limits of their own
    ClientResult result;
    if (!client.waitForFinished(timeoutMs)) {
        client.kill();
        client.waitForFinished();
        result.error = QStringLiteral("the client did not finish");
        return result;
    }
    result.json = QJsonDocument::fromJson(client.readAllStandardOutput());
    result.error = QString::fromUtf8(client.readAllStandardError()).trimmed();
    result.ok = client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    return result;
}

// Every node of the tree, depth first.
void flatten(const QJsonObject &node, QList<QJsonObject> &out)
{
    out << node;
    for (const QJsonValue &child : node.value("children").toArray())
        flatten(child.toObject(), out);
}

QJsonObject findNode(const QList<QJsonObject> &nodes, const QString &role, const QString &name)
{
    for (const QJsonObject &node : nodes)
        if (node.value("role").toString() == role && node.value("name").toString() == name)
            return node;
    return {};
}

bool showing(const QJsonObject &node)
{
    return node.value("states").toArray().contains(QStringLiteral("showing"));
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rolesAndNames_data();
    void rolesAndNames();
    void everyControlIsNamed();
    void greetingInVisualOrder();
    void pageText_data();
    void pageText();
    void tabOrder();
    void statusTextsAreAnnounced();
    void popupIsAWindow();
    void focusIsMarkedInTheStyle_data();
    void focusIsMarkedInTheStyle();

private:
    // The program with the desktop's accessibility on, started once.
    AppProcess *enabledApp();
    QList<QJsonObject> tree();

    std::unique_ptr<AppProcess> m_app;
    QList<QJsonObject> m_tree;
};

void TestAccessibility::initTestCase()
{
    QProcess probe;
    probe.start(Python, {"-c", "import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi"});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        QSKIP("no AT-SPI client library for Python (python3-gi, gir1.2-atspi-2.0): scripts/setup installs it");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no D-Bus session to start an accessibility bus on (run through ctest, which uses dbus-run-session)");
    const QString error = setBusEnabled(true);
    if (!error.isEmpty())
        QSKIP(qPrintable("the accessibility bus cannot start: " + error));
}

void TestAccessibility::cleanupTestCase()
{
    if (m_app)
        QVERIFY(m_app->closeAndWait());
}

AppProcess *TestAccessibility::enabledApp()
{
    if (!m_app) {
        if (!setBusEnabled(true).isEmpty())
            return nullptr;
        m_app = std::make_unique<AppProcess>();
        if (!m_app->start() || m_app->waitForWindows().isEmpty())
            return nullptr;
        // The home page is loaded and readable: everything a test here looks at is there.
        if (!runClient({"page", QString::number(m_app->pid()), HomeHeading}).ok)
            return nullptr;
    }
    return m_app.get();
}

QList<QJsonObject> TestAccessibility::tree()
{
    if (m_tree.isEmpty()) {
        AppProcess *app = enabledApp();
        if (!app)
            return {};
        const ClientResult result = runClient({"tree", QString::number(app->pid())});
        if (result.ok)
            flatten(result.json.object(), m_tree);
        else
            qWarning("%s", qPrintable(result.error));
    }
    return m_tree;
}

void TestAccessibility::rolesAndNames_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("visible");
    auto row = [](const char *tag, const char *role, const char *name, const char *description, bool visible) {
        QTest::newRow(tag) << role << QString::fromUtf8(name) << description << visible;
    };
    QTest::newRow("main window") << "frame" << WindowTitle << "" << true;
    row("site shortcuts", "panel", "میان‌برهای سایت", "Site shortcuts", true);
    row("greeting panel", "panel", "خوش‌آمدگویی", "Greeting", true);
    row("Button1", "push button", "سوالات متداول", "", true);
    row("Button6", "push button", "اطلاعات فردگاه ها", "", true);
    row("Button4", "push button", "اطلاعات ایرلاین ها", "", true);
    row("Button3", "push button", "خرید بلیط", "", true);
    row("Button2", "push button", "آموزش خرید", "", true);
    row("Button5", "push button", "ثبت نام کنید", "", true);
    row("Button7", "push button", "ورود به سیستم", "", true);
    row("greeting", "label", "سلام", "", true);
    row("page host", "filler", "صفحهٔ وب", "The web page", true);
    row("developer tools host", "filler", "ابزارهای توسعه‌دهندگان", "Developer tools", false);
    row("BackBtn", "push button", "برگشت", "Back", false);
    row("ForwardBtn", "push button", "جلو", "Forward", false);
    row("ReloadBtn", "push button", "بارگذاری دوباره", "Reload", false);
    row("StopBtn", "push button", "توقف", "Stop loading", false);
    row("ConfigBtn", "push button", "منوی ابزارها", "Tools menu", false);
    row("GoBtn", "push button", "برو به نشانی", "Go to the address", false);
    // Qt names an editable combo box by its text on Linux; the description says what it is.
    row("URLCbx", "combo box", "https://www.google.com", "Address", false);
    row("status bar", "status bar", "نوار وضعیت", "Status bar", false);
    row("loading state", "label", "Finished", "Loading state", false);
}

void TestAccessibility::rolesAndNames()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, visible);
    const QList<QJsonObject> nodes = tree();
    QVERIFY(!nodes.isEmpty());
    const QJsonObject node = findNode(nodes, role, name);
    QVERIFY2(!node.isEmpty(), qPrintable(QStringLiteral("no %1 named '%2'").arg(role, name)));
    QCOMPARE(node.value("description").toString(), description);
    QCOMPARE(showing(node), visible);
}

// No control is read as a symbol or as nothing.
void TestAccessibility::everyControlIsNamed()
{
    const QList<QJsonObject> nodes = tree();
    QVERIFY(!nodes.isEmpty());
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    int controls = 0;
    for (const QJsonObject &node : nodes) {
        const QString role = node.value("role").toString();
        if (role != "push button" && role != "combo box" && role != "frame" && role != "dialog")
            continue;
        if (role == "frame" && !showing(node))
            continue; // the engine's off-screen helper window, never shown
        ++controls;
        QVERIFY2(node.value("name").toString().contains(letter),
                 qPrintable(role + " read as '" + node.value("name").toString() + "'"));
    }
    QCOMPARE(controls, 1 + 7 + 6 + 1); // the window, the shortcuts, the symbol buttons, the address
}

void TestAccessibility::greetingInVisualOrder()
{
    const QList<QJsonObject> nodes = tree();
    const QJsonObject panel = findNode(nodes, "panel", QStringLiteral("خوش‌آمدگویی"));
    QVERIFY(!panel.isEmpty());
    QStringList names;
    int lastTop = -1;
    for (const QJsonValue &child : panel.value("children").toArray()) {
        const QJsonObject node = child.toObject();
        names << node.value("name").toString();
        const int top = node.value("extents").toArray().at(1).toInt();
        QVERIFY2(top > lastTop, qPrintable(names.last() + " is read before what is above it"));
        lastTop = top;
    }
    QCOMPARE(names, (QStringList{QStringLiteral("سلام"),
                                 QStringLiteral("شما میتوانید با ثبت نام در نرم افزار خرید بلیط از آفر های بلیط های "
                                                "داخلی و خارجی و تورهای ارزان قیمت تخصصی و تفریحی مطلع شوید ."),
                                 QStringLiteral("کاربرانی که قبلا ثبت نام کرده اند میتوانند از قسمت ورود استفاده "
                                                "نمایند."),
                                 QStringLiteral("Tolvaren"), QStringLiteral("ثبت نام کنید"),
                                 QStringLiteral("ورود به سیستم")}));
}

void TestAccessibility::pageText_data()
{
    QTest::addColumn<bool>("busEnabled");
    QTest::addColumn<bool>("exposed");
    QTest::newRow("accessibility on") << true << true;
    // Qt's side forced on, the desktop's off: the controls are there, the page is not.
    QTest::newRow("accessibility off") << false << false;
}

void TestAccessibility::pageText()
{
    QFETCH(bool, busEnabled);
    QFETCH(bool, exposed);
    QCOMPARE(setBusEnabled(busEnabled), QString());
    AppProcess app;
    if (!busEnabled)
        app.environment().insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QVERIFY(app.start());
    QVERIFY(!app.waitForWindows().isEmpty());
    const QString pid = QString::number(app.pid());
    if (exposed) {
        const ClientResult page = runClient({"page", pid, HomeHeading});
        QVERIFY2(page.ok, qPrintable(page.error));
        const QString text = page.json.object().value("text").toString();
        QVERIFY(text.contains(QStringLiteral("بلیت هواپیما، رزرو هتل و تورهای داخلی و خارجی، همه در یک جا.")));
        QCOMPARE(page.json.object().value("name").toString(), QStringLiteral("تولوارن | آژانس مسافرتی"));
    } else {
        // Once the page has loaded (the loading state reads "Finished"), nothing of it is readable.
        QVERIFY(TestEnvironment::waitForRequest("/links.js", TestEnvironment::homeHost(), 60000));
        QList<QJsonObject> nodes;
        QVERIFY(Wait::until([&] {
            nodes.clear();
            const ClientResult result = runClient({"tree", pid});
            if (result.ok)
                flatten(result.json.object(), nodes);
            return !findNode(nodes, "label", "Finished").isEmpty();
        }, 60000));
        for (const QJsonObject &node : nodes)
            QCOMPARE(node.value("text").toString(), QString());
    }
    QVERIFY(app.closeAndWait());
    QCOMPARE(setBusEnabled(true), QString());
}

// One full round of Tab and of Shift+Tab: every visible control once, right to left and top to
// bottom, the page in its place, and back to the start (nothing keeps the focus).
void TestAccessibility::tabOrder()
{
    AppProcess *app = enabledApp();
    QVERIFY(app);
    const QString pid = QString::number(app->pid());
    // What the page holds for Tab, in its order: its links and buttons.
    const QStringList page = {"تولوارن", "پرسش‌های متداول", "راهنمای خرید", "ایرلاین‌ها", "فرودگاه‌ها", "ثبت‌نام", "ورود",
                              "دیدن پیشنهاد ویژهٔ امروز", "نمایش تمام‌صفحه", "خروج از تمام‌صفحه", "فایل نمونه (متنی)",
                              "فایل بزرگ (حجم نامعلوم)"};
    const QStringList own = {"سوالات متداول", "اطلاعات فردگاه ها", "اطلاعات ایرلاین ها", "خرید بلیط", "آموزش خرید"};
    const QStringList greeting = {"ثبت نام کنید", "ورود به سیستم"};
    const QStringList round = own + page + greeting;

    for (const bool backwards : {false, true}) {
        const QString key = backwards ? QStringLiteral("shift+Tab") : QStringLiteral("Tab");
        // From the first control of the round, one round and a half.
        const QStringList keys(round.size() + round.size() / 2, key);
        const ClientResult result = runClient(QStringList{"focus", pid, greeting.last()} + keys, 300000);
        QVERIFY2(result.ok, qPrintable(result.error));
        QStringList seen;
        for (const QJsonValue &step : result.json.array()) {
            const QJsonObject focus = step.toObject();
            seen << focus.value("name").toString();
            QCOMPARE(focus.value("inPage").toBool(), page.contains(seen.last()) && !own.contains(seen.last()));
        }
        QCOMPARE(seen.size(), keys.size());
        // The round starts after the last greeting button, or before it going backwards.
        QStringList expected = round;
        if (backwards) {
            std::reverse(expected.begin(), expected.end());
            expected.move(0, expected.size() - 1);
        }
        expected += expected.mid(0, keys.size() - round.size());
        QVERIFY2(seen == expected, qPrintable(key + " went " + seen.join(" > ")));
    }
}

// Status texts change the panels' names, which a screen reader hears of as events.
void TestAccessibility::statusTextsAreAnnounced()
{
    AppProcess *app = enabledApp();
    QVERIFY(app);
    TestEnvironment::site().clearRequests();
    const ClientResult result = runClient({"press", QString::number(app->pid()), "خرید بلیط", "Finished"});
    QVERIFY2(result.ok, qPrintable(result.error));
    const QJsonObject event = result.json.object();
    QCOMPARE(event.value("role").toString(), QStringLiteral("label"));
    QCOMPARE(event.value("name").toString(), QStringLiteral("Finished"));
    QCOMPARE(event.value("description").toString(), QStringLiteral("Loading state"));
    QVERIFY(TestEnvironment::site().requestCount("/", TestEnvironment::homeHost()) > 0);
}

// A pop-up opened from the page is announced as a window titled with its page, whose text is
// readable. The last test on the shared program: the pop-up stays open until the program closes.
void TestAccessibility::popupIsAWindow()
{
    AppProcess *app = enabledApp();
    QVERIFY(app);
    const ClientResult result = runClient({"follow", QString::number(app->pid()),
                                           QStringLiteral("دیدن پیشنهاد ویژهٔ امروز"),
                                           QStringLiteral("تور سه‌روزهٔ کیش با بیست درصد تخفیف.")});
    QVERIFY2(result.ok, qPrintable(result.error));
    const QJsonObject window = result.json.object();
    QCOMPARE(window.value("role").toString(), QStringLiteral("frame"));
    QCOMPARE(window.value("name").toString(), QStringLiteral("تولوارن | پیشنهاد ویژه"));
    QVERIFY(showing(window));
    QList<QJsonObject> nodes;
    flatten(window, nodes);
    const auto document = std::find_if(nodes.cbegin(), nodes.cend(), [](const QJsonObject &node) {
        return node.value("role").toString() == QLatin1String("document web");
    });
    QVERIFY(document != nodes.cend());
    QVERIFY(document->value("text").toString().contains(QStringLiteral("پیشنهاد ویژهٔ امروز")));
}

void TestAccessibility::focusIsMarkedInTheStyle_data()
{
    QTest::addColumn<QString>("control");
    for (const char *control : {"QPushButton", "QComboBox", "QLineEdit", "QCheckBox", "QRadioButton"})
        QTest::newRow(control) << control;
}

// Each control's focused look in the dark style differs from its plain one in its border colour.
void TestAccessibility::focusIsMarkedInTheStyle()
{
    QFETCH(QString, control);
    QFile file(QStringLiteral(TOLVAREN_SOURCE_DIR "/resources/styles/CobaltXEMedia.qss"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QString sheet = QString::fromUtf8(file.readAll()).remove(comment);
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    static const QRegularExpression border(QStringLiteral("border(?:-color)?\\s*:[^;]*?(#[0-9a-fA-F]{6})"));
    QString plain, focused;
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        const QString body = match.captured(2);
        const auto colour = border.match(body);
        if (!colour.hasMatch())
            continue;
        for (QString selector : match.captured(1).split(QLatin1Char(','))) {
            selector = selector.trimmed();
            if (selector == control)
                plain = colour.captured(1).toLower();
            else if (selector == control + ":focus")
                focused = colour.captured(1).toLower();
        }
    }
    QVERIFY2(!focused.isEmpty(), qPrintable(control + ":focus sets no border colour"));
    QVERIFY2(focused != plain, qPrintable(control + "'s focus border is its plain border"));
}

TOLVAREN_PROCESS_TEST_MAIN(TestAccessibility)

#include "tst_accessibility.moc"
