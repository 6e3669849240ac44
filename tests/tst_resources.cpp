// The program's own resources (its scripts, style sheets, icons) are no page's to reach: a page of
// a site asking for qrc: URLs, by navigating, in a frame or as a sub-resource, gets nothing of them.
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "ui/mainwindow/TMainWindow.h"
#include "ui/widgets/TStatusBar.h"

#include <QTest>
#include <QVersionNumber>
#include <QWebEngineFindTextResult>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {

// A script of the program's, and words in it that no page of the test has.
const QByteArray OwnScript = "qrc:/engine/TDevToolsBridge.js";
const QString OwnScriptWords = QStringLiteral("FIRST_ID");

Route page(const QByteArray &body)
{
    Route route;
    route.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    route.body = "<html><head><title>reach</title></head><body>" + body + "</body></html>";
    return route;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unreachableFromPages_data();
    void unreachableFromPages();

private:
    QWebEngineView *view() const { return m_window.view(); }
    // How many times the page, its frames included, shows text; -1 when the engine did not say.
    int shownTimes(const QString &text);

    WindowFixture m_window;
};

void TestResources::initTestCase()
{
    SiteServer &site = TestEnvironment::site();
    site.addRoute("/reach/location", page("<script>location = '" + OwnScript + "';</script>"));
    site.addRoute("/reach/link", page("<a id='go' href='" + OwnScript
                                      + "' style='display:block;width:300px;height:80px'>go</a>"));
    site.addRoute("/reach/redirect", page("<script>location = '/reach/redirected';</script>"));
    Route redirected;
    redirected.status = 302;
    redirected.headers = {{"Location", OwnScript}};
    site.addRoute("/reach/redirected", redirected);
    site.addRoute("/reach/frame", page("<iframe src='" + OwnScript
                                       + "' width='600' height='400' onload=\"document.title = 'frame loaded'\"></iframe>"));
    site.addRoute("/reach/fetch", page("<script>fetch('" + OwnScript + "').then(r => r.text())"
                                       ".then(t => document.title = 'fetched ' + t.length,"
                                       " () => document.title = 'fetch refused');</script>"));
    site.addRoute("/reach/image", page("<img src='qrc:/icons/tolvaren.png'"
                                       " onload=\"document.title = 'image ' + this.naturalWidth\""
                                       " onerror=\"document.title = 'image refused'\">"));
    site.addRoute("/reach/script", page("<script src='qrc:/engine/TDevToolsLeanPage.js'"
                                        " onload=\"document.title = 'script ran'\""
                                        " onerror=\"document.title = 'script refused'\"></script>"));
}

void TestResources::init()
{
    m_window.setUp();
    QVERIFY(m_window.showAndWaitForHome());
}

void TestResources::cleanup()
{
    m_window.tearDown();
}

int TestResources::shownTimes(const QString &text)
{
    int found = -1;
    view()->page()->findText(text, {}, [&](const QWebEngineFindTextResult &result) { found = result.numberOfMatches(); });
    const bool answered = Wait::until([&] { return found >= 0; }, 10000);
    view()->page()->findText(QString());
    return answered ? found : -1;
}

void TestResources::unreachableFromPages_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("click"); // on the page's "go" link
    // What the page's title says once it has tried; empty: a new document comes into the main frame.
    QTest::addColumn<QString>("title");
    QTest::newRow("location") << QByteArray("/reach/location") << false << QString();
    QTest::newRow("link") << QByteArray("/reach/link") << true << QString();
    QTest::newRow("redirect") << QByteArray("/reach/redirect") << false << QString();
    QTest::newRow("frame") << QByteArray("/reach/frame") << false << QStringLiteral("frame loaded");
    QTest::newRow("fetch") << QByteArray("/reach/fetch") << false << QStringLiteral("fetch refused");
    QTest::newRow("image") << QByteArray("/reach/image") << false << QStringLiteral("image refused");
    QTest::newRow("script") << QByteArray("/reach/script") << false << QStringLiteral("script refused");
}

void TestResources::unreachableFromPages()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, click);
    QFETCH(QString, title);
    const QUrl url(QStringLiteral("http://%1%2").arg(QString::fromLatin1(TestEnvironment::homeHost()), QString::fromLatin1(path)));
    // The main frame's loads from this page's on, as they end (the home page's may end after this
    // one has begun: seen on 6.10).
    QList<QWebEngineLoadingInfo> ended;
    bool started = false;
    QObject watching; // the watch ends with this test
    connect(view()->page(), &QWebEnginePage::loadingChanged, &watching, [&](const QWebEngineLoadingInfo &info) {
        if (info.url() == url && info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            started = true;
        else if (started && info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            ended << info;
    });
    auto endedElsewhere = [&] {
        for (const QWebEngineLoadingInfo &info : std::as_const(ended))
            if (info.url() != url && info.url().path() != QLatin1String("/reach/redirected"))
                return true;
        return false;
    };
    auto loaded = [&] {
        for (const QWebEngineLoadingInfo &info : std::as_const(ended))
            if (info.url() == url && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                return true;
        return false;
    };
    view()->page()->load(url);
    // A page that navigates away at once never ends its own load.
    if (click || !title.isEmpty())
        QVERIFY(Wait::until(loaded, 20000));
    if (click)
        QVERIFY(PageDriver::click(view(), QStringLiteral("go")));

    if (title.isEmpty()) {
        QVERIFY2(Wait::until(endedElsewhere, 20000), "no other document came");
    } else {
        QVERIFY(Wait::until([&] { return view()->page()->title() != QLatin1String("reach"); }, 20000));
        QCOMPARE(view()->page()->title(), title);
    }
    for (const QWebEngineLoadingInfo &info : std::as_const(ended)) {
        if (info.url() == url)
            continue;
        QVERIFY2(info.status() == QWebEngineLoadingInfo::LoadFailedStatus, qPrintable(info.url().toString() + " loaded"));
        // The engine's words for a request its interceptor refused.
        const bool sinceSixEight = QVersionNumber::fromString(QLatin1String(qWebEngineVersion())) >= QVersionNumber(6, 8);
        QCOMPARE(info.errorCode(), sinceSixEight ? -10 : -20);
        const QString own = QString::fromLatin1(OwnScript);
        TRY_COMPARE(m_window.statusBar()->panelText(1),
                    QStringLiteral("%1 could not be loaded: %1 (%2)")
                        .arg(own, QLatin1String(sinceSixEight ? "ERR_ACCESS_DENIED" : "ERR_BLOCKED_BY_CLIENT")));
    }
    QCOMPARE(shownTimes(OwnScriptWords), 0);
}

TOLVAREN_TEST_MAIN(TestResources)

#include "tst_resources.moc"
