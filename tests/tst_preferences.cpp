// "Save preferences as...": the text form of the preference tree, the proxy preference, and the
// file the real engine's preferences end up in.
#include "engine/ProxyPreference.h"
#include "engine/TChromium.h"
#include "engine/TPreferenceTree.h"
#include "engine/testing/TChromiumProbe.h"
#include "ui/main/TMainWindowFrm.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QScopeGuard>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cfloat>
#include <climits>

Q_DECLARE_METATYPE(TPrefValue)

namespace {

TPrefValue dict(std::initializer_list<std::pair<QString, TPrefValue>> entries)
{
    TPrefValue value = TPrefValue::dictionary();
    for (const auto &[key, item] : entries)
        value.insert(key, item);
    return value;
}

QString lines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void sortedKeys();
    void encoding_data();
    void encoding();
    void proxy_data();
    void proxy();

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
    void showAndWaitForBrowser();
    TChromium *chromium() const { return m_window->browser(); }
    QWebEngineSettings *settings() const { return TChromiumProbe::mainView(*chromium())->page()->settings(); }
    // Saves to fileName and waits for the one report; the file's lines by path.
    QHash<QString, QString> save(const QString &fileName, QByteArray *bytes = nullptr);
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    // Exactly one report has come, or comes, and it says ok.
    static void expectOneReport(QSignalSpy &spy, bool ok);

