// Notifications on the desktop: a site's, shown by Debian's dunst and answered back to its page, and
// the program's own for a finished download while the status bar is hidden. The suite's session
// bus starts no notification service by itself: the server runs when a test starts it.
#include "ModalAnswers.h"
#include "NotificationServer.h"
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/notifications/TDesktopNotifications.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"
#include "ui/widgets/TStatusBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

const QString allowButton = QStringLiteral("اجازه بده (Allow)");
const QString denyButton = QStringLiteral("اجازه نده (Don't allow)");

// A secure site over plain HTTP: the local machine, under a name of each test's own (the profile,
// and with it what a site was allowed, lasts as long as the suite).
QString siteName(const char *name)
{
    return QStringLiteral("%1.localhost:%2").arg(QLatin1String(name)).arg(TestEnvironment::site().port());
}

QString secureSite(const char *name)
{
    return QStringLiteral("http://") + siteName(name);
}

QString notificationQuestion(const QString &site)
{
    return QStringLiteral("سایت \u2068%1\u2069 می‌خواهد به شما اعلان نشان دهد. اجازه می‌دهید؟\n"
                          "%1 wants to show you notifications. Allow it?")
        .arg(site);
}

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void siteNotificationOnTheDesktop_data();
    void siteNotificationOnTheDesktop();
    void allowingHoldsForTheSession();
    void plainHttpPageIsNotAsked();
    void missingServiceSaidOnce();
    void finishedDownload_data();
    void finishedDownload();

private:
    QWebEngineView *view() const { return m_window.view(); }
    bool openPage(QWebEngineView *in, const QString &site);
    // What the page saw of its notifications, in order: "asked:<answer>", "show", "click", "close".
    QStringList events(QWebEngineView *in) const;
    bool waitForEvents(QWebEngineView *in, const QStringList &expected) const;
    // The page asks (with a click, as pages must) and, allowed, shows a notification.
    bool askAndNotify(QWebEngineView *in, const QString &title, const QString &body, const QString &tag = {});
    QString documents() const { return QDir(m_home->path()).filePath(QStringLiteral("Documents")); }

    WindowFixture m_window;
    NotificationServer m_server;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestNotifications::initTestCase()
{
    Route page; // on any host
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    page.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>notify</title><script>"
                "window.events = [];"
                "function notify(title, body, tag) {"
                "  Notification.requestPermission().then(answer => {"
                "    events.push('asked:' + answer + ' ' + Notification.permission);"
                "    if (answer !== 'granted') return;"
                "    const n = new Notification(title, {body: body, tag: tag});"
                "    n.onshow = () => events.push('show'); n.onclick = () => events.push('click');"
                "    n.onclose = () => events.push('close'); n.onerror = () => events.push('error');"
                "  });"
                "}</script></head><body><p>Booking</p></body></html>";
    TestEnvironment::site().addRoute("/notify", page);
    Route ticket;
    ticket.headers = {{"Content-Type", "text/plain"}, {"Content-Disposition", "attachment; filename=\"ticket.txt\""}};
    ticket.body = "IR 712 Tehran - Mashhad\n";
    TestEnvironment::site().addRoute("/dl/ticket.txt", ticket);
}

void TestNotifications::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toLocal8Bit()); // Documents is $HOME/Documents here
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    m_window.setUp();
    QVERIFY(m_window.showAndSettle());
}

void TestNotifications::cleanup()
{
    m_window.tearDown();
    QVERIFY(m_server.stop());
    QCOMPARE(m_window.answers().unexpected(), 0);
    QCOMPARE(m_window.answers().pending(), 0);
}

