// What a screen reader gets of the running program, read from the real accessibility bus by
// tests/accessibility/atspi_client.py: the windows' and controls' roles and names, the page's text
// (exposed only when an assistive technology is on as the program starts, on every engine), the
// Tab order, the status texts' announcements, and the focus marks of the style. Run under a D-Bus
// session of its own (dbus-run-session, see CMakeLists.txt); skips when the accessibility bus
// cannot start there. Roles are read by the names of the AT-SPI library it runs against, which
// differ between versions.
#include "AppProcess.h"
#include "TestEnvironment.h"
#include "Wait.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");
const QString Client = QStringLiteral(TOLVAREN_TESTS_DIR "/accessibility/atspi_client.py");
const QString WindowTitle = QStringLiteral("Tolvaren | ارزانترین , بلیط , هواپیما , رزرو , هتل , تور , گردشگری");
const QString HomeHeading = QStringLiteral("سفر آسان با تولوارن");

// Sets a property of the accessibility bus's status (IsEnabled, ScreenReaderEnabled), starting its
// launcher when needed; the error otherwise.
QString setBusStatus(const char *property, bool enabled)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), {"call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                          "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                                          "org.a11y.Status", property, enabled ? "<true>" : "<false>"});
    if (!gdbus.waitForFinished(30000) || gdbus.exitStatus() != QProcess::NormalExit || gdbus.exitCode() != 0)
        return QString::fromLocal8Bit(gdbus.readAllStandardError()).trimmed() + gdbus.errorString();
    return {};
}

QString setBusEnabled(bool enabled)
{
    return setBusStatus("IsEnabled", enabled);
}

struct ClientResult {
    bool ok = false;
    QJsonDocument json;
    QString error;
};

