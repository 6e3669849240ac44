// Loads that fail, with the real engine and real faults: a site that is down, a name that does not
// resolve, a connection reset in the middle of a page, a response that never finishes (the stall
// guard), and HTTPS sites whose certificates are self-signed, expired or for another host. Each
// time the browser area shows what happened, the loading state ends, the status bar says what went
// wrong, no message box comes, and the site loads normally once it is back.
#include "HttpsServer.h"
#include "PageDriver.h"
#include "TestCertificates.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/base/TNetError.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/widgets/TStatusBar.h"
#include "ui/mainwindow/LoadErrors.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <map>
#include <memory>

namespace {

const QByteArray kSecureTitle = "Secure page of the test";

// The HTTPS sites, each on a server of its own with its own certificate, made before the engine
// starts: the engine reads the trusted authority from $HOME/.pki/nssdb.
struct SecureSites {
    QTemporaryDir folder;
    QTemporaryDir home;
    std::map<QByteArray, std::unique_ptr<HttpsServer>> servers; // by host
};
std::unique_ptr<SecureSites> g_secure;

void setUpSecureSites()
{
    g_secure = std::make_unique<SecureSites>();
    TestCertificates certificates(g_secure->folder.path());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray page = "<!DOCTYPE html><html><head><title>" + kSecureTitle
        + "</title></head><body><p id='secret'>What only a trusted connection may show</p></body></html>";
    struct Site {
        QByteArray host;
        std::function<bool(TestCertificates::Pair *)> make;
    };
    const QList<Site> sites = {
        {"valid.secure.test",
         [&](auto *pair) {
             return certificates.issue("valid", {"valid.secure.test"}, now.addDays(-1), now.addDays(30), pair);
         }},
        {"selfsigned.secure.test",
         [&](auto *pair) { return certificates.selfSigned("selfsigned", {"selfsigned.secure.test"}, pair); }},
        {"expired.secure.test",
         [&](auto *pair) {
             return certificates.issue("expired", {"expired.secure.test"}, now.addYears(-2), now.addYears(-1), pair);
         }},
        {"wronghost.secure.test",
         [&](auto *pair) {
             return certificates.issue("wronghost", {"another-site.test"}, now.addDays(-1), now.addDays(30), pair);
         }},
    };
    if (!certificates.createAuthority(QStringLiteral("Tolvaren test authority"))
        || !certificates.trustAuthorityIn(g_secure->home.path()))
        qFatal("cannot make the test authority: %s", qPrintable(certificates.error()));
    qputenv("HOME", g_secure->home.path().toLocal8Bit());
    for (const Site &site : sites) {
        TestCertificates::Pair pair;
        if (!site.make(&pair))
            qFatal("cannot make the certificate of %s: %s", site.host.constData(), qPrintable(certificates.error()));
        auto server = std::make_unique<HttpsServer>(pair.certificate, pair.key, page);
        if (!server->start())
            qFatal("cannot start the HTTPS server of %s: %s", site.host.constData(), qPrintable(server->errorString()));
        TestEnvironment::addHostRule(site.host, "127.0.0.1:" + QByteArray::number(server->port()));
        g_secure->servers[site.host] = std::move(server);
    }
    TestEnvironment::startSite();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { g_secure.reset(); });
}

HttpsServer &secureServer(const QByteArray &host)
{
    return *g_secure->servers.at(host);
}

QString homeAddress(const char *path)
{
    return QString::fromLatin1(HomeSiteUrl) + QLatin1String(path);
}

// What a failure reported: loadFailed's arguments.
struct Reported {
    int browserId;
    int errorCode;
    QString errorText;
    QString failedUrl;
};

} // namespace

class TestFaultsNetwork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void errorPagesAreOn();
    void unreachable_data();
    void unreachable();
    void slowButSteadyPageIsNotStopped();
    void loadedPageWithSilentImageIsKept();
    void noAnswerAtAll_data();
    void noAnswerAtAll();
    void popupFailureReachesTheMainWindow();
    void certificates_data();
    void certificates();