bool TestNotifications::openPage(QWebEngineView *in, const QString &site)
{
    // The page before may report the end of its own load after this one has begun: this one's
    // is the one to wait for.
    const QUrl url(site + QStringLiteral("/notify"));
    bool loaded = false;
    QObject listening;
    connect(in->page(), &QWebEnginePage::loadingChanged, &listening, [&](const QWebEngineLoadingInfo &info) {
        loaded = loaded || (info.url() == url && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
    });
    in->page()->load(url);
    return Wait::until([&] { return loaded; }, 20000)
        && PageDriver::evaluate(in->page(), "typeof notify").toString() == QLatin1String("function");
}

QStringList TestNotifications::events(QWebEngineView *in) const
{
    return PageDriver::evaluate(in->page(), "events.join('|')").toString().split('|', Qt::SkipEmptyParts);
}

bool TestNotifications::waitForEvents(QWebEngineView *in, const QStringList &expected) const
{
    if (Wait::until([&] { return events(in).size() >= expected.size(); }, 20000) && events(in) == expected)
        return true;
    qWarning() << "the page saw" << events(in) << "instead of" << expected;
    return false;
}

bool TestNotifications::askAndNotify(QWebEngineView *in, const QString &title, const QString &body, const QString &tag)
{
    const auto quoted = [](const QString &text) {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("\\'")) + QLatin1Char('\'');
    };
    return PageDriver::clickToRun(in, QStringLiteral("notify(%1, %2, %3)").arg(quoted(title), quoted(body), quoted(tag)));
}

void TestNotifications::siteNotificationOnTheDesktop_data()
{
    QTest::addColumn<bool>("popup"); // sent by a pop-up rather than the main window
    QTest::addColumn<QByteArray>("site");
    QTest::newRow("from the main window") << false << QByteArray("main");
    QTest::newRow("from a pop-up") << true << QByteArray("popup");
}

// Shown by the desktop's service with the site's words as text, never as markup; a click brings
// the window that sent it to the front and reaches the page, and closing it is told too.
void TestNotifications::siteNotificationOnTheDesktop()
{
    QFETCH(bool, popup);
    QFETCH(QByteArray, site);
    QVERIFY(m_server.start());
    QVERIFY(openPage(view(), secureSite(site)));
    QWebEngineView *sender = view();
    if (popup) {
        QVERIFY(PageDriver::clickToRun(view(), "window.open('/notify', 'sender', 'width=500,height=400')"));
        QVERIFY(Wait::until([&] { return TWebBrowserProbe::popupViews(*m_window->browser()).size() == 1; }, 20000));
        sender = TWebBrowserProbe::popupViews(*m_window->browser()).first();
        QVERIFY(PageDriver::waitForLoaded(sender->page()));
    }
    m_window.answers().thenPress(allowButton);
    QVERIFY(askAndNotify(sender, "Flight IR 712 <b>", "Gate 5 & <i>boarding</i>", "gate"));
    QVERIFY(waitForEvents(sender, {"asked:granted granted", "show"}));
    QCOMPARE(m_window.answers().boxes().size(), 1);
    QCOMPARE(m_window.answers().boxes().first().text, notificationQuestion(siteName(site)));
    QVERIFY(m_server.waitForShown(1));
    const NotificationServer::Shown shown = m_server.shown().first();
    QCOMPARE(shown.appName, QStringLiteral("tst_notifications"));
    QCOMPARE(shown.summary, QStringLiteral("Flight IR 712 <b>"));
    // The site first, so that no page passes for another or for the program.
    QCOMPARE(shown.body, site + ".localhost\nGate 5 &amp; &lt;i&gt;boarding&lt;/i&gt;");

    // Another window in front, then the click.
    QWidget *sendingWindow = sender->window();
    if (popup) {
        m_window->raise();
        m_window->activateWindow();
    } else {
        m_window->showMinimized();
    }
    QVERIFY(Wait::until([&] { return QApplication::activeWindow() != sendingWindow; }, 10000));
    QVERIFY(m_server.click());
    QVERIFY(waitForEvents(sender, {"asked:granted granted", "show", "click"}));
    QVERIFY(Wait::until([&] { return QApplication::activeWindow() == sendingWindow; }, 10000));
    QVERIFY(!sendingWindow->isMinimized());

    // The user closes it.
    QVERIFY(m_server.closeTop());
    QVERIFY(waitForEvents(sender, {"asked:granted granted", "show", "click", "close"}));
    QCOMPARE(m_server.displayed(), 0);
    QCOMPARE(m_server.shown().size(), 1);
}

