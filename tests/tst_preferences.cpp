// "Save preferences as..." with the real engine: what the file holds, read when it is asked for,
// and how the outcome is reported.
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/TMainWindow.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savesTheBrowsersPreferences();
    void settingsReadAtSaveTime();
    void replacesAnExistingFile();
    void unwritablePath_data();
    void unwritablePath();
    void nothingWithoutNameOrBrowser();
    // Last: a proxy, even for a moment, may reach the engine's later requests.
    void applicationProxy();

private:
    TWebBrowser *webBrowser() const { return m_window->browser(); }
    QWebEngineSettings *settings() const { return m_window.view()->page()->settings(); }
    // The window tells the user each outcome in a modal message (tested with the context menu):
    // answered as it comes up.
    void expectMessage() { m_window.answers().thenPress(); }
    // Saves to fileName and waits for the one report; the file's lines by path.
    QHash<QString, QString> save(const QString &fileName, QByteArray *bytes = nullptr);
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    // Exactly one report has come, or comes, and it says ok.
    static void expectOneReport(QSignalSpy &spy, bool ok);

    WindowFixture m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPreferences::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window.setUp();
}

void TestPreferences::cleanup()
{
    m_window.tearDown();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QCOMPARE(m_window.answers().unexpected(), 0);
    QCOMPARE(m_window.answers().pending(), 0);
}

void TestPreferences::expectOneReport(QSignalSpy &spy, bool ok)
{
    QVERIFY(Wait::until([&] { return spy.count() > 0; }, 10000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), QVariantList{ok});
}

QHash<QString, QString> TestPreferences::save(const QString &fileName, QByteArray *bytes)
{
    QSignalSpy spy(webBrowser(), &TWebBrowser::preferencesSaved);
    expectMessage();
    webBrowser()->savePreferences(fileName);
    [&] {
        QCOMPARE(spy.count(), 0); // never inside the call
        expectOneReport(spy, true);
    }();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (bytes)
        *bytes = data;
    QHash<QString, QString> values;
    for (const QString &line : QString::fromUtf8(data).split("\r\n", Qt::SkipEmptyParts)) {
        const int separator = line.indexOf(" : ");
        values.insert(line.left(separator), line.mid(separator + 3));
    }
    return values;
}

void TestPreferences::savesTheBrowsersPreferences()
{
    QVERIFY(m_window.showAndWaitForBrowser());
    QByteArray bytes;
    const QHash<QString, QString> values = save(path("prefs.txt"), &bytes);
    if (QTest::currentTestFailed())
        return;

    // Lines end with CR LF, one value each, no byte-order mark, sorted as the engine lists keys.
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QStringList paths;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        QVERIFY2(line.contains(" : "), line.constData());
        paths << QString::fromUtf8(line.left(line.indexOf(" : ")));
    }
    QVERIFY(std::is_sorted(paths.begin(), paths.end()));
    QCOMPARE(values.size(), paths.size());

    // What the window set before creating the browser, and what the engine made of it.
    QCOMPARE(values.value("webrtc.ip_handling_policy"), QStringLiteral("disable_non_proxied_udp"));
    QCOMPARE(values.value("webrtc.multiple_routes_enabled"), QStringLiteral("False"));
    QCOMPARE(values.value("webrtc.nonproxied_udp_enabled"), QStringLiteral("False"));
    QCOMPARE(values.value("webkit.webprefs.webrtc_public_interfaces_only"), QStringLiteral("True"));
    // Off: the engine opens a pop-up only for a user's action.
    QCOMPARE(values.value("webkit.webprefs.javascript_can_open_windows_automatically"), QStringLiteral("False"));
    QCOMPARE(values.value("webkit.webprefs.fullscreen_supported"), QStringLiteral("True"));
    // No proxy, cache and cookies in memory only.
    QCOMPARE(values.value("proxy.mode"), QStringLiteral("direct"));
    QVERIFY(!values.contains("proxy.server"));
    QCOMPARE(values.value("profile.http_cache_type"), QStringLiteral("memory"));
    QCOMPARE(values.value("profile.persistent_cookies_policy"), QStringLiteral("no_persistent_cookies"));
    QCOMPARE(values.value("enable_a_ping"), QStringLiteral("False"));
    QCOMPARE(values.value("spellcheck.dictionaries"), QStringLiteral("(0){}"));
    QVERIFY(values.value("profile.http_user_agent").contains("Chrome/"));
    // What the engine sends: the user's languages.
    QVERIFY(!values.value("intl.accept_languages").isEmpty());
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost()));
    for (const RecordedRequest &request : TestEnvironment::site().requests())
        if (request.path == "/")
            QCOMPARE(values.value("intl.accept_languages"), QString::fromLatin1(request.header("Accept-Language")));
}