private:
    QWebEngineView *view() const { return m_window.view(); }
    TStatusBar *statusBar() const { return m_window.statusBar(); }
    QString pageText(QWebEnginePage *page) const;
    // The site's home page through the home shortcut, loaded normally: no failure left in sight.
    void homeShortcutLoadsNormally(const QString &oldStatus);

    WindowFixture m_window;
    QList<Reported> m_reported;
    QStringList m_panel0; // panel 0 after each loading state change
    QStringList m_titles; // every title the main browser's page had
};

void TestFaultsNetwork::initTestCase()
{
    SiteServer &site = TestEnvironment::site();
    const QByteArray home = TestEnvironment::homeHost();
    // Pages whose connection is reset a few kilobytes in, or closed there, and one whose response
    // stops there and stays open. All are HTML of a known length, so the engine shows what came.
    auto brokenPage = [&](const QByteArray &path, Route::BreakOff how) {
        Route route;
        route.host = home;
        route.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        route.generatedSize = 256 * 1024;
        route.dropAfterBytes = 16 * 1024;
        route.drops = 1000;
        route.breakOff = how;
        site.addRoute(path, route);
    };
    brokenPage("/reset", Route::BreakOff::Reset);
    brokenPage("/cut", Route::BreakOff::Close);
    brokenPage("/stall", Route::BreakOff::Stall);
    // Takes the request and never answers (for longer than any test runs).
    Route silent;
    silent.host = home;
    silent.delayMs = 30 * 60 * 1000;
    site.addRoute("/silent", silent);
    // Arrives in pieces, a little at a time, for a few seconds: slow, never stalled.
    Route steady;
    steady.host = home;
    steady.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    steady.generatedSize = 12 * 64 * 1024; // twelve pieces, a second apart: more than twice the guard's time
    steady.chunkDelayMs = 1000;
    site.addRoute("/steady", steady);
    // A form whose document comes at once, with an image of another host that never answers (a
    // tracker or an ad that hangs): the page never ends loading.
    Route form;
    form.host = home;
    form.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    form.body = "<!DOCTYPE html><html><head><title>Booking</title></head><body>"
                "<form><input id='traveller'></form>"
                "<img src='http://" + TestEnvironment::otherSiteHost() + "/silent.png'></body></html>";
    site.addRoute("/form", form);
    Route silentElsewhere = silent;
    silentElsewhere.host = TestEnvironment::otherSiteHost();
    site.addRoute("/silent.png", silentElsewhere);
    site.addRoute("/silent", silentElsewhere);
    // Sends the document on to another host, which never answers.
    Route moved;
    moved.host = home;
    moved.status = 302;
    moved.headers = {{"Location", "http://" + TestEnvironment::otherSiteHost() + "/silent"}};
    site.addRoute("/moved", moved);
}

void TestFaultsNetwork::init()
{
    m_reported.clear();
    m_panel0.clear();
    m_titles.clear();
    m_window.setUp();
    connect(m_window->browser(), &TWebBrowser::loadFailed, this,
            [this](int browserId, int errorCode, const QString &errorText, const QString &failedUrl) {
                m_reported.append({browserId, errorCode, errorText, failedUrl});
            });
    // Connected after the window's own handlers: this sees the status bar as the window left it.
    connect(m_window->browser(), &TWebBrowser::loadingStateChanged, this,
            [this] { m_panel0 << statusBar()->panelText(0); });
    QVERIFY(m_window.showAndWaitForHome());
    connect(view()->page(), &QWebEnginePage::titleChanged, this, [this](const QString &title) { m_titles << title; });
    QVERIFY(m_window.settle());
    m_panel0.clear();
}

void TestFaultsNetwork::cleanup()
{
    m_window.tearDown();
    // A failure of a test must not leave the site down for the next.
    SiteServer &site = TestEnvironment::site();
    site.stopListening();
    QVERIFY2(site.listenAgain(), qPrintable(site.errorString()));
    QCOMPARE(m_window.answers().unexpected(), 0); // no message box came, whatever the fault
}