    TMainWindowFrm *m_window = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPreferences::text_data()
{
    QTest::addColumn<TPrefValue>("tree");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every value kind")
        << dict({{"null", TPrefValue::null()},
                 {"yes", true},
                 {"no", false},
                 {"int", -42},
                 {"double", 0.5},
                 {"string", QStringLiteral("plain text: with spaces")},
                 {"empty", QString()},
                 {"binary", TPrefValue::binary("\x01\x02")},
                 {"invalid", TPrefValue()}})
        << "en_US"
        << lines({"null : -null-", "yes : True", "no : False", "int : -42", "double : 0.5",
                  "string : plain text: with spaces", "empty : ", "binary : -binary-", "invalid : -invalid-"});
    QTest::newRow("integer limits") << dict({{"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}}) << "de_DE"
                                    << lines({"min : -2147483648", "max : 2147483647", "zero : 0"});
    QTest::newRow("nested dictionaries, insertion order")
        << dict({{"z", dict({{"b", dict({{"c", 1}})}, {"a", QStringLiteral("x")}})},
                 {"empty", TPrefValue::dictionary()},
                 {"a", 2}})
        << "en_US" << lines({"z.b.c : 1", "z.a : x", "a : 2"});
    QTest::newRow("no values") << TPrefValue::dictionary() << "en_US" << QString();
    QTest::newRow("list of every element kind")
        << dict({{"l", TPrefValue::list({TPrefValue::null(), true, false, 3, 1.5, QStringLiteral("s"),
                                         TPrefValue::binary("b"),
                                         dict({{"k", 1}, {"m", dict({{"n", QStringLiteral("v")}})}}),
                                         TPrefValue::list({1, TPrefValue::list()}), TPrefValue()})}})
        << "en_US" << lines({"l : (10){-null-,True,False,3,1.5,s,-binary-,k : 1,m.n : v,(2){1,(0){}},-invalid-}"});
    QTest::newRow("list in a list element's dictionary, decimal comma")
        << dict({{"a", dict({{"l", TPrefValue::list({dict({{"d", TPrefValue::list({0.25, 2.0})}})})}})}}) << "de_DE"
        << lines({"a.l : (1){d : (2){0,25,2}}"});

    // General format, up to 15 significant digits, the locale's separator, ASCII digits.
    const TPrefValue doubles = dict({{"half", 0.5},
                                     {"whole", -2.0},
                                     {"large", 1234567.891},
                                     {"sum", 0.1 + 0.2},
                                     {"third", 1.0 / 3},
                                     {"huge", 123456789012345678.0},
                                     {"tiny", 1.5e-7},
                                     {"max", DBL_MAX}});
    QTest::newRow("doubles, en_US")
        << doubles << "en_US"
        << lines({"half : 0.5", "whole : -2", "large : 1234567.891", "sum : 0.3", "third : 0.333333333333333",
                  "huge : 1.23456789012346e+17", "tiny : 1.5e-07", "max : 1.79769313486232e+308"});
    QTest::newRow("doubles, de_DE")
        << doubles << "de_DE"
        << lines({"half : 0,5", "whole : -2", "large : 1234567,891", "sum : 0,3", "third : 0,333333333333333",
                  "huge : 1,23456789012346e+17", "tiny : 1,5e-07", "max : 1,79769313486232e+308"});
    QTest::newRow("doubles, fa_IR (own digits, own separator)")
        << dict({{"half", 0.5}, {"large", 1234567.891}}) << "fa_IR"
        << lines({QString("half : 0") + QChar(0x066B) + "5", QString("large : 1234567") + QChar(0x066B) + "891"});
}

void TestPreferences::text()
{
    QFETCH(TPrefValue, tree);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(PreferencesText::format(tree, QLocale(locale)), expected);
}

void TestPreferences::sortedKeys()
{
    TPrefValue tree = TPrefValue::dictionary();
    tree.setPath("webrtc.multiple_routes_enabled", false);
    tree.setPath("proxy.server", QStringLiteral("h:1"));
    tree.setPath("proxy.mode", QStringLiteral("fixed_servers"));
    tree.setPath("Upper", 1);
    tree.setPath("enable_a_ping", true);
    tree.setPath("list", TPrefValue::list({dict({{"z", 1}, {"a", 2}})}));
    tree.setPath("proxy.mode", QStringLiteral("direct")); // replaced where it stands
    QCOMPARE(tree.value("proxy.mode").toString(), QStringLiteral("direct"));
    QCOMPARE(tree.value("proxy.missing").type(), TPrefValue::Invalid);
    QCOMPARE(tree.value("enable_a_ping.deeper").type(), TPrefValue::Invalid);

    QCOMPARE(PreferencesText::format(tree.sortedKeys(), QLocale::c()),
             lines({"Upper : 1", "enable_a_ping : True", "list : (1){a : 2,z : 1}", "proxy.mode : direct",
                    "proxy.server : h:1", "webrtc.multiple_routes_enabled : False"}));
    // The tree itself keeps its order.
    QCOMPARE(tree.keys().front(), QStringLiteral("webrtc"));
}

void TestPreferences::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("expected");
    const QString text = QString("a : caf") + QChar(0xE9) + " " + QString::fromUtf8("سلام") + "\r\n";
    // Linux's system encoding is the locale's, UTF-8 here; Windows' is the ANSI code page.
    QTest::newRow("system") << text << int(QStringConverter::System)
                            << QByteArray("a : caf\xC3\xA9 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\r\n");
    // An 8-bit code page: what it cannot show becomes "?".
    QTest::newRow("8-bit code page") << text << int(QStringConverter::Latin1)
                                     << QByteArray("a : caf\xE9 ????\r\n");
    QTest::newRow("empty") << QString() << int(QStringConverter::System) << QByteArray();
}

void TestPreferences::encoding()
{
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(QByteArray, expected);
    // No byte-order mark, in any encoding.
    QCOMPARE(PreferencesText::encode(text, QStringConverter::Encoding(encoding)), expected);
}

void TestPreferences::proxy_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QNetworkProxy>("applicationProxy");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("expected");
    const QNetworkProxy none(QNetworkProxy::NoProxy);
    const QStringList other = {"--disable-gpu", "--host-resolver-rules=MAP * 127.0.0.1:1"};

    QTest::newRow("no proxy") << other << none << false << lines({"mode : direct"});
    QTest::newRow("HTTP") << other << QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.example", 3128) << false
                          << lines({"mode : fixed_servers", "server : proxy.example:3128"});
    QTest::newRow("SOCKS5") << other << QNetworkProxy(QNetworkProxy::Socks5Proxy, "proxy.example", 1080) << false
                            << lines({"mode : fixed_servers", "server : socks5://proxy.example:1080"});
    QTest::newRow("IPv6 host") << other << QNetworkProxy(QNetworkProxy::HttpProxy, "::1", 8080) << false
                               << lines({"mode : fixed_servers", "server : [::1]:8080"});
    QTest::newRow("HTTP caching") << other << QNetworkProxy(QNetworkProxy::HttpCachingProxy, "cache.example", 80)
                                  << false << lines({"mode : fixed_servers", "server : http=cache.example:80"});
    QTest::newRow("system's") << other << QNetworkProxy(QNetworkProxy::DefaultProxy) << true << lines({"mode : system"});
    QTest::newRow("default without the system's")
        << other << QNetworkProxy(QNetworkProxy::DefaultProxy) << false << lines({"mode : direct"});

    // Switches the engine started with come before the application proxy.
    const QNetworkProxy socks(QNetworkProxy::Socks5Proxy, "proxy.example", 1080);
    QTest::newRow("server switch with bypass list")
        << QStringList{"--proxy-server=socks4://p.example:1080", "--proxy-bypass-list=*.x.example;localhost"} << socks
        << false
        << lines({"mode : fixed_servers", "server : socks4://p.example:1080", "bypass_list : *.x.example;localhost"});
    QTest::newRow("server switch, no bypass list")
        << QStringList{"--proxy-server=p.example:8080"} << none << false
        << lines({"mode : fixed_servers", "server : p.example:8080"});
    QTest::newRow("PAC script") << QStringList{"--proxy-pac-url=http://wpad.example/proxy.pac",
                                               "--proxy-server=p.example:8080"}
                                << socks << false
                                << lines({"mode : pac_script", "pac_url : http://wpad.example/proxy.pac"});
    QTest::newRow("auto-detect") << QStringList{"--proxy-auto-detect", "--proxy-server=p.example:8080"} << socks
                                 << false << lines({"mode : auto_detect"});
    QTest::newRow("no proxy server switch")
        << QStringList{"--no-proxy-server", "--proxy-pac-url=http://wpad.example/proxy.pac"} << socks << true
        << lines({"mode : direct"});
    QTest::newRow("a longer switch is another switch")
        << QStringList{"--proxy-server-extra=p.example:1"} << none << false << lines({"mode : direct"});
}

void TestPreferences::proxy()
{
    QFETCH(QStringList, switches);
    QFETCH(QNetworkProxy, applicationProxy);
    QFETCH(bool, system);
    QFETCH(QString, expected);
    QCOMPARE(PreferencesText::format(ProxyPreference::fromEngine(switches, applicationProxy, system), QLocale::c()),
             expected);
}

// The real engine from here on.

void TestPreferences::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = new TMainWindowFrm;
}

void TestPreferences::cleanup()
{
    delete m_window;
    m_window = nullptr;
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestPreferences::showAndWaitForBrowser()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(QTest::qWaitFor([&] { return chromium()->Initialized(); }, 20000));
}

void TestPreferences::expectOneReport(QSignalSpy &spy, bool ok)
{
    QVERIFY(QTest::qWaitFor([&] { return spy.count() > 0; }, 10000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), QVariantList{ok});
}

QHash<QString, QString> TestPreferences::save(const QString &fileName, QByteArray *bytes)
{
    QSignalSpy spy(chromium(), &TChromium::OnPrefsAvailable);
    chromium()->SavePreferences(fileName);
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
    showAndWaitForBrowser();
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
    QCOMPARE(values.value("webkit.webprefs.javascript_can_open_windows_automatically"), QStringLiteral("True"));
    QCOMPARE(values.value("webkit.webprefs.fullscreen_supported"), QStringLiteral("True"));
    // No proxy, cache and cookies in memory only.
    QCOMPARE(values.value("proxy.mode"), QStringLiteral("direct"));
    QVERIFY(!values.contains("proxy.server"));
    QCOMPARE(values.value("profile.http_cache_type"), QStringLiteral("memory"));
    QCOMPARE(values.value("profile.persistent_cookies_policy"), QStringLiteral("no_persistent_cookies"));
    QCOMPARE(values.value("enable_a_ping"), QStringLiteral("False"));
    QCOMPARE(values.value("spellcheck.dictionaries"), QStringLiteral("(0){}"));
    QVERIFY(values.value("profile.http_user_agent").contains("Chrome/"));
    // What the engine sends (nothing, unless set).
    QVERIFY(values.contains("intl.accept_languages"));
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost()));
    for (const RecordedRequest &request : TestEnvironment::site().requests())
        if (request.path == "/")
            QCOMPARE(values.value("intl.accept_languages"), QString::fromLatin1(request.header("Accept-Language")));
}

