// Proxies the engine takes only when it starts, with the real engine and Debian's proxies: this
// suite's own engine starts with a SOCKS4 proxy (the system's, SocksProxy) among its switches, as a
// program that was restarted into one does, and each restart starts the real Tolvaren, whose first
// page shows where its traffic goes.
#include "engine/process/TEngine.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TEngineProbe.h"
#include "ui/widgets/ErrorDisplay.h"
#include "ui/mainwindow/TMainWindow.h"
#include "AppProcess.h"
#include "PreferencesDialog.h"
#include "ProxyServers.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <signal.h>

namespace {

// The SOCKS4 proxy the engine of this suite starts with.
std::unique_ptr<SocksProxy> g_startProxy;
// SOCKS4 carries the address the engine resolved and the address's port, not the host rules'
// port: pages through the SOCKS proxy reach the site only when it listens on port 80 (as root).
bool g_siteOn80 = false;

void startSiteAndProxy()
{
    // Auto-detection asks http://wpad/wpad.dat, which the site answers where it listens on port 80.
    TestEnvironment::addHostRule("wpad", "127.0.0.1:80");
    g_siteOn80 = TestEnvironment::startSiteOn(80);
    if (!g_siteOn80)
        TestEnvironment::startSite();
    g_startProxy = std::make_unique<SocksProxy>();
    if (!g_startProxy->start())
        qFatal("cannot start %s: %s", qPrintable(g_startProxy->name()), qPrintable(g_startProxy->errorString()));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --proxy-server=socks4://127.0.0.1:"
                                              + QByteArray::number(g_startProxy->port()));
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { g_startProxy.reset(); });
}

const QByteArray HeaderName = "X-Tolvaren-Agent";
const QByteArray HeaderValue = "desk 7";

} // namespace

class TestRestart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsThroughTheSwitchesProxy();
    void restartKeepsTheChoice_data();
    void restartKeepsTheChoice();
    void newProgramThatCannotStart_data();
    void newProgramThatCannotStart();

private:
    // Fills the dialog with fill(), adds the custom header, confirms it and answers the restart
    // question with Yes; messages: the message boxes expected after it, each pressed.
    void chooseAndRestart(std::function<void(PreferencesDialog &)> fill, int messages = 0);
    // The program the restart started, ended by its PID.
    void endRestarted();
    // Shows the window and waits for its home page, through the SOCKS proxy.
    void showWindow();

    WindowFixture m_window;
};

void TestRestart::init()
{
    m_window.setUp();
    // The real program, with Qt's own option and a proxy switch of the user's that a restart
    // replaces.
    TEngineProbe::setRestartCommand(TestEnvironment::engine(), QStringLiteral(TOLVAREN_EXE),
                                    {"-style", "fusion", "--webEngineArgs", "--proxy-server=http://old.example:1"});
}

void TestRestart::cleanup()
{
    endRestarted();
    m_window.tearDown();
    QCOMPARE(m_window.answers().unexpected(), 0);
    QCOMPARE(m_window.answers().pending(), 0);
    qunsetenv("http_proxy");
}

void TestRestart::endRestarted()
{
    const qint64 pid = TEngineProbe::restartedPid(TestEnvironment::engine());
    if (pid <= 1 || !AppProcess::isAlive(pid))
        return;
    const QList<qint64> children = AppProcess::descendantsOf(pid);
    ::kill(pid_t(pid), SIGTERM);
    if (!Wait::until([pid] { return !AppProcess::isAlive(pid); }, 10000))
        ::kill(pid_t(pid), SIGKILL);
    for (qint64 child : children)
        if (AppProcess::isAlive(child))
            ::kill(pid_t(child), SIGKILL);
}

void TestRestart::showWindow()
{
    if (g_siteOn80) {
        QVERIFY(m_window.showAndWaitForHome());
        return;
    }
    const int atStart = g_startProxy->connectionsTo(80);
    QVERIFY(m_window.showAndWaitForBrowser());
    // Refused, its home page went no further than the SOCKS proxy.
    TRY_VERIFY_WITH_TIMEOUT(g_startProxy->connectionsTo(80) > atStart, 20000);
}

void TestRestart::chooseAndRestart(std::function<void(PreferencesDialog &)> fill, int messages)
{
    m_window.answers().then([fill](QWidget *widget) {
        PreferencesDialog dialog(widget);
        if (dialog.widget()) {
            fill(dialog);
            dialog.type("HeaderNameEdt", HeaderName);
            dialog.type("HeaderValueEdt", HeaderValue);
        }
        dialog.confirm();
        QVERIFY2(dialog.problems().isEmpty(), qPrintable(dialog.problems().join(QLatin1Char('\n'))));
    });
    m_window.answers().thenPress("Yes");
    for (int i = 0; i < messages; ++i)
        m_window.answers().thenPress();
    QMetaObject::invokeMethod(m_window->findChild<QAction *>("PreferencesAction"), "trigger", Qt::QueuedConnection);
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().pending(), 0, 30000);
    QVERIFY(m_window.answers().boxes().first().text.startsWith(
        "This proxy takes effect only when Tolvaren starts again."));
}