QString TestFaultsNetwork::pageText(QWebEnginePage *page) const
{
    auto text = std::make_shared<std::pair<bool, QString>>();
    page->toPlainText([text](const QString &value) { *text = {true, value}; });
    if (!Wait::until([&] { return text->first; }, 10000))
        return QStringLiteral("<no answer>");
    return text->second;
}

void TestFaultsNetwork::errorPagesAreOn()
{
    QVERIFY(view()->page()->settings()->testAttribute(QWebEngineSettings::ErrorPageEnabled));
    QCOMPARE(TWebBrowserProbe::stallTimeout(*m_window->browser()), 30000);
    QVERIFY(PageDriver::click(view(), "open-popup"));
    TRY_COMPARE(TWebBrowserProbe::popupViews(*m_window->browser()).size(), 1);
    QVERIFY(TWebBrowserProbe::popupViews(*m_window->browser())
                .first()
                ->page()
                ->settings()
                ->testAttribute(QWebEngineSettings::ErrorPageEnabled));
}

void TestFaultsNetwork::unreachable_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("status");       // the status bar's text
    QTest::addColumn<QStringList>("inBrowser"); // lines the browser area shows

    // Failing before the page commits: the engine's error page.
    const QString home = homeAddress("/");
    QTest::newRow("site down") << "down" << home << int(ERR_CONNECTION_REFUSED)
                               << "www.tolvaren.example refused the connection: " + home + " (ERR_CONNECTION_REFUSED)"
                               << QStringList{"This site can’t be reached", "ERR_CONNECTION_REFUSED"};
    const QString nowhere = QStringLiteral("http://nowhere.tolvaren.example/");
    QTest::newRow("name not found") << "" << nowhere << int(ERR_NAME_NOT_RESOLVED)
                                    << "The site nowhere.tolvaren.example was not found: " + nowhere
            + " (ERR_NAME_NOT_RESOLVED)"
                                    << QStringList{"This site can’t be reached", "ERR_NAME_NOT_RESOLVED"};
    // Failing after it: the engine shows no error page, so the program's message replaces what came.
    auto message = [](const QString &explanation, const QString &address, const QString &name) {
        return QStringList{"This page did not finish loading", explanation, address, "Reload to try again.", name};
    };
    const QString brokeOff = "The connection to www.tolvaren.example broke off before the whole page came.";
    const QString reset = homeAddress("/reset");
    QTest::newRow("reset mid-page") << "" << reset << int(ERR_CONNECTION_RESET)
                                    << "The connection to www.tolvaren.example was reset: " + reset
            + " (ERR_CONNECTION_RESET)" << message(brokeOff, reset, "ERR_CONNECTION_RESET");
    const QString cut = homeAddress("/cut");
    QTest::newRow("closed mid-page") << "" << cut << int(ERR_CONTENT_LENGTH_MISMATCH)
                                     << "The connection to www.tolvaren.example broke off: " + cut
            + " (ERR_CONTENT_LENGTH_MISMATCH)" << message(brokeOff, cut, "ERR_CONTENT_LENGTH_MISMATCH");
    const QString stall = homeAddress("/stall");
    QTest::newRow("never finishes") << "" << stall << int(ERR_TIMED_OUT)
                                    << "www.tolvaren.example stopped answering: " + stall + " (ERR_TIMED_OUT)"
                                    << message("www.tolvaren.example sent nothing more of it for 5 seconds.", stall,
                                               "ERR_TIMED_OUT");
}