// A "yes" holds for the site until the program ends, in every page of it; a "no" is asked again,
// and another site is asked for itself.
void TestNotifications::allowingHoldsForTheSession()
{
    QVERIFY(m_server.start());
    struct Step {
        const char *host;
        bool newPage;
        const char *answer; // the button pressed; none when no question may come
        QString seen;
    };
    const QList<Step> steps = {
        {"held", true, "deny", "asked:denied default"},
        {"held", true, "allow", "asked:granted granted"},
        {"held", false, nullptr, "asked:granted granted"},
        {"held", true, nullptr, "asked:granted granted"},
        {"other", true, "deny", "asked:denied default"},
        {"other", true, "deny", "asked:denied default"},
        {"held", true, nullptr, "asked:granted granted"},
    };
    QStringList questions;
    for (const Step &step : steps) {
        const QString site = secureSite(step.host);
        if (step.newPage)
            QVERIFY(openPage(view(), site));
        PageDriver::evaluate(view()->page(), "events = []; true");
        if (step.answer) {
            m_window.answers().thenPress(qstrcmp(step.answer, "allow") == 0 ? allowButton : denyButton);
            questions << notificationQuestion(siteName(step.host));
        }
        QVERIFY(askAndNotify(view(), "t", "b"));
        // An allowed one shows before the next step, so that no event of its comes late into it.
        QStringList expected{step.seen};
        if (step.seen.startsWith(QLatin1String("asked:granted")))
            expected << QStringLiteral("show");
        QVERIFY(waitForEvents(view(), expected));
        QCOMPARE(m_window.answers().pending(), 0);
    }
    QStringList asked;
    for (const SeenBox &box : m_window.answers().boxes())
        asked << box.text;
    QCOMPARE(asked, questions);
}

// A page that may not notify whatever the answer (plain HTTP from elsewhere) is not asked.
void TestNotifications::plainHttpPageIsNotAsked()
{
    QVERIFY(openPage(view(), QString::fromLatin1(HomeSiteUrl)));
    QVERIFY(askAndNotify(view(), "t", "b"));
    QVERIFY(waitForEvents(view(), {"asked:denied denied"}));
    QCOMPARE(m_window.answers().boxes().size(), 0);
}

// Without a service the program says so once, not for each notification, and goes on: a service
// that starts later shows the next one.
void TestNotifications::missingServiceSaidOnce()
{
    QSignalSpy failed(m_window->browser()->desktopNotifications(), &TDesktopNotifications::failed);
    QVERIFY(openPage(view(), secureSite("missing")));
    m_window.answers().thenPress(allowButton);
    m_window.answers().thenPress();
    QVERIFY(askAndNotify(view(), "first", "b", "one"));
    QVERIFY(Wait::until([&] { return m_window.answers().boxes().size() == 2; }, 20000));
    QVERIFY(askAndNotify(view(), "second", "b", "two"));
    QVERIFY(Wait::until([&] { return failed.size() == 2; }, 20000));
    const SeenBox said = m_window.answers().boxes().at(1);
    QCOMPARE(said.text, QStringLiteral("Notifications cannot be shown: no notification service runs on this desktop."));
    QCOMPARE(said.buttons, QStringList{"OK"});

    QVERIFY(m_server.start());
    QVERIFY(askAndNotify(view(), "third", "b", "three"));
    QVERIFY(m_server.waitForShown(1));
    QCOMPARE(m_server.shown().first().summary, QStringLiteral("third"));
    QVERIFY(waitForEvents(view(), {"asked:granted granted", "asked:granted granted", "asked:granted granted", "show"}));
    QCOMPARE(m_window.answers().boxes().size(), 2);
}

void TestNotifications::finishedDownload_data()
{
    QTest::addColumn<bool>("statusBarShown");
    QTest::addColumn<bool>("persian");
    QTest::newRow("status bar hidden") << false << false;
    QTest::newRow("status bar hidden, in Persian") << false << true;
    QTest::newRow("status bar shown") << true << false;
}