ClientResult runClient(const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess client;
    // The client is run from the source tree: it leaves no compiled copy there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    client.setProcessEnvironment(environment);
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

// The AT-SPI library's name of each role the suite looks for, by its Atspi.Role member: the
// library names the roles, and versions name some differently ("push button", later "button").
const char *const Roles[] = {"FRAME", "PANEL", "PUSH_BUTTON", "LABEL", "FILLER", "COMBO_BOX", "STATUS_BAR",
                             "DIALOG", "DOCUMENT_WEB"};
QHash<QString, QString> RoleNames;

// The name of an Atspi.Role member as the client reports it.
QString role(const char *member)
{
    return RoleNames.value(QLatin1String(member), QStringLiteral("(no name for %1)").arg(QLatin1String(member)));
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
    QStringList members;
    for (const char *member : Roles)
        members << QLatin1String(member);
    const ClientResult names = runClient(QStringList{"roles"} + members);
    QVERIFY2(names.ok, qPrintable(names.error));
    for (const QString &member : members) {
        RoleNames.insert(member, names.json.object().value(member).toString());
        QVERIFY2(!RoleNames.value(member).isEmpty(), qPrintable(member));
    }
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
    auto row = [](const char *tag, const char *member, const char *name, const char *description, bool visible) {
        QTest::newRow(tag) << role(member) << QString::fromUtf8(name) << description << visible;
    };
    QTest::newRow("main window") << role("FRAME") << WindowTitle << "" << true;
    row("site shortcuts", "PANEL", "میان‌برهای سایت", "Site shortcuts", true);
    row("greeting panel", "PANEL", "خوش‌آمدگویی", "Greeting", true);
    row("QuestionsBtn", "PUSH_BUTTON", "سوالات متداول", "", true);
    row("AirportsBtn", "PUSH_BUTTON", "اطلاعات فردگاه ها", "", true);
    row("AirlinesBtn", "PUSH_BUTTON", "اطلاعات ایرلاین ها", "", true);
    row("TicketsBtn", "PUSH_BUTTON", "خرید بلیط", "", true);
    row("GuideBtn", "PUSH_BUTTON", "آموزش خرید", "", true);
    row("SignUpBtn", "PUSH_BUTTON", "ثبت نام کنید", "", true);
    row("LogInBtn", "PUSH_BUTTON", "ورود به سیستم", "", true);
    row("greeting", "LABEL", "سلام", "", true);
    row("page host", "FILLER", "صفحهٔ وب", "The web page", true);
    row("developer tools host", "FILLER", "ابزارهای توسعه‌دهندگان", "Developer tools", false);
    row("BackBtn", "PUSH_BUTTON", "برگشت", "Back", false);
    row("ForwardBtn", "PUSH_BUTTON", "جلو", "Forward", false);
    row("ReloadBtn", "PUSH_BUTTON", "بارگذاری دوباره", "Reload", false);
    row("StopBtn", "PUSH_BUTTON", "توقف", "Stop loading", false);
    row("ConfigBtn", "PUSH_BUTTON", "منوی ابزارها", "Tools menu", false);
    row("GoBtn", "PUSH_BUTTON", "برو به نشانی", "Go to the address", false);
    // Qt names an editable combo box by its text on Linux; the description says what it is.
    row("URLCbx", "COMBO_BOX", "https://www.google.com", "Address", false);
    row("status bar", "STATUS_BAR", "نوار وضعیت", "Status bar", false);
    row("loading state", "LABEL", "Finished", "Loading state", false);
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
    const QStringList controlRoles = {role("PUSH_BUTTON"), role("COMBO_BOX"), role("FRAME"), role("DIALOG")};
    for (const QJsonObject &node : nodes) {
        const QString nodeRole = node.value("role").toString();
        if (!controlRoles.contains(nodeRole))
            continue;
        if (nodeRole == role("FRAME") && !showing(node))
            continue; // the engine's off-screen helper window, never shown
        ++controls;
        QVERIFY2(node.value("name").toString().contains(letter),
                 qPrintable(nodeRole + " read as '" + node.value("name").toString() + "'"));
    }
    // The window, the shortcuts, the symbol buttons, the address, the find bar's close button.
    QCOMPARE(controls, 1 + 7 + 6 + 1 + 1);
}

void TestAccessibility::greetingInVisualOrder()
{
    const QList<QJsonObject> nodes = tree();
    const QJsonObject panel = findNode(nodes, role("PANEL"), QStringLiteral("خوش‌آمدگویی"));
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

// The page is read when the desktop says an assistive technology is on as the program starts, and
// never otherwise, on every engine. With Qt's own accessibility on and none of the desktop's, the
// program's controls are there and the page is not (Qt WebEngine 6.8 and later would build it).
// The user's own QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY decides instead: "1" on, anything else off
// (6.4 would build it for "0" too).
void TestAccessibility::pageText_data()
{
    QTest::addColumn<bool>("busEnabled");
    QTest::addColumn<bool>("screenReaderEnabled");
    QTest::addColumn<bool>("qtForced"); // QT_LINUX_ACCESSIBILITY_ALWAYS_ON
    QTest::addColumn<QString>("variable"); // QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY; null: unset
    QTest::addColumn<bool>("exposed");
    QTest::newRow("accessibility on") << true << false << false << QString() << true;
    QTest::newRow("screen reader on") << false << true << false << QString() << true;
    QTest::newRow("accessibility off, Qt's forced on") << false << false << true << QString() << false;
    QTest::newRow("accessibility off, the user's 1") << false << false << true << QStringLiteral("1") << true;
    QTest::newRow("accessibility on, the user's 0") << true << false << false << QStringLiteral("0") << false;
}

void TestAccessibility::pageText()
{
    QFETCH(bool, busEnabled);
    QFETCH(bool, screenReaderEnabled);
    QFETCH(bool, qtForced);
    QFETCH(QString, variable);
    QFETCH(bool, exposed);
    const auto restore = qScopeGuard([] {
        setBusStatus("ScreenReaderEnabled", false);
        setBusEnabled(true);
    });
    QCOMPARE(setBusEnabled(busEnabled), QString());
    QCOMPARE(setBusStatus("ScreenReaderEnabled", screenReaderEnabled), QString());
    AppProcess app;
    const QString forced = QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    const QString own = QStringLiteral("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
    if (qtForced)
        app.environment().insert(forced, "1");
    else
        app.environment().remove(forced);
    if (variable.isNull())
        app.environment().remove(own);
    else
        app.environment().insert(own, variable);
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
            return !findNode(nodes, role("LABEL"), "Finished").isEmpty();
        }, 60000));
        for (const QJsonObject &node : nodes)
            QCOMPARE(node.value("text").toString(), QString());
    }
    QVERIFY(app.closeAndWait());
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
    QCOMPARE(event.value("role").toString(), role("LABEL"));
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
    QCOMPARE(window.value("role").toString(), role("FRAME"));
    QCOMPARE(window.value("name").toString(), QStringLiteral("تولوارن | پیشنهاد ویژه"));
    QVERIFY(showing(window));
    QList<QJsonObject> nodes;
    flatten(window, nodes);
    const auto document = std::find_if(nodes.cbegin(), nodes.cend(), [](const QJsonObject &node) {
        return node.value("role").toString() == role("DOCUMENT_WEB");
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