void TestPreferences::settingsReadAtSaveTime()
{
    QVERIFY(m_window.showAndWaitForBrowser());
    QCOMPARE(save(path("before.txt")).value("webkit.webprefs.javascript_enabled"), QStringLiteral("True"));

    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setFontSize(QWebEngineSettings::DefaultFontSize, 23);
    settings()->setFontFamily(QWebEngineSettings::StandardFont, QString::fromUtf8("وزیرمتن"));
    QWebEngineProfile *profile = TWebBrowserProbe::mainView(*webBrowser())->page()->profile();
    const QString languages = profile->httpAcceptLanguage();
    profile->setHttpAcceptLanguage("de-DE,de;q=0.9");
    auto restore = qScopeGuard([profile, languages] { profile->setHttpAcceptLanguage(languages); });
    QByteArray bytes;
    const QHash<QString, QString> after = save(path("after.txt"), &bytes);
    QCOMPARE(after.value("webkit.webprefs.javascript_enabled"), QStringLiteral("False"));
    QCOMPARE(after.value("webkit.webprefs.default_font_size"), QStringLiteral("23"));
    QCOMPARE(after.value("intl.accept_languages"), QStringLiteral("de-DE,de;q=0.9"));
    // In the system's encoding (UTF-8 on Linux).
    QVERIFY(bytes.contains("webkit.webprefs.fonts.standard.Zyyy : \xD9\x88\xD8\xB2\xDB\x8C\xD8\xB1\xD9\x85\xD8\xAA\xD9\x86\r\n"));
}

void TestPreferences::applicationProxy()
{
    QVERIFY(m_window.showAndWaitForBrowser());
    // The tree is taken during the call; the proxy goes back before the engine sends anything.
    QSignalSpy spy(webBrowser(), &TWebBrowser::preferencesSaved);
    expectMessage();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, "proxy.example", 1080));
    webBrowser()->savePreferences(path("proxy.txt"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    expectOneReport(spy, true);
    QFile file(path("proxy.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("\r\nproxy.mode : fixed_servers\r\nproxy.server : socks5://proxy.example:1080\r\n"));
}

void TestPreferences::replacesAnExistingFile()
{
    QVERIFY(m_window.showAndWaitForBrowser());
    QFile old(path("prefs.txt"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1 << 20, 'x')); // longer than the preferences
    old.close();
    QByteArray bytes;
    save(path("prefs.txt"), &bytes);
    QVERIFY(!bytes.contains('x' + QByteArray(100, 'x')));
    QVERIFY(bytes.endsWith("webrtc.nonproxied_udp_enabled : False\r\n"));
    // Nothing left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prefs.txt"});
}

void TestPreferences::unwritablePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << "missing/prefs.txt";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a place where no file can be made") << "/proc/tolvaren-prefs.txt";
}

void TestPreferences::unwritablePath()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    const QString fileName = QDir::isAbsolutePath(name) ? name : path(name);
    QVERIFY(m_window.showAndWaitForBrowser());
    QSignalSpy spy(webBrowser(), &TWebBrowser::preferencesSaved);
    expectMessage();
    webBrowser()->savePreferences(fileName);
    expectOneReport(spy, false);
    QVERIFY(!QFileInfo(fileName).isFile());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"folder"});
    QVERIFY(QDir(path("folder")).isEmpty());
}

void TestPreferences::nothingWithoutNameOrBrowser()
{
    // Started, not yet in its window.
    TWebBrowser *started = TMainWindow::startBrowser(TestEnvironment::engine());
    QSignalSpy spy(started, &TWebBrowser::preferencesSaved);
    started->savePreferences(path("early.txt"));
    QVERIFY(m_window.makeWindow(started));
    QVERIFY(m_window.showAndWaitForBrowser());
    // No name.
    webBrowser()->savePreferences(QString());
    // Files are reported in the order asked for, so this report comes after any of the others.
    expectMessage();
    webBrowser()->savePreferences(path("late.txt"));
    expectOneReport(spy, true);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"late.txt"});
}

TOLVAREN_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
