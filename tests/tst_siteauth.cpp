// Sites behind a password: the real engine against the local site asking for Basic and Digest
// authentication, and the program's question answered as a user would.
#include "ModalAnswers.h"
#include "PageDriver.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/TMainWindow.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Drives password-protected pages through the engine and checks both the login box and what
// reaches the site. A test queues handlers that will answer the boxes, then loads a page or opens
// a pop-up. When a box comes up, its handler usually copies what it shows into m_seen, then fills
// it in, cancels it or takes a window away. Afterwards the test compares m_seen, the page's title
// and the requests the site recorded. Handlers have to be queued before the load, because the box
// comes up in the middle of it.
const QByteArray user = "agent";
// Goes into each protected route together with the user name. The refusal tests send a password
// that differs from it in the last digit alone.
const QByteArray password = "tehran-1402";

// What one question box showed.
struct SeenLogin {
    // The label's whole sentence, not the bare host and port.
    QString site;
    QString realm;
    QString refused; // the refusal's words; empty when there were none
    // The top-level window the box belongs to, null for a box without a parent. The tests only
    // compare the pointer.
    QWidget *window = nullptr;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString userLabel;
    QString passwordLabel;
    // Starts as Normal so that a box without a password field fails the check for Password instead
    // of passing it.
    QLineEdit::EchoMode passwordEcho = QLineEdit::Normal;
    QStringList buttons;
};

// A missing label and an empty one both give an empty string, so a check for no refusal holds in
// either case.
QString labelText(QWidget *dialog, const char *name)
{
    const auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

// Copies the texts while the box is still open, because it may be gone by the time the test
// compares them. Fields are found by object name and captions through the layout, so this works in
// every interface language.
SeenLogin read(QWidget *dialog)
{
    SeenLogin seen;
    seen.site = labelText(dialog, "SiteLoginSite");
    seen.realm = labelText(dialog, "SiteLoginRealm");
    seen.refused = labelText(dialog, "SiteLoginRefused");
    // The parent may be a widget deep inside a window; window() climbs from it to the top level,
    // so boxes can be compared by window.
    seen.window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    seen.direction = dialog->layoutDirection();
    if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("SiteLoginPassword"))) {
        seen.passwordEcho = field->echoMode();
        // The caption is taken from the form row that holds the field. If the row's label is not a
        // QLabel, the cast gives null and the text stays empty.
        if (auto *form = dialog->findChild<QFormLayout *>())
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
                seen.passwordLabel = label->text();
    }
    if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("SiteLoginUser")))
        if (auto *form = dialog->findChild<QFormLayout *>())
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
                seen.userLabel = label->text();
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        seen.buttons << button->text();
    return seen;
}

// The site's page behind the password, under path.
Route protectedPage(const QByteArray &scheme, const QByteArray &realm)
{
    Route route;
    // With no-store the page is not kept in the HTTP cache, so a later load has to go to the site
    // again and be asked for a login.
    route.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}};
    route.body = "<html><head><title>back office</title></head><body><p>bookings</p></body></html>";
    route.login = {scheme, realm, user, password};
    return route;
}

QString siteName() { return QStringLiteral("127.0.0.1:%1").arg(TestEnvironment::site().port()); }
QUrl siteUrl(const QByteArray &path)
{
    return QUrl(QStringLiteral("http://%1%2").arg(siteName(), QString::fromLatin1(path)));
}

// How the box words the site and the realm (English: the suites run without a translation).
QString askingText(const QString &site)
{
    // U+2068 and U+2069 isolate the inserted name, so its direction does not disturb the sentence
    // around it. They are part of the expected text and an exact comparison fails without them.
    return QStringLiteral("The site \u2068%1\u2069 asks for a user name and password.").arg(site);
}
QString realmText(const QString &realm) { return QStringLiteral("The site says: \u2068%1\u2069").arg(realm); }
const QString refusedText = QStringLiteral("The site refused that user name or password. Try again.");

} // namespace