void TestFaultsNetwork::unreachable()
{
    QFETCH(QString, fault);
    QFETCH(QString, address);
    QFETCH(int, errorCode);
    QFETCH(QString, status);
    QFETCH(QStringList, inBrowser);
    TWebBrowser *browser = m_window->browser();
    // Well above the engine's own pauses on a busy machine (two seconds before a page commits).
    TWebBrowserProbe::setStallTimeout(*browser, 5000);
    SiteServer &site = TestEnvironment::site();
    if (fault == "down") {
        site.stopListening(); // nothing listens where the host rule sends the agency's host
        QTest::mouseClick(m_window->findChild<QPushButton *>("TicketsBtn"), Qt::LeftButton);
    } else {
        browser->load(address);
    }

    QVERIFY(Wait::until([this] { return !m_reported.isEmpty(); }, 30000));
    QVERIFY(Wait::until([this] { return !m_panel0.isEmpty() && m_panel0.last() == "Finished"; }, 10000));
    const Reported failure = m_reported.first();
    QCOMPARE(m_reported.size(), 1);
    QVERIFY(browser->isMainBrowser(failure.browserId));
    QCOMPARE(failure.errorCode, errorCode);
    QCOMPARE(failure.failedUrl, address);
    QCOMPARE(failure.errorText, "net::" + inBrowser.last()); // the engine's name for it
    QCOMPARE(statusBar()->panelText(1), status);
    // The lines, whole and in order.
    QString shown;
    auto showsAll = [&] {
        shown = pageText(view()->page());
        const QStringList lines = shown.split('\n');
        qsizetype at = 0;
        for (const QString &line : std::as_const(inBrowser))
            if ((at = lines.indexOf(line, at)) < 0)
                return false;
        return true;
    };
    QVERIFY2(Wait::until(showsAll, 10000), qPrintable(shown));
    // Nothing of the broken page is left beside the message, and showing it started no load.
    QVERIFY2(!shown.contains("0123456789abcdef"), qPrintable(shown));
    QCOMPARE(m_panel0.last(), QStringLiteral("Finished"));
    QCOMPARE(statusBar()->panelText(0), QStringLiteral("Finished"));
    QCOMPARE(m_reported.size(), 1);

    if (fault == "down")
        QVERIFY2(site.listenAgain(), qPrintable(site.errorString()));
    homeShortcutLoadsNormally(statusBar()->panelText(1));
}

void TestFaultsNetwork::homeShortcutLoadsNormally(const QString &oldStatus)
{
    const int failures = int(m_reported.size());
    TestEnvironment::site().clearRequests();
    m_panel0.clear();
    QTest::mouseClick(m_window->findChild<QPushButton *>("TicketsBtn"), Qt::LeftButton);
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost()));
    QVERIFY(Wait::until([this] { return m_panel0.contains("Loading...") && m_panel0.last() == "Finished"; },
                            20000));
    QCOMPARE(view()->page()->url().toString(), homeAddress("/"));
    QVERIFY(PageDriver::waitForLoaded(view()->page()));
    QVERIFY(PageDriver::evaluate(view()->page(), "!!document.getElementById('nav-login')").toBool());
    // The failure's text went with the load that followed it.
    QVERIFY2(statusBar()->panelText(1).isEmpty(), qPrintable(oldStatus));
    QCOMPARE(m_reported.size(), failures);
}

void TestFaultsNetwork::slowButSteadyPageIsNotStopped()
{
    TWebBrowserProbe::setStallTimeout(*m_window->browser(), 5000);
    m_window->browser()->load(homeAddress("/steady"));
    QVERIFY(Wait::until([this] { return m_panel0.contains("Loading...") && m_panel0.last() == "Finished"; },
                            60000));
    QVERIFY2(m_reported.isEmpty(), qPrintable(m_reported.value(0).errorText));
    QCOMPARE(view()->page()->url().toString(), homeAddress("/steady"));
    // All of it came: the body's last line is there.
    QVERIFY(pageText(view()->page()).size() >= 12 * 64 * 1024 - 1024);
}