void TestRestart::startsThroughTheSwitchesProxy()
{
    // Nothing outranks the proxy the engine starts with: the home page went to the SOCKS proxy (the
    // engine resolved the host itself, SOCKS4, and asked for port 80), and from there to the site.
    showWindow();
    TRY_VERIFY2_WITH_TIMEOUT(g_startProxy->connectionsTo(80) >= 1, qPrintable(g_startProxy->log()), 20000);
    if (!g_siteOn80)
        QSKIP("the site cannot listen on port 80 here: the page went to the SOCKS proxy, which could not reach it");
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost()));
    // The dialog shows it.
    QStringList shown;
    m_window.answers().then([&shown](QWidget *widget) {
        PreferencesDialog d(widget);
        shown << d.chosen("ProxyTypeCbx") << d.chosen("ProxySchemeCbx") << d.text("ProxyServerEdt")
              << d.text("ProxyPortEdt");
        d.cancel();
    });
    QMetaObject::invokeMethod(m_window->findChild<QAction *>("PreferencesAction"), "trigger", Qt::QueuedConnection);
    TRY_COMPARE(m_window.answers().pending(), 0);
    QCOMPARE(shown, (QStringList{"Fixed servers", "SOCKS4", "127.0.0.1", QString::number(g_startProxy->port())}));
}

void TestRestart::restartKeepsTheChoice_data()
{
    QTest::addColumn<QString>("kind"); // pac, autodetect, bypass, socks4, system, direct
    QTest::addColumn<QString>("type"); // as the dialog lists it
    QTest::addColumn<QStringList>("proxySwitches"); // the new engine's
    QTest::newRow("PAC script") << "pac" << "PAC script" << QStringList{"--proxy-pac-url=http://<host>/proxy.pac"};
    QTest::newRow("auto-detect") << "autodetect" << "Autodetect" << QStringList{"--proxy-auto-detect"};
    QTest::newRow("bypass list") << "bypass" << "Fixed servers"
                                 << QStringList{"--proxy-server=127.0.0.1:<port>", "--proxy-bypass-list=*.nothing.example"};
    QTest::newRow("SOCKS4") << "socks4" << "Fixed servers" << QStringList{"--proxy-server=socks4://127.0.0.1:<port>"};
    QTest::newRow("system") << "system" << "System" << QStringList();
    QTest::newRow("direct") << "direct" << "Direct" << QStringList();
}