// Qt Test runs init() and cleanup() around each data row too, so the Basic and Digest rows of one
// test each get a new window, while m_paths and the engine's remembered logins carry over between
// them.
class TestSiteAuth : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rightPasswordOpens_data();
    void rightPasswordOpens();
    void cancelShowsTheSitesPage_data();
    void cancelShowsTheSitesPage();
    void wrongPasswordAsksAgain_data();
    void wrongPasswordAsksAgain();
    void popupAsksOverItsWindow();
    void popupClosedWithdrawsTheQuestion();
    void windowGoesWhileAsking();
    void persianBox();

private:
    // Asked of the fixture at each call and not stored, because windowGoesWhileAsking() replaces
    // the window and the view with it.
    QWebEngineView *view() const { return m_window.view(); }
    // Serves a protected page under a path and realm (m_realm) of its own for this test: the
    // engine keeps its answers by site and realm, and no other test's may reach it.
    QByteArray protect(const QByteArray &scheme);
    // The next box is answered with these, recorded in m_seen.
    void thenLogin(const QString &name, const QString &secret);
    void thenCancelRecorded();
    // The page's title once it shows url with one of the two titles the site sends.
    QString titleOf(QWebEnginePage *page, const QUrl &url) const;
    // The requests for path that carried credentials. The first, bare request that brings the
    // question is left out, so the size is the number of logins sent.
    QList<RecordedRequest> authorized(const QByteArray &path) const;

    WindowFixture m_window;
    // In the order the boxes came. Only handlers append to it, so a box that no handler recorded
    // does not show here.
    QList<SeenLogin> m_seen;
    // Not reset in init(): starting again at 1 would reuse a realm the engine already has a login
    // for, and the expected box might not come.
    int m_paths = 0;
    QByteArray m_realm;
};

void TestSiteAuth::init()
{
    m_window.setUp();
    m_seen.clear();
    QVERIFY(m_window.showAndSettle());
}

void TestSiteAuth::cleanup() { m_window.tearDown(); }

QByteArray TestSiteAuth::protect(const QByteArray &scheme)
{
    // The first call gives "/office1/page" and the realm "agency 1". The counter is raised here
    // once, so path and realm carry the same number.
    const QByteArray path = "/office" + QByteArray::number(++m_paths) + "/page";
    m_realm = "agency " + QByteArray::number(m_paths);
    TestEnvironment::site().addRoute(path, protectedPage(scheme, m_realm));
    return path;
}

void TestSiteAuth::thenLogin(const QString &name, const QString &secret)
{
    // Name and secret are captured by value because the handler runs after this method has
    // returned. The box is read before the fields are filled and the button is clicked, so m_seen
    // holds it as it first appeared.
    m_window.answers().then([this, name, secret](QWidget *dialog) {
        m_seen << read(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("SiteLoginUser"))->setText(name);
        dialog->findChild<QLineEdit *>(QStringLiteral("SiteLoginPassword"))->setText(secret);
        // The button is found by its English text, so this handler does not suit a translated box;
        // persianBox() calls accept() and reject() instead.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Log in"))
                button->click();
    });
}

void TestSiteAuth::thenCancelRecorded()
{
    m_window.answers().then([this](QWidget *dialog) {
        m_seen << read(dialog);
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Cancel"))
                button->click();
    });
}

QString TestSiteAuth::titleOf(QWebEnginePage *page, const QUrl &url) const
{
    // Both the address and the title must match: the address alone may change before the title is
    // there, and a title alone could belong to the page shown before.
    const auto done = [page, url] {
        return page->url() == url
            && (page->title() == QLatin1String("back office") || page->title() == QLatin1String("401 Unauthorized"));
    };
    // On a timeout the text returned equals neither title, so the caller's comparison fails and
    // prints the title the page was stuck at.
    if (!Wait::until(done, 20000))
        return QStringLiteral("(still %1)").arg(page->title());
    return page->title();
}