// The page's document came whole; its image never does. The guard leaves the page, and what the
// user typed there, as it is.
void TestFaultsNetwork::loadedPageWithSilentImageIsKept()
{
    TWebBrowser *browser = m_window->browser();
    TWebBrowserProbe::setStallTimeout(*browser, 3000);
    QList<bool> checks;
    TWebBrowserProbe::watchStallChecks(*browser, this, [&checks](bool stopped) { checks << stopped; });
    browser->load(homeAddress("/form"));
    QVERIFY(TestEnvironment::waitForRequest("/silent.png", TestEnvironment::otherSiteHost()));
    // Clicked until the field has the focus: a click before the page takes input is lost.
    QVERIFY(Wait::until([this] {
        PageDriver::click(view(), "traveller");
        return PageDriver::evaluate(view()->page(), "document.activeElement && document.activeElement.id").toString()
            == "traveller";
    }));
    QTest::keyClicks(view()->focusProxy(), "Reza Tehrani");
    QVERIFY(Wait::until([this] {
        return PageDriver::evaluate(view()->page(), "document.getElementById('traveller').value").toString()
            == "Reza Tehrani";
    }));
    // The guard has looked and let the page be: the page still loads, its image still awaited.
    QVERIFY(Wait::until([&checks] { return !checks.isEmpty(); }, 30000));
    QCOMPARE(checks, QList<bool>{false});
    QVERIFY2(m_reported.isEmpty(), qPrintable(m_reported.value(0).errorText));
    QCOMPARE(view()->page()->url().toString(), homeAddress("/form"));
    QCOMPARE(PageDriver::evaluate(view()->page(), "document.getElementById('traveller').value").toString(),
             QStringLiteral("Reza Tehrani"));
    QCOMPARE(statusBar()->panelText(0), QStringLiteral("Loading..."));
    QVERIFY2(statusBar()->panelText(1).isEmpty(), qPrintable(statusBar()->panelText(1)));
    // And lets it be for good: a later load of its own is what ends it.
    homeShortcutLoadsNormally(QString());
    QCOMPARE(checks, QList<bool>{false});
}

void TestFaultsNetwork::noAnswerAtAll_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("stopped"); // where the load waited when the guard stopped it
    QTest::newRow("the site") << homeAddress("/silent") << homeAddress("/silent");
    // The host named is the one that stopped answering, not the one first asked.
    const QString elsewhere = "http://" + QString::fromLatin1(TestEnvironment::otherSiteHost()) + "/silent";
    QTest::newRow("after a redirect") << homeAddress("/moved") << elsewhere;
}

void TestFaultsNetwork::noAnswerAtAll()
{
    QFETCH(QString, address);
    QFETCH(QString, stopped);
    TWebBrowserProbe::setStallTimeout(*m_window->browser(), 5000);
    m_window->browser()->load(address);
    QVERIFY(Wait::until([this] { return !m_reported.isEmpty(); }, 30000));
    QCOMPARE(m_reported.size(), 1);
    QCOMPARE(m_reported.first().errorCode, int(ERR_TIMED_OUT));
    QCOMPARE(m_reported.first().failedUrl, stopped);
    QVERIFY(Wait::until([this] { return !m_panel0.isEmpty() && m_panel0.last() == "Finished"; }, 10000));
    QCOMPARE(statusBar()->panelText(1),
             QUrl(stopped).host() + " stopped answering: " + stopped + " (ERR_TIMED_OUT)");
    QCOMPARE(TestEnvironment::site().requestCount("/silent"), 1);
    // Nothing of it came, so the page before it stays, untouched.
    QCOMPARE(view()->page()->url().toString(), homeAddress("/"));
    QVERIFY(PageDriver::evaluate(view()->page(), "!!document.getElementById('nav-login')").toBool());
    homeShortcutLoadsNormally(statusBar()->panelText(1));
}

void TestFaultsNetwork::popupFailureReachesTheMainWindow()
{
    QVERIFY(PageDriver::click(view(), "open-popup"));
    TRY_COMPARE(TWebBrowserProbe::popupViews(*m_window->browser()).size(), 1);
    QWebEngineView *popup = TWebBrowserProbe::popupViews(*m_window->browser()).first();
    QVERIFY(PageDriver::waitForLoaded(popup->page()));
    const QString address = QStringLiteral("http://nowhere.tolvaren.example/");
    popup->page()->load(QUrl(address));
    QVERIFY(Wait::until([this] { return !m_reported.isEmpty(); }, 30000));
    QVERIFY(!m_window->browser()->isMainBrowser(m_reported.first().browserId));
    QCOMPARE(m_reported.first().errorCode, int(ERR_NAME_NOT_RESOLVED));
    TRY_COMPARE(statusBar()->panelText(1),
                 LoadErrors::statusText(ERR_NAME_NOT_RESOLVED, m_reported.first().errorText, address));
    TRY_COMPARE(statusBar()->panelText(0), QStringLiteral("Finished"));
    QVERIFY(Wait::until([&] { return pageText(popup->page()).contains("ERR_NAME_NOT_RESOLVED"); }, 10000));
    // The main browser stayed where it was.
    QCOMPARE(view()->page()->url().toString(), homeAddress("/"));
}