void TestPreferences::settingsReadAtSaveTime()
{
    showAndWaitForBrowser();
    QCOMPARE(save(path("before.txt")).value("webkit.webprefs.javascript_enabled"), QStringLiteral("True"));

    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setFontSize(QWebEngineSettings::DefaultFontSize, 23);
    settings()->setFontFamily(QWebEngineSettings::StandardFont, QString::fromUtf8("وزیرمتن"));
    QWebEngineProfile *profile = TChromiumProbe::mainView(*chromium())->page()->profile();
    profile->setHttpAcceptLanguage("fa-IR,fa;q=0.9");
    auto restore = qScopeGuard([profile] { profile->setHttpAcceptLanguage(QString()); });
    QByteArray bytes;
    const QHash<QString, QString> after = save(path("after.txt"), &bytes);
    QCOMPARE(after.value("webkit.webprefs.javascript_enabled"), QStringLiteral("False"));
    QCOMPARE(after.value("webkit.webprefs.default_font_size"), QStringLiteral("23"));
    QCOMPARE(after.value("intl.accept_languages"), QStringLiteral("fa-IR,fa;q=0.9"));
    // In the system's encoding (UTF-8 on Linux).
    QVERIFY(bytes.contains("webkit.webprefs.fonts.standard.Zyyy : \xD9\x88\xD8\xB2\xDB\x8C\xD8\xB1\xD9\x85\xD8\xAA\xD9\x86\r\n"));
}