QList<RecordedRequest> TestSiteAuth::authorized(const QByteArray &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : TestEnvironment::site().requests())
        if (request.path == path && !request.header("Authorization").isEmpty())
            found << request;
    return found;
}

void TestSiteAuth::rightPasswordOpens_data()
{
    // The other two data functions call this one, so a scheme added here runs through all three
    // tests.
    QTest::addColumn<QByteArray>("scheme");
    QTest::newRow("Basic") << QByteArray("Basic");
    QTest::newRow("Digest") << QByteArray("Digest");
}

void TestSiteAuth::rightPasswordOpens()
{
    QFETCH(QByteArray, scheme);
    const QByteArray path = protect(scheme);
    thenLogin(user, password);
    m_window.browser()->load(siteUrl(path).toString());
    QCOMPARE(titleOf(view()->page(), siteUrl(path)), QStringLiteral("back office"));
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_seen[0].site, askingText(siteName()));
    QCOMPARE(m_seen[0].realm, realmText(m_realm));
    QCOMPARE(m_seen[0].refused, QString());
    QCOMPARE(m_seen[0].window, m_window.window()->window());
    QCOMPARE(m_seen[0].passwordEcho, QLineEdit::Password);
    QCOMPARE(m_seen[0].userLabel, QStringLiteral("User name:"));
    QCOMPARE(m_seen[0].passwordLabel, QStringLiteral("Password:"));
    const QList<RecordedRequest> sent = authorized(path);
    QCOMPARE(sent.size(), 1);
    // The header starts with the scheme's name and a blank, which shows that the engine answered
    // with the scheme the site asked for.
    QVERIFY2(sent[0].header("Authorization").startsWith(scheme + ' '), sent[0].header("Authorization").constData());

    // Another page of the same realm in the session: the engine sends what it was given, unasked.
    const QByteArray next = path.left(path.lastIndexOf('/') + 1) + "more";
    // For "/office1/page" the second path is "/office1/more". protect() is not called again, since
    // it would make a new realm and so bring a new question.
    TestEnvironment::site().addRoute(next, protectedPage(scheme, m_realm));
    m_window.browser()->load(siteUrl(next).toString());
    QCOMPARE(titleOf(view()->page(), siteUrl(next)), QStringLiteral("back office"));
    QCOMPARE(authorized(next).size(), 1);
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_window.answers().pending(), 0);
    // No handler was queued for the second load, so a box there would leave m_seen at 1; this
    // count is what covers that case.
    QCOMPARE(m_window.answers().unexpected(), 0);
}

void TestSiteAuth::cancelShowsTheSitesPage_data() { rightPasswordOpens_data(); }

void TestSiteAuth::cancelShowsTheSitesPage()
{
    QFETCH(QByteArray, scheme);
    const QByteArray path = protect(scheme);
    thenCancelRecorded();
    m_window.browser()->load(siteUrl(path).toString());
    // After a cancel the engine shows the page that came with the site's 401 answer.
    QCOMPARE(titleOf(view()->page(), siteUrl(path)), QStringLiteral("401 Unauthorized"));
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_seen[0].site, askingText(siteName()));
    QCOMPARE(authorized(path).size(), 0);
    QCOMPARE(m_window.answers().pending(), 0);
    QCOMPARE(m_window.answers().unexpected(), 0);

    // Cancelled is not refused: asked again later, the box asks as the first time.
    thenLogin(user, password);
    m_window.browser()->reload();
    // titleOf() would not do here: the address stays the same on a reload and the old "401
    // Unauthorized" title satisfies it, so it could return before the new page is there.
    QVERIFY(Wait::until([&] { return view()->page()->title() == QLatin1String("back office"); }, 20000));
    QCOMPARE(m_seen.size(), 2);
    QCOMPARE(m_seen[1].refused, QString());
}