// While the status bar is hidden, a finished download is told on the desktop, and a click opens
// the file with the desktop's application for it; where the status bar shows, it says it alone.
void TestNotifications::finishedDownload()
{
    QFETCH(bool, statusBarShown);
    QFETCH(bool, persian);
    std::unique_ptr<TestEnvironment::InLanguage> language;
    if (persian) {
        language = std::make_unique<TestEnvironment::InLanguage>("fa_IR.UTF-8");
        m_window.deleteWindow();
        m_window.setUp();
        QVERIFY(m_window.showAndSettle());
    }
    // The desktop's application for text files: a script that records what it was given.
    const QString opened = m_home->filePath("opened");
    QVERIFY(QDir().mkpath(m_home->filePath("data/applications")) && QDir().mkpath(m_home->filePath("config")));
    QFile opener(m_home->filePath("opener"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened.toLocal8Bit() + "'\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile entry(m_home->filePath("data/applications/ticket-reader.desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Reader\nExec=" + opener.fileName().toLocal8Bit()
                + " %f\nMimeType=text/plain;\n");
    entry.close();
    QFile defaults(m_home->filePath("config/mimeapps.list"));
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\ntext/plain=ticket-reader.desktop\n");
    defaults.close();
    qputenv("XDG_DATA_HOME", m_home->filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_home->filePath("config").toLocal8Bit());

    QVERIFY(m_server.start());
    TStatusBar *statusBar = m_window.statusBar();
    if (statusBarShown) {
        // Shown as a user gets it: the page takes the window to full screen, and leaves it.
        QVERIFY(PageDriver::click(view(), "enter-fullscreen"));
        QVERIFY(Wait::until([&] { return m_window->isFullScreen(); }, 20000));
        PageDriver::evaluate(view()->page(), "document.exitFullscreen()");
        QVERIFY(Wait::until([&] { return !m_window->isFullScreen() && statusBar->isVisible(); }, 20000));
    }
    QVERIFY(!statusBar->isHidden() == statusBarShown);
    QVERIFY(openPage(view(), secureSite(statusBarShown ? "shown" : "hidden")));
    view()->page()->download(QUrl(secureSite(statusBarShown ? "shown" : "hidden") + QStringLiteral("/dl/ticket.txt")));
    const QString path = QDir(documents()).filePath("ticket.txt");
    const QString completed = persian ? QStringLiteral("\u2068%1\u2069 کامل شد").arg(path) : path + " completed";
    QVERIFY(Wait::until([&] { return statusBar->panelText(1) == completed; }, 20000));

    if (statusBarShown) {
        // The next notification is the first the desktop gets: the download sent none.
        m_window.answers().thenPress(allowButton);
        QVERIFY(askAndNotify(view(), "later", "b"));
        QVERIFY(m_server.waitForShown(1));
        QCOMPARE(m_server.shown().size(), 1);
        QCOMPARE(m_server.shown().first().summary, QStringLiteral("later"));
        return;
    }
    QVERIFY(m_server.waitForShown(1));
    const NotificationServer::Shown shown = m_server.shown().first();
    QCOMPARE(shown.summary, persian ? QStringLiteral("دریافت تمام شد") : QStringLiteral("Download finished"));
    QCOMPARE(shown.body, persian ? QStringLiteral("\u2068ticket.txt\u2069 در \u2068%1\u2069 ذخیره شد").arg(documents())
                                 : QStringLiteral("ticket.txt was saved in %1").arg(documents()));
    QVERIFY(m_server.click());
    QVERIFY(Wait::until([&] { return QFile::exists(opened); }, 20000));
    QFile record(opened);
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(record.readAll()), path + '\n');
    // Opened, it leaves the screen.
    QVERIFY(Wait::until([&] { return m_server.displayed() == 0; }, 10000));
}

namespace {

void setUpSites()
{
    // The secure sites; the host rules send every other name nowhere.
    TestEnvironment::addHostRule("*.localhost", "127.0.0.1");
    TestEnvironment::startSite();
}

} // namespace

TOLVAREN_TEST_MAIN_WITH(TestNotifications, &setUpSites)
#include "tst_notifications.moc"