void TestPreferences::applicationProxy()
{
    showAndWaitForBrowser();
    // The tree is taken during the call; the proxy goes back before the engine sends anything.
    QSignalSpy spy(chromium(), &TChromium::OnPrefsAvailable);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, "proxy.example", 1080));
    chromium()->SavePreferences(path("proxy.txt"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    expectOneReport(spy, true);
    QFile file(path("proxy.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("\r\nproxy.mode : fixed_servers\r\nproxy.server : socks5://proxy.example:1080\r\n"));
}

void TestPreferences::replacesAnExistingFile()
{
    showAndWaitForBrowser();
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
    showAndWaitForBrowser();
    QSignalSpy spy(chromium(), &TChromium::OnPrefsAvailable);
    chromium()->SavePreferences(fileName);
    expectOneReport(spy, false);
    QVERIFY(!QFileInfo(fileName).isFile());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"folder"});
    QVERIFY(QDir(path("folder")).isEmpty());
}

void TestPreferences::nothingWithoutNameOrBrowser()
{
    QSignalSpy spy(chromium(), &TChromium::OnPrefsAvailable);
    // Before the browser exists.
    chromium()->SavePreferences(path("early.txt"));
    showAndWaitForBrowser();
    // No name.
    chromium()->SavePreferences(QString());
    // Files are reported in the order asked for, so this report comes after any of the others.
    chromium()->SavePreferences(path("late.txt"));
    expectOneReport(spy, true);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"late.txt"});
}

TOLVAREN_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