void TestSiteAuth::wrongPasswordAsksAgain_data() { rightPasswordOpens_data(); }

void TestSiteAuth::wrongPasswordAsksAgain()
{
    QFETCH(QByteArray, scheme);
    const QByteArray path = protect(scheme);
    // Handlers are used in the order they are queued: the first box gets the wrong password, the
    // second the right one.
    thenLogin(user, "tehran-1401");
    thenLogin(user, password);
    m_window.browser()->load(siteUrl(path).toString());
    QCOMPARE(titleOf(view()->page(), siteUrl(path)), QStringLiteral("back office"));
    QCOMPARE(m_seen.size(), 2);
    QCOMPARE(m_seen[0].refused, QString());
    QCOMPARE(m_seen[1].refused, refusedText);
    QCOMPARE(m_seen[1].site, askingText(siteName()));
    QCOMPARE(m_seen[1].realm, realmText(m_realm));
    // The wrong answer went, was refused, and the right one went after it.
    QCOMPARE(authorized(path).size(), 2);
    QCOMPARE(m_window.answers().pending(), 0);
    QCOMPARE(m_window.answers().unexpected(), 0);
}

void TestSiteAuth::popupAsksOverItsWindow()
{
    const QByteArray path = protect("Basic");
    thenLogin(user, password);
    QVERIFY(PageDriver::clickToRun(
        view(), QStringLiteral("window.open('%1', 'office', 'width=500,height=400')").arg(siteUrl(path).toString())));
    TRY_COMPARE_WITH_TIMEOUT(TWebBrowserProbe::popupViews(*m_window->browser()).size(), 1, 20000);
    QPointer<QWebEngineView> popup = TWebBrowserProbe::popupViews(*m_window->browser()).first();
    QCOMPARE(titleOf(popup->page(), siteUrl(path)), QStringLiteral("back office"));
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_seen[0].window, popup->window());
    // Rules out that the pop-up's view sits inside the main window, where the check before would
    // pass as well.
    QVERIFY(m_seen[0].window != m_window.window()->window());
    QCOMPARE(authorized(path).size(), 1);
}

void TestSiteAuth::popupClosedWithdrawsTheQuestion()
{
    // Turns null by itself when the box is destroyed, which is how the test sees that the question
    // was withdrawn.
    const QByteArray path = protect("Digest");
    QPointer<QWidget> question;
    // Stays false if the handler does not find exactly one pop-up or if the window declines to
    // close, and the check after the wait then fails.
    bool closed = false;
    // The question may come before the pop-up's view is seen here.
    m_window.answers().then([&](QWidget *dialog) {
        m_seen << read(dialog);
        question = dialog;
        const QList<QWebEngineView *> popups = TWebBrowserProbe::popupViews(*m_window->browser());
        if (popups.size() == 1)
            closed = popups.first()->window()->close();
    });
    QVERIFY(PageDriver::clickToRun(
        view(), QStringLiteral("window.open('%1', 'office', 'width=500,height=400')").arg(siteUrl(path).toString())));
    // The box goes with its page, unanswered, and the pop-up's browser is released.
    QVERIFY(Wait::until([&] { return m_seen.size() == 1 && !question; }, 20000));
    QVERIFY(closed);
    TRY_COMPARE_WITH_TIMEOUT(TWebBrowserProbe::popupViews(*m_window->browser()).size(), 0, 20000);
    QCOMPARE(authorized(path).size(), 0);

    // The program goes on: the main page asks for the same page, and opens it.
    thenLogin(user, password);
    m_window.browser()->load(siteUrl(path).toString());
    QCOMPARE(titleOf(view()->page(), siteUrl(path)), QStringLiteral("back office"));
    QCOMPARE(m_seen.size(), 2);
    // A box withdrawn without an answer does not count as a refusal, so the next one carries no
    // refusal text.
    QCOMPARE(m_seen[1].refused, QString());
    QCOMPARE(m_window.answers().pending(), 0);
    QCOMPARE(m_window.answers().unexpected(), 0);
}

