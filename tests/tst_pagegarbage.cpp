// The page renderer's garbage over a day of loads: the script objects a page no longer holds are
// collected while the clerk keeps loading pages, without waiting for the machine's memory to run
// short. The real window and engine against the local site.
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/devtools/TPageGarbage.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A page that drops an object at once and reports to the server when the engine has
// collected it (a finalization callback runs only after a collection found the object dead).
const QByteArray kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>garbage</p><script>"
    "const registry = new FinalizationRegistry(function () { fetch('/garbage/collected'); });"
    "(function () { const dropped = {}; registry.register(dropped, 'dropped'); })();"
    "</script></body></html>";

} // namespace

class TestPageGarbage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { m_window.setUp(); }
    void cleanup() { m_window.tearDown(); }

    void droppedObjectsCollectedWhilePagesLoad();

private:
    bool load(const QString &url);
    WindowFixture m_window;
};

void TestPageGarbage::initTestCase()
{
    Route page;
    page.host = TestEnvironment::homeHost();
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}};
    page.body = kPage;
    TestEnvironment::site().addRoute("/garbage/page.html", page);
    Route collected;
    collected.host = TestEnvironment::homeHost();
    collected.status = 204;
    TestEnvironment::site().addRoute("/garbage/collected", collected);
}

bool TestPageGarbage::load(const QString &url)
{
    QWebEnginePage *page = m_window.view()->page();
    bool finished = false;
    QObject context;
    connect(page, &QWebEnginePage::loadFinished, &context, [&](bool ok) { finished = ok && page->url() == QUrl(url); });
    m_window.browser()->load(url);
    return Wait::until([&] { return finished; }, 20000);
}

void TestPageGarbage::droppedObjectsCollectedWhilePagesLoad()
{
    QVERIFY(m_window.showAndSettle());
    QVERIFY(Wait::until([&] { return TWebBrowserProbe::devToolsChannelUp(*m_window.browser()); }, 20000));
    const QString url = QString::fromLatin1(HomeSiteUrl) + "/garbage/page.html?load=%1";
    // Each page drops its object, and stays until a collection would have come after its load:
    // within a collection's loads, one of them is the load after which the collection comes.
    bool collected = false;
    for (int i = 0; i < TPageGarbage::LoadsPerCollection && !collected; ++i) {
        QVERIFY(load(url.arg(i)));
        collected = TestEnvironment::waitForRequest("/garbage/collected", TestEnvironment::homeHost(),
                                                    TPageGarbage::AfterLoadMs + 3000);
    }
    QVERIFY(collected);
}

TOLVAREN_TEST_MAIN(TestPageGarbage)

#include "tst_pagegarbage.moc"