void TestRestart::restartKeepsTheChoice()
{
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QFETCH(QStringList, proxySwitches);
    TinyProxy http(TestEnvironment::site().port());
    SocksProxy socks;
    QVERIFY2(http.start(), qPrintable(http.errorString()));
    QVERIFY2(socks.start(), qPrintable(socks.errorString()));
    const quint16 port = kind == "socks4" ? socks.port() : http.port();
    // A PAC script on the agency's site, which the new engine fetches direct.
    Route pac;
    pac.headers = {{"Content-Type", "application/x-ns-proxy-autoconfig"}};
    pac.body = "function FindProxyForURL(url, host) { if (host == '" + TestEnvironment::homeHost()
        + "') return 'PROXY 127.0.0.1:" + QByteArray::number(http.port()) + "'; return 'DIRECT'; }";
    TestEnvironment::site().addRoute("/proxy.pac", pac);
    TestEnvironment::site().addRoute("/wpad.dat", pac);
    if (kind == "autodetect" && !g_siteOn80)
        QSKIP("the site cannot listen on port 80 here, where auto-detection looks for its script");
    // The system's proxy, as the desktop's environment gives it.
    if (kind == "system")
        qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(http.port()));
    showWindow();
    // Nothing new goes to the old proxy from now on (the engine keeps its connections open).
    const int socksBefore = g_startProxy->connectionsTo(80);
    TestEnvironment::site().clearRequests();

    chooseAndRestart([&](PreferencesDialog &d) {
        d.choose("ProxyTypeCbx", type);
        d.choose("ProxySchemeCbx", kind == "socks4" ? "SOCKS4" : "HTTP");
        d.type("ProxyServerEdt", "127.0.0.1");
        d.type("ProxyPortEdt", QString::number(port));
        d.type("ProxyUsernameEdt", "traveller");
        d.type("ProxyPasswordEdt", "s3cret");
        d.type("ProxyScriptURLEdt", "http://" + TestEnvironment::homeHost() + "/proxy.pac");
        d.type("ProxyByPassListEdt", kind == "bypass" ? "*.nothing.example" : "");
    });
    // This program ends once the new one runs.
    TRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 30000);
    const qint64 pid = TEngineProbe::restartedPid(TestEnvironment::engine());
    QVERIFY(AppProcess::isAlive(pid));

    // Its command line: Qt's option kept, the user's old proxy switch gone, nothing of the header.
    const QStringList commandLine = AppProcess::commandLine(pid);
    QCOMPARE(commandLine.mid(1), (QStringList{"-style", "fusion", "--webEngineArgs"}));
    const QString flags = AppProcess::environment(pid).value("QTWEBENGINE_CHROMIUM_FLAGS");
    QStringList expected;
    for (QString sw : proxySwitches)
        expected << sw.replace("<port>", QString::number(port)).replace("<host>", TestEnvironment::homeHost());
    QStringList inFlags;
    for (const QString &sw : flags.split(' '))
        if (sw.startsWith("--proxy") || sw == "--no-proxy-server")
            inFlags << sw;
    QCOMPARE(inFlags, expected);
    QVERIFY(!commandLine.join(' ').contains(HeaderValue) && !flags.contains(HeaderValue));
    QVERIFY(!flags.contains("s3cret") && !commandLine.join(' ').contains("s3cret"));
    // The carried-over file is read and gone.
    QVERIFY(QDir(QDir::tempPath()).entryList({"tolvaren-restart-*"}, QDir::Files | QDir::Hidden).isEmpty());

    if (kind == "socks4") {
        // Its home page went to the new SOCKS4 proxy, no other way.
        TRY_VERIFY2_WITH_TIMEOUT(socks.connectionsTo(80) >= 1, qPrintable(socks.log()), 30000);
        QCOMPARE(g_startProxy->connectionsTo(80), socksBefore);
        if (!g_siteOn80)
            QSKIP("the site cannot listen on port 80 here: the page went to the SOCKS proxy, which could not reach it");
    }
    // Its home page, and what the page loads, came where the dialog said, with the header (what the
    // old page still loaded may come before it).
    auto homeRequests = [] {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : TestEnvironment::site().requests())
            if (request.host == TestEnvironment::homeHost()
                && ((found.isEmpty() && request.path == "/") || (!found.isEmpty() && request.path == "/style.css")))
                found << request;
        return found;
    };
    TRY_VERIFY_WITH_TIMEOUT(homeRequests().size() >= 2, 30000);
    const bool throughHttp = kind == "pac" || kind == "autodetect" || kind == "bypass" || kind == "system";
    for (const RecordedRequest &request : homeRequests().mid(0, 2)) {
        QStringList headers; // enough to tell which program sent it, and which way
        for (const auto &header : request.headers)
            headers << QString::fromLatin1(header.first + ": " + header.second);
        QVERIFY2(request.header(HeaderName) == HeaderValue,
                 qPrintable(QString::fromLatin1(request.path) + " | " + headers.join(QStringLiteral(" | "))));
        QVERIFY2(request.header("Via").startsWith(TinyProxy::via()) == throughHttp, request.path.constData());
    }
    if (kind != "socks4")
        QCOMPARE(socks.connectionsTo(80), 0);
    // The proxy the old engine started with is left behind.
    QCOMPARE(g_startProxy->connectionsTo(80), socksBefore);
}

void TestRestart::newProgramThatCannotStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << QDir::temp().filePath("no-such-tolvaren") << QStringList() << "";
    // The program refuses an option it does not know, and ends at once.
    QTest::newRow("ends at start") << QStringLiteral(TOLVAREN_EXE) << QStringList{"--no-such-option"}
                                   << "(it ended at start)";
}

void TestRestart::newProgramThatCannotStart()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    showWindow();
    TEngineProbe::setRestartCommand(TestEnvironment::engine(), program, arguments);
    chooseAndRestart([](PreferencesDialog &d) {
        d.choose("ProxyTypeCbx", "PAC script");
        d.type("ProxyScriptURLEdt", "http://wpad.example/proxy.pac");
    }, 1);
    TRY_COMPARE_WITH_TIMEOUT(m_window.answers().boxes().size(), 2, 30000);
    const SeenBox box = m_window.answers().boxes().last();
    QVERIFY2(box.text.startsWith("Tolvaren could not start again ("), qPrintable(box.text));
    QVERIFY2(box.text.endsWith("). It goes on with the proxy it had."), qPrintable(box.text));
    QVERIFY2(box.text.contains(why), qPrintable(box.text));
    QCOMPARE(box.title, ErrorDisplay::applicationTitle());
    QCOMPARE(box.buttons, QStringList{"OK"});
    // The old program goes on, with the proxy it had, and its header.
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->browser()->proxySettings().type, ProxyType::FixedServers);
    QCOMPARE(m_window->browser()->proxySettings().scheme, ProxyScheme::Socks4);
    QVERIFY(QDir(QDir::tempPath()).entryList({"tolvaren-restart-*"}, QDir::Files | QDir::Hidden).isEmpty());
    const int before = g_startProxy->connectionsTo(80);
    TestEnvironment::site().clearRequests();
    m_window->findChild<QPushButton *>("TicketsBtn")->click();
    if (!g_siteOn80) {
        TRY_VERIFY_WITH_TIMEOUT(g_startProxy->connectionsTo(80) > before, 20000);
        return;
    }
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost()));
    for (const RecordedRequest &request : TestEnvironment::site().requests())
        if (request.path == "/")
            QCOMPARE(request.header(HeaderName), HeaderValue);
}

TOLVAREN_TEST_MAIN_WITH(TestRestart, &startSiteAndProxy)
#include "tst_restart.moc"