void TestSiteAuth::windowGoesWhileAsking()
{
    // A pop-up's box leaves the main window free to be closed: the window and every browser go
    // while the engine waits inside its call for the answer.
    const QByteArray path = protect("Basic");
    QPointer<QWidget> question;
    // Needed beside the pointer: question is null before the box comes as well as after it has
    // gone, so !question alone would be true from the start.
    bool asked = false;
    m_window.answers().then([&](QWidget *dialog) {
        asked = true;
        question = dialog;
        // Comes last in the handler because the box may go with the window. Nothing is added to
        // m_seen here, so the box of the new window is the only one counted below.
        m_window.deleteWindow();
    });
    QVERIFY(PageDriver::clickToRun(
        view(), QStringLiteral("window.open('%1', 'office', 'width=500,height=400')").arg(siteUrl(path).toString())));
    QVERIFY(Wait::until([&] { return asked && !question && !m_window.window(); }, 20000));
    QCOMPARE(authorized(path).size(), 0);

    // The engine goes on: a new window opens its home page and asks for the page as before.
    QVERIFY(m_window.makeWindow());
    QVERIFY(m_window.showAndSettle());
    thenCancelRecorded();
    m_window.browser()->load(siteUrl(path).toString());
    QCOMPARE(titleOf(view()->page(), siteUrl(path)), QStringLiteral("401 Unauthorized"));
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_window.answers().pending(), 0);
}

void TestSiteAuth::persianBox()
{
    // Has to come before the load, so that the box is built with the Persian texts. "fa-IR"
    // resolves to the translation "fa".
    QCOMPARE(UiLanguage::install(QStringList{QStringLiteral("fa-IR")}), QStringLiteral("fa"));
    const QByteArray path = protect("Basic");
    m_window.answers().then([this](QWidget *dialog) {
        m_seen << read(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("SiteLoginUser"))->setText(user);
        // A wrong password on purpose: the site refuses it, and the second box then shows the
        // refusal text to be checked.
        dialog->findChild<QLineEdit *>(QStringLiteral("SiteLoginPassword"))->setText("tehran-1401");
        static_cast<QDialog *>(dialog)->accept();
    });
    m_window.answers().then([this](QWidget *dialog) {
        m_seen << read(dialog);
        static_cast<QDialog *>(dialog)->reject();
    });
    m_window.browser()->load(siteUrl(path).toString());
    const QString title = titleOf(view()->page(), siteUrl(path));
    // English is put back before the results are compared, because a failing QCOMPARE returns at
    // once and would leave Persian installed.
    UiLanguage::install(QStringList{QStringLiteral("en")});
    QCOMPARE(title, QStringLiteral("401 Unauthorized"));
    QCOMPARE(m_seen.size(), 2);
    // The second box is the one checked, as it alone carries the refusal besides the other texts.
    const SeenLogin &box = m_seen[1];
    QCOMPARE(box.direction, Qt::RightToLeft);
    QCOMPARE(box.refused, QStringLiteral("سایت این نام کاربری یا گذرواژه را نپذیرفت. دوباره امتحان کنید."));
    QCOMPARE(box.site, QStringLiteral("سایت \u2068%1\u2069 نام کاربری و گذرواژه می‌خواهد.").arg(siteName()));
    QCOMPARE(box.realm, QStringLiteral("پیام سایت: \u2068%1\u2069").arg(QString::fromLatin1(m_realm)));
    QCOMPARE(box.userLabel, QStringLiteral("نام کاربری:"));
    QCOMPARE(box.passwordLabel, QStringLiteral("گذرواژه:"));
    QCOMPARE(box.buttons, (QStringList{QStringLiteral("ورود"), QStringLiteral("انصراف")}));
}

TOLVAREN_TEST_MAIN(TestSiteAuth)
#include "tst_siteauth.moc"
