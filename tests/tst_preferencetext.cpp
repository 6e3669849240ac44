// The text form of the preference tree ("Save preferences as..."): every value kind, lists,
// the locale's decimal separator, CR LF, the file's encoding; and the engine's proxy preference.
#include "engine/preferences/ProxyPreference.h"
#include "engine/preferences/TPrefValue.h"
#include "engine/network/ProxySwitches.h"

#include <QNetworkProxy>
#include <QTest>

#include <cfloat>
#include <climits>

// Checks, without a window, how a preference tree becomes text and then bytes, and how the proxy
// part of that tree follows from start switches and the application proxy. The tests are mostly
// tables: a slot ending in _data fills rows, and the slot of the same name runs once per row,
// fetching the columns by name. Trees are built with dict() and the expected text with lines(), so
// a row reads as input beside output. The tests share no state and can run in any order. The
// metatype declaration lets a tree be a table column.
Q_DECLARE_METATYPE(TPrefValue)

namespace {

// Inserts the entries one by one in the order written, because several rows check that the output
// keeps insertion order. Plain values such as true or -42 convert to TPrefValue on the way in, and
// calls nest for inner dictionaries.
TPrefValue dict(std::initializer_list<std::pair<QString, TPrefValue>> entries)
{
    TPrefValue value = TPrefValue::dictionary();
    for (const auto &[key, item] : entries)
        value.insert(key, item);
    return value;
}

// The last line gets its CR LF too, so {"a : 2"} gives "a : 2\r\n" and an empty list gives an
// empty string.
QString lines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

class TestPreferenceText : public QObject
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
};