void TestFaultsNetwork::certificates_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("errorCode"); // ERR_NONE: the page loads
    QTest::addColumn<QString>("status");
    auto refused = [](const char *host, const char *problem, const char *name) {
        const QString address = QStringLiteral("https://%1/").arg(QLatin1String(host));
        return QStringLiteral("The certificate of %1 %2: %3 (%4)")
            .arg(QLatin1String(host), QLatin1String(problem), address, QLatin1String(name));
    };
    QTest::newRow("trusted authority") << QByteArray("valid.secure.test") << int(ERR_NONE) << QString();
    QTest::newRow("self-signed") << QByteArray("selfsigned.secure.test") << int(ERR_CERT_AUTHORITY_INVALID)
                                 << refused("selfsigned.secure.test", "is not trusted", "ERR_CERT_AUTHORITY_INVALID");
    QTest::newRow("expired") << QByteArray("expired.secure.test") << int(ERR_CERT_DATE_INVALID)
                             << refused("expired.secure.test", "has expired or is not yet valid",
                                        "ERR_CERT_DATE_INVALID");
    QTest::newRow("another host's") << QByteArray("wronghost.secure.test") << int(ERR_CERT_COMMON_NAME_INVALID)
                                    << refused("wronghost.secure.test", "is for another site",
                                               "ERR_CERT_COMMON_NAME_INVALID");
}

void TestFaultsNetwork::certificates()
{
    QFETCH(QByteArray, host);
    QFETCH(int, errorCode);
    QFETCH(QString, status);
    HttpsServer &server = secureServer(host);
    const int requestsBefore = server.requestCount();
    const int refusalsBefore = server.failedHandshakes();
    const QString address = "https://" + QString::fromLatin1(host) + "/";
    m_window->browser()->load(address);

    if (errorCode == ERR_NONE) {
        // The fixture is sound: a certificate of the trusted authority for the right host loads.
        TRY_VERIFY_WITH_TIMEOUT(m_titles.contains(QString::fromLatin1(kSecureTitle)), 20000);
        QVERIFY(server.requestCount() > requestsBefore);
        TRY_COMPARE(statusBar()->panelText(0), QStringLiteral("Finished"));
        QVERIFY(m_reported.isEmpty());
        return;
    }
    QVERIFY(Wait::until([this] { return !m_reported.isEmpty(); }, 30000));
    QVERIFY(Wait::until([this] { return !m_panel0.isEmpty() && m_panel0.last() == "Finished"; }, 10000));
    const Reported failure = m_reported.first();
    QCOMPARE(m_reported.size(), 1);
    QCOMPARE(failure.errorCode, errorCode);
    QCOMPARE(failure.failedUrl, address);
    QCOMPARE(statusBar()->panelText(1), status);
    // The engine's error page names the fault as the status text does.
    const QString name = failure.errorText.mid(int(strlen("net::")));
    QVERIFY2(failure.errorText == "net::" + name && status.endsWith(" (" + name + ')'), qPrintable(failure.errorText));
    QVERIFY2(Wait::until([&] { return pageText(view()->page()).endsWith("\n\n" + name); }, 10000),
             qPrintable(pageText(view()->page())));
    // The client broke the handshake off: the page was never even asked for.
    QVERIFY(Wait::until([&] { return server.failedHandshakes() > refusalsBefore; }, 10000));

    homeShortcutLoadsNormally(status);
    // By now the engine has moved on to another page: the refused one never showed.
    QCOMPARE(server.requestCount(), requestsBefore);
    QVERIFY2(!m_titles.contains(QString::fromLatin1(kSecureTitle)), qPrintable(m_titles.join('\n')));
}

TOLVAREN_TEST_MAIN_WITH(TestFaultsNetwork, &setUpSecureSites)

#include "tst_faults_network.moc"