void TestPreferenceText::text_data()
{
    QTest::addColumn<TPrefValue>("tree");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    // A null QString is still a string: its line ends right after the separator, unlike null and
    // invalid values, which have markers of their own. Binary content is never written out, and a
    // colon inside a string is not escaped.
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
    // German would group these digits with dots; the expected text has none, so integers do not
    // follow the locale.
    QTest::newRow("integer limits") << dict({{"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}}) << "de_DE"
                                    << lines({"min : -2147483648", "max : 2147483647", "zero : 0"});
    // The path grows by one key per level: z, then b, then c gives "z.b.c : 1". The empty
    // dictionary leaves no line at all, not even its key.
    QTest::newRow("nested dictionaries, insertion order")
        << dict({{"z", dict({{"b", dict({{"c", 1}})}, {"a", QStringLiteral("x")}})},
                 {"empty", TPrefValue::dictionary()},
                 {"a", 2}})
        << "en_US" << lines({"z.b.c : 1", "z.a : x", "a : 2"});
    QTest::newRow("no values") << TPrefValue::dictionary() << "en_US" << QString();
    // The number in front counts elements, not commas. The dictionary is one of the ten, yet it is
    // written as two entries, "k : 1,m.n : v", without braces around them.
    QTest::newRow("list of every element kind")
        << dict({{"l", TPrefValue::list({TPrefValue::null(), true, false, 3, 1.5, QStringLiteral("s"),
                                         TPrefValue::binary("b"),
                                         dict({{"k", 1}, {"m", dict({{"n", QStringLiteral("v")}})}}),
                                         TPrefValue::list({1, TPrefValue::list()}), TPrefValue()})}})
        << "en_US" << lines({"l : (10){-null-,True,False,3,1.5,s,-binary-,k : 1,m.n : v,(2){1,(0){}},-invalid-}"});
    // The decimal comma looks just like the list separator: 0.25 and 2.0 become "0,25,2", and only
    // the (2) tells that there are two values. Paths start afresh inside a list element, hence "d"
    // and not "a.l.d".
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
    // Fifteen digits hide binary rounding: 0.1 + 0.2 is stored as 0.30000000000000004 and shows as
    // 0.3. The 18-digit "huge" does not fit in them, so it is rounded and takes an exponent.
    QTest::newRow("doubles, en_US")
        << doubles << "en_US"
        << lines({"half : 0.5", "whole : -2", "large : 1234567.891", "sum : 0.3", "third : 0.333333333333333",
                  "huge : 1.23456789012346e+17", "tiny : 1.5e-07", "max : 1.79769313486232e+308"});
    // Only the separator differs from the row above: no grouping dots, and the exponent is written
    // the same way.
    QTest::newRow("doubles, de_DE")
        << doubles << "de_DE"
        << lines({"half : 0,5", "whole : -2", "large : 1234567,891", "sum : 0,3", "third : 0,333333333333333",
                  "huge : 1,23456789012346e+17", "tiny : 1,5e-07", "max : 1,79769313486232e+308"});
    // QLocale by itself would write Persian digits here, so its plain number output would not
    // match; only its separator, U+066B, is expected.
    QTest::newRow("doubles, fa_IR (own digits, own separator)")
        << dict({{"half", 0.5}, {"large", 1234567.891}}) << "fa_IR"
        << lines({QString("half : 0") + QChar(0x066B) + "5", QString("large : 1234567") + QChar(0x066B) + "891"});
}

void TestPreferenceText::text()
{
    QFETCH(TPrefValue, tree);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // The locale is passed in, so the result does not depend on the one the tests run under.
    QCOMPARE(PreferencesText::format(tree, QLocale(locale)), expected);
}

void TestPreferenceText::sortedKeys()
{
    // Dotted paths create the dictionaries between, and paths with the same start share one: both
    // "proxy." entries end up under a single "proxy".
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
    // A path that goes on past a plain value, here a bool, gives Invalid just as a missing key
    // does.
    QCOMPARE(tree.value("enable_a_ping.deeper").type(), TPrefValue::Invalid);

    // The order goes by character code, so "Upper" comes before the lower-case keys. Dictionaries
    // inside lists are sorted as well: z, a becomes "a : 2,z : 1".
    QCOMPARE(PreferencesText::format(tree.sortedKeys(), QLocale::c()),
             lines({"Upper : 1", "enable_a_ping : True", "list : (1){a : 2,z : 1}", "proxy.mode : direct",
                    "proxy.server : h:1", "webrtc.multiple_routes_enabled : False"}));
    // The tree itself keeps its order.
    QCOMPARE(tree.keys().front(), QStringLiteral("webrtc"));
}

void TestPreferenceText::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("expected");
    // One letter that Latin-1 has and four that it lacks: é becomes the single byte E9, the
    // Persian word four question marks.
    const QString text = QString("a : caf") + QChar(0xE9) + " " + QString::fromUtf8("سلام") + "\r\n";
    // Linux's system encoding is the locale's, UTF-8 here; Windows' is the ANSI code page.
    QTest::newRow("system") << text << int(QStringConverter::System)
                            << QByteArray("a : caf\xC3\xA9 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\r\n");
    // An 8-bit code page: what it cannot show becomes "?".
    QTest::newRow("8-bit code page") << text << int(QStringConverter::Latin1)
                                     << QByteArray("a : caf\xE9 ????\r\n");
    // Empty text must give no bytes, which would also show up a byte-order mark written on its
    // own.
    QTest::newRow("empty") << QString() << int(QStringConverter::System) << QByteArray();
}

void TestPreferenceText::encoding()
{
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(QByteArray, expected);
    // No byte-order mark, in any encoding.
    QCOMPARE(PreferencesText::encode(text, QStringConverter::Encoding(encoding)), expected);
}

void TestPreferenceText::proxy_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QNetworkProxy>("applicationProxy");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("expected");
    const QNetworkProxy none(QNetworkProxy::NoProxy);
    // Switches that say nothing about a proxy, so in the rows using them the application proxy
    // decides.
    const QStringList other = {"--disable-gpu", "--host-resolver-rules=MAP * 127.0.0.1:1"};

    QTest::newRow("no proxy") << other << none << false << lines({"mode : direct"});
    QTest::newRow("HTTP") << other << QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.example", 3128) << false
                          << lines({"mode : fixed_servers", "server : proxy.example:3128"});
    QTest::newRow("SOCKS5") << other << QNetworkProxy(QNetworkProxy::Socks5Proxy, "proxy.example", 1080) << false
                            << lines({"mode : fixed_servers", "server : socks5://proxy.example:1080"});
    // The brackets keep the colons of the address apart from the one before the port.
    QTest::newRow("IPv6 host") << other << QNetworkProxy(QNetworkProxy::HttpProxy, "::1", 8080) << false
                               << lines({"mode : fixed_servers", "server : [::1]:8080"});
    // The "http=" prefix limits the proxy to plain http addresses, as this proxy type does in Qt.
    QTest::newRow("HTTP caching") << other << QNetworkProxy(QNetworkProxy::HttpCachingProxy, "cache.example", 80)
                                  << false << lines({"mode : fixed_servers", "server : http=cache.example:80"});
    // DefaultProxy leaves the choice to the system flag: true gives "system", false in the next
    // row gives "direct".
    QTest::newRow("system's") << other << QNetworkProxy(QNetworkProxy::DefaultProxy) << true << lines({"mode : system"});
    QTest::newRow("default without the system's")
        << other << QNetworkProxy(QNetworkProxy::DefaultProxy) << false << lines({"mode : direct"});

    // Switches the engine started with come before the application proxy.
    const QNetworkProxy socks(QNetworkProxy::Socks5Proxy, "proxy.example", 1080);
    // The SOCKS5 application proxy must leave no trace here, and the bypass list is passed on
    // unchanged.
    QTest::newRow("server switch with bypass list")
        << QStringList{"--proxy-server=socks4://p.example:1080", "--proxy-bypass-list=*.x.example;localhost"} << socks
        << false
        << lines({"mode : fixed_servers", "server : socks4://p.example:1080", "bypass_list : *.x.example;localhost"});
    QTest::newRow("server switch, no bypass list")
        << QStringList{"--proxy-server=p.example:8080"} << none << false
        << lines({"mode : fixed_servers", "server : p.example:8080"});
    // The script wins over the server switch as well, and no server line is written.
    QTest::newRow("PAC script") << QStringList{"--proxy-pac-url=http://wpad.example/proxy.pac",
                                               "--proxy-server=p.example:8080"}
                                << socks << false
                                << lines({"mode : pac_script", "pac_url : http://wpad.example/proxy.pac"});
    QTest::newRow("auto-detect") << QStringList{"--proxy-auto-detect", "--proxy-server=p.example:8080"} << socks
                                 << false << lines({"mode : auto_detect"});
    // This switch beats the script address, the application proxy and the system flag together.
    QTest::newRow("no proxy server switch")
        << QStringList{"--no-proxy-server", "--proxy-pac-url=http://wpad.example/proxy.pac"} << socks << true
        << lines({"mode : direct"});
    // Presence decides, not the value: the mode stays pac_script with an empty address and does
    // not fall back to the server switch.
    QTest::newRow("a switch without its value still counts")
        << QStringList{"--proxy-pac-url", "--proxy-server=p.example:8080"} << none << false
        << lines({"mode : pac_script", "pac_url : "});
    // Matching by prefix alone would take this for --proxy-server and report fixed_servers.
    QTest::newRow("a longer switch is another switch")
        << QStringList{"--proxy-server-extra=p.example:1"} << none << false << lines({"mode : direct"});
}

void TestPreferenceText::proxy()
{
    QFETCH(QStringList, switches);
    QFETCH(QNetworkProxy, applicationProxy);
    QFETCH(bool, system);
    QFETCH(QString, expected);
    QCOMPARE(PreferencesText::format(ProxyPreference::fromEngine(switches, applicationProxy, system), QLocale::c()),
             expected);
    // What the preferences dialog shows in force reads the switches alike.
    if (!ProxySwitches::read(switches).type)
        return;
    // Reached only when the switches name a proxy type. Just the text before the first CR LF is
    // compared, such as "mode : pac_script"; server, script address and bypass list are covered by
    // the comparison above.
    QCOMPARE("mode : " + QLatin1String(ProxyKinds::of(ProxySwitches::fromSwitches(switches).type).mode),
             expected.section("\r\n", 0, 0));
}

// No application object is created, so tests added here cannot count on an event loop or widgets.
QTEST_APPLESS_MAIN(TestPreferenceText)
#include "tst_preferencetext.moc"
