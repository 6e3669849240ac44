// Tables of the program's pure functions, with no engine, window or display: where a download is
// saved, what the status bar says of a failed load, the proxy switches the engine starts with, the
// command line and the process's role, the engine-files check, the sandbox notice, the error
// text, the frame identifiers of the engine's protocol, the restarted program's arguments and
// which origins count as trustworthy.
#include "app/CommandLine.h"
#include "engine/devtools/TDevToolsMessages.h"
#include "engine/language/AcceptLanguage.h"
#include "engine/base/EngineSwitches.h"
#include "engine/base/TNetError.h"
#include "engine/process/EngineFiles.h"
#include "engine/process/TRestart.h"
#include "engine/network/ProxySwitches.h"
#include "engine/network/TrustworthyOrigin.h"
#include "engine/downloads/DownloadTarget.h"
#include "ui/mainwindow/LoadErrors.h"
#include "ui/widgets/ErrorDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <vector>

// Runs the program's pure functions over tables of hand-written inputs and results. A slot ending
// in _data fills the rows, and the slot of the same name without that ending runs once per row and
// takes the columns by name through QFETCH. Rows share no state: the tests that need files build a
// temporary folder anew for each row. The two proxy enums are registered with Qt's type system
// because they serve as column types.
Q_DECLARE_METATYPE(ProxyType)
Q_DECLARE_METATYPE(ProxyScheme)

class TestTables : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name alone, so a test and its _data slot must be renamed
    // together, or QFETCH finds no columns. The column names are matched at run time too, as
    // strings.
    void downloadTarget_data();
    void downloadTarget();
    void downloadClaim_data();
    void downloadClaim();
    void statusTexts_data();
    void statusTexts();
    void proxySwitches_data();
    void proxySwitches();
    void everySchemeComesBack_data();
    void everySchemeComesBack();
    void typedTextNeverBecomesASwitch_data();
    void typedTextNeverBecomesASwitch();
    void serverForms_data();
    void serverForms();
    void acceptLanguage_data();
    void acceptLanguage();
    void trustworthyOrigins_data();
    void trustworthyOrigins();
    void processRole_data();
    void processRole();
    void commandLine_data();
    void commandLine();
    void engineFiles_data();
    void engineFiles();
    void errorText_data();
    void errorText();
    void sandboxNotice_data();
    void sandboxNotice();
    void frameIdentifierIsTheTokensFirstHalf_data();
    void frameIdentifierIsTheTokensFirstHalf();
    void restartCommand_data();
    void restartCommand();
};

// The expected column holds a bare file name; the test puts the folder in front. The existing
// column lists files made beforehand, so that names can be taken.
void TestTables::downloadTarget_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "ticket.pdf" << QStringList() << "ticket.pdf";
    QTest::newRow("empty") << "" << QStringList() << "DownloadedFile";
    // Only the last part of a path survives, and the next row asks the same of backslashes,
    // whatever system the test runs on.
    QTest::newRow("folders dropped") << "../../etc/passwd" << QStringList() << "passwd";
    QTest::newRow("windows folders dropped") << "..\\..\\boot.ini" << QStringList() << "boot.ini";
    // Once the dots are dropped nothing is left, so the name falls back to the default, just as an
    // empty suggestion does.
    QTest::newRow("only dots") << ".." << QStringList() << "DownloadedFile";
    // One underscore stands in for each forbidden character: eight go in, counting the control
    // character \x01, and eight underscores come out. The hex escape ends at the dot because a dot
    // is no hex digit.
    QTest::newRow("forbidden characters") << "a<b>c:d\"e|f?g*h\x01.txt" << QStringList() << "a_b_c_d_e_f_g_h_.txt";
    // Windows reserves CON even with an extension behind it, so the underscore has to go in front;
    // changing the extension would not help.
    QTest::newRow("device name") << "CON.txt" << QStringList() << "_CON.txt";
    QTest::newRow("taken") << "ticket.pdf" << QStringList{"ticket.pdf"} << "ticket (1).pdf";
    // Numbers are tried upwards from 1 until a name is free: (1) exists here, so (2) is the
    // answer.
    QTest::newRow("taken twice") << "ticket.pdf" << QStringList{"ticket.pdf", "ticket (1).pdf"} << "ticket (2).pdf";
    // The number goes before the whole ".tar.gz", not before ".gz" alone, so the file keeps its
    // full type.
    QTest::newRow("double extension") << "a.tar.gz" << QStringList{"a.tar.gz"} << "a (1).tar.gz";
    QTest::newRow("no extension") << "README" << QStringList{"README"} << "README (1)";
    // A leading dot starts the name and not an extension. Otherwise the number would land in front
    // and give " (1).profile".
    QTest::newRow("hidden file") << ".profile" << QStringList{".profile"} << ".profile (1)";
    // Invisible characters go, so a name shows what it is, in Documents and in the status bar.
    QTest::newRow("right-to-left override") << QString::fromUtf8("invoice\u202Efdp.exe") << QStringList()
                                            << "invoicefdp.exe";
    // The marks stand before the stem, inside it and after the extension, so cleaning only the
    // stem or only the ends would fail this row.
    QTest::newRow("embeddings and marks") << QString::fromUtf8("\u202Bticket\u202C\u200F.pdf\u200E") << QStringList()
                                          << "ticket.pdf";
    QTest::newRow("isolates") << QString::fromUtf8("\u2067report\u2069.pdf") << QStringList() << "report.pdf";
    // U+E0041 lies outside the 16-bit range and takes two QChars in a QString, so the filter has
    // to look at whole code points. A check of single QChars would see two surrogates and miss it.
    QTest::newRow("other invisible characters") << QString::fromUtf8("in\u00ADvo\U000E0041ice\u200B\uFEFF.txt")
                                                << QStringList() << "invoice.txt";
    // The fallback name has to be chosen after the invisible characters are removed, since the
    // suggestion is not empty before that.
    QTest::newRow("only invisible characters") << QString::fromUtf8("\u202E\u200F") << QStringList()
                                               << "DownloadedFile";
    // U+200C is invisible too, but Persian spelling needs it between letters, so it is an
    // exception to the removal and the name must come back unchanged.
    const QString nonJoiner = QString::fromUtf8("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645.pdf");
    QTest::newRow("persian non-joiner kept") << nonJoiner << QStringList() << nonJoiner;
    // A long name gives up the end of its stem, never its extension or number: 240 bytes at most.
    const QString persian(120, QChar(0x6A9)); // 2 bytes each
    // The stem is 240 bytes and ".pdf" adds 4, so the stem may keep 236 bytes, which is 118
    // letters of 2 bytes.
    QTest::newRow("long name keeps its extension") << persian + ".pdf" << QStringList() << persian.left(118) + ".pdf";
    // The number counts towards the limit: " (1).pdf" takes 8 bytes, which leaves 232 for the
    // stem, or 116 letters. Cutting first and numbering afterwards would exceed 240 bytes.
    QTest::newRow("long name keeps its number") << persian + ".pdf" << QStringList{persian.left(118) + ".pdf"}
                                                << persian.left(116) + " (1).pdf";
    // 235 bytes, then a 4-byte character that crosses the 236 left before ".pdf": it goes whole.
    const QString stem = "a" + QString(117, QChar(0x6F3));
    // The result is 239 bytes long, one short of the limit, because half a character may not be
    // kept to fill it.
    QTest::newRow("long name cut whole characters") << stem + QString::fromUtf8("\U0001F6EB.pdf") << QStringList()
                                                    << stem + ".pdf";
    // What a cut leaves at the end of a name is cleaned like the rest (found by fuzzing, bench/fuzz).
    const QString as(239, QLatin1Char('a'));
    // The twenty letters after the dot are not kept as an extension. The first 240 bytes are 239
    // letters and the dot, and a trailing dot is then removed.
    QTest::newRow("long name cut at a dot") << as + "." + QString(20, QLatin1Char('b')) << QStringList() << as;
    // The cut at 240 bytes leaves 230 letters and 10 blanks. The blanks were inside the name
    // before and end it now, so trimming must follow the cut.
    QTest::newRow("long name cut among blanks") << as.left(230) + QString(20, QLatin1Char(' ')) + "bcdefghijklmnop"
                                                << QStringList() << as.left(230);
    // The cut leaves "con" and 237 blanks, and trimming leaves "con" alone. The check for device
    // names therefore has to come after both steps, as the full suggestion is no device name.
    QTest::newRow("long name cut to a device's name") << "con" + QString(300, QLatin1Char(' ')) + "tail"
                                                      << QStringList() << "_con";
    // Removing the no-break space uncovers a dot, which must go as well. Trimming blanks once and
    // dots once in the wrong order would leave "report.".
    QTest::newRow("trailing no-break space") << QString::fromUtf8("report.\u00A0") << QStringList() << "report";
}

// Makes the existing files in a fresh folder, then asks for a path three ways: with no running
// downloads, with its own first answer given as taken, and with no folder at all.
void TestTables::downloadTarget()
{
    QFETCH(QString, suggested);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    // The files stay empty, since only their names count. Each is closed when its QFile goes out
    // of scope at the end of the turn.
    for (const QString &name : existing) {
        QFile file(QDir(folder.path()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(DownloadTarget::pathFor(folder.path(), suggested, {}), QDir(folder.path()).filePath(expected));
    // A name taken by a running download counts like a file on disk.
    const QString first = DownloadTarget::pathFor(folder.path(), suggested, {});
    // Nothing was created at the first path, so only the list passed here can make the second
    // answer differ.
    QVERIFY(DownloadTarget::pathFor(folder.path(), suggested, {first}) != first);
    // No Documents folder: the current directory.
    QCOMPARE(QFileInfo(DownloadTarget::pathFor(QString(), "x.txt", {})).absolutePath(), QDir::currentPath());
}

// Each row is a state of the folder before "report.pdf" is claimed. In all but the first, the
// plain name has to be passed over for "report (1).pdf".
void TestTables::downloadClaim_data()
{
    QTest::addColumn<QString>("standing"); // what stands under "report.pdf" or its partial name
    QTest::newRow("nothing") << "";
    QTest::newRow("a file") << "file";
    QTest::newRow("the engine's partial file") << "partial";
    QTest::newRow("a dangling link") << "dangling link";
    QTest::newRow("a link to a file") << "link";
}

// The claimed name is made there at once, empty and exclusively: the next claim, with nothing
// running, gets the next name; a link is a name taken, never a way out of the folder.
void TestTables::downloadClaim()
{
    QFETCH(QString, standing);
    QTemporaryDir folder, outside;
    const QDir dir(folder.path());
    // The link's target lies in a second temporary folder, so a claim that followed the link would
    // leave its trace there, outside the download folder.
    const QString target = QDir(outside.path()).filePath("target.pdf");
    if (standing == "file" || standing == "partial") {
        // The partial file has the final name plus ".download". It blocks "report.pdf" although no
        // file of exactly that name exists.
        QFile file(dir.filePath(standing == "file" ? "report.pdf" : "report.pdf.download"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (standing == "link") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target, dir.filePath("report.pdf")));
    } else if (standing == "dangling link") {
        // The target is not created, so the link points to nothing. QFileInfo::exists follows
        // links and reports false for such a link, so that test alone would take the name for
        // free.
        QVERIFY(QFile::link(target, dir.filePath("report.pdf")));
    }
    const QString first = dir.filePath(standing.isEmpty() ? "report.pdf" : "report (1).pdf");
    QCOMPARE(DownloadTarget::pathFor(folder.path(), "report.pdf", {}), first);
    // pathFor only works out a name and leaves the disk as it was, so the claim that follows must
    // arrive at the same path. The claim then creates the file.
    const DownloadTarget::Claim claim = DownloadTarget::claimPathFor(folder.path(), "report.pdf", {});
    QCOMPARE(claim.path, first);
    QVERIFY(claim.claimed);
    const QFileInfo made(first);
    // isFile looks through a link at its target, so isSymLink is needed as well to show that a
    // real file was made in the folder.
    QVERIFY(made.isFile() && !made.isSymLink());
    QCOMPARE(made.size(), 0);
    // The list of running downloads is empty again, so the file left by the first claim is all
    // that holds its name. With nothing standing, the names go from "report.pdf" to a different
    // one.
    const DownloadTarget::Claim next = DownloadTarget::claimPathFor(folder.path(), "report.pdf", {});
    QVERIFY2(next.claimed && next.path != first, qPrintable(next.path));
    // Nothing reached the link's target.
    QCOMPARE(QFileInfo::exists(target), standing == "link");
    if (standing == "link")
        QCOMPARE(QFileInfo(target).size(), 0);
}

// The expected text is a sentence naming the host, then a colon, the full address and the error's
// name in brackets without "net::". The codes are cast to int because a row's values must match
// the column's type exactly.
void TestTables::statusTexts_data()
{
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("failedUrl");
    QTest::addColumn<QString>("expected");
    const QString https = QStringLiteral("https://pay.tolvaren.example/card");
    const QString http = QStringLiteral("http://www.tolvaren.example/");
    QTest::newRow("not trusted") << int(ERR_CERT_AUTHORITY_INVALID) << "net::ERR_CERT_AUTHORITY_INVALID" << https
                                 << "The certificate of pay.tolvaren.example is not trusted: " + https
            + " (ERR_CERT_AUTHORITY_INVALID)";
    QTest::newRow("expired") << int(ERR_CERT_DATE_INVALID) << "net::ERR_CERT_DATE_INVALID" << https
                             << "The certificate of pay.tolvaren.example has expired or is not yet valid: " + https
            + " (ERR_CERT_DATE_INVALID)";
    QTest::newRow("another site's") << int(ERR_CERT_COMMON_NAME_INVALID) << "net::ERR_CERT_COMMON_NAME_INVALID" << https
                                    << "The certificate of pay.tolvaren.example is for another site: " + https
            + " (ERR_CERT_COMMON_NAME_INVALID)";
    // A certificate error without a sentence of its own gets the general certificate one. The
    // bracketed name still tells the user which error it was.
    QTest::newRow("other certificate fault") << -206 << "net::ERR_CERT_REVOKED" << https
                                             << "The certificate of pay.tolvaren.example is not valid: " + https
            + " (ERR_CERT_REVOKED)";
    QTest::newRow("refused") << int(ERR_CONNECTION_REFUSED) << "net::ERR_CONNECTION_REFUSED" << http
                             << "www.tolvaren.example refused the connection: " + http + " (ERR_CONNECTION_REFUSED)";
    QTest::newRow("not found") << int(ERR_NAME_NOT_RESOLVED) << "net::ERR_NAME_NOT_RESOLVED" << http
                               << "The site www.tolvaren.example was not found: " + http + " (ERR_NAME_NOT_RESOLVED)";
    QTest::newRow("reset") << int(ERR_CONNECTION_RESET) << "net::ERR_CONNECTION_RESET" << http
                           << "The connection to www.tolvaren.example was reset: " + http + " (ERR_CONNECTION_RESET)";
    QTest::newRow("cut short") << int(ERR_CONTENT_LENGTH_MISMATCH) << "net::ERR_CONTENT_LENGTH_MISMATCH" << http
                               << "The connection to www.tolvaren.example broke off: " + http
            + " (ERR_CONTENT_LENGTH_MISMATCH)";
    QTest::newRow("stalled") << int(ERR_TIMED_OUT) << "net::ERR_TIMED_OUT" << http
                             << "www.tolvaren.example stopped answering: " + http + " (ERR_TIMED_OUT)";
    // With neither a known code nor an error text, the general sentence is used and the brackets
    // are left out altogether instead of standing empty.
    QTest::newRow("unknown error") << -999 << "" << http << "www.tolvaren.example could not be loaded: " + http;
    // A file address has no host, so the whole address takes the host's place and appears twice.
    // An error name that comes without "net::" is used as it is.
    QTest::newRow("no host, no engine prefix") << int(ERR_CONNECTION_REFUSED) << "ERR_CONNECTION_REFUSED"
                                               << "file:///tmp/x.html"
                             << "file:///tmp/x.html refused the connection: file:///tmp/x.html"
                                " (ERR_CONNECTION_REFUSED)";
}

void TestTables::statusTexts()
{
    QFETCH(int, errorCode);
    QFETCH(QString, errorText);
    QFETCH(QString, failedUrl);
    QFETCH(QString, expected);
    QCOMPARE(LoadErrors::statusText(errorCode, errorText, failedUrl), expected);
}

// The switches column is what an engine gets at its start, and atRunTime tells whether the same
// settings can be applied to a running one. The two are independent: direct needs no switch, while
// SOCKS4 has a switch but needs a new start.
void TestTables::proxySwitches_data()
{
    QTest::addColumn<ProxyType>("type");
    QTest::addColumn<ProxyScheme>("scheme");
    QTest::addColumn<QString>("bypass");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<bool>("atRunTime");
    QTest::newRow("direct") << ProxyType::Direct << ProxyScheme::Http << "" << QStringList() << true;
    QTest::newRow("system") << ProxyType::System << ProxyScheme::Http << "" << QStringList() << true;
    QTest::newRow("auto-detect") << ProxyType::AutoDetect << ProxyScheme::Http << ""
                                 << QStringList{"--proxy-auto-detect"} << false;
    // HTTP is written without a scheme in front of the server, whereas the SOCKS rows name theirs.
    QTest::newRow("http") << ProxyType::FixedServers << ProxyScheme::Http << ""
                          << QStringList{"--proxy-server=proxy.lan:1080"} << true;
    QTest::newRow("socks5") << ProxyType::FixedServers << ProxyScheme::Socks5 << ""
                            << QStringList{"--proxy-server=socks5://proxy.lan:1080"} << true;
    QTest::newRow("socks4") << ProxyType::FixedServers << ProxyScheme::Socks4 << ""
                            << QStringList{"--proxy-server=socks4://proxy.lan:1080"} << false;
    // The same HTTP proxy without a bypass list applies at run time; the list alone turns the
    // answer to false.
    QTest::newRow("bypass list") << ProxyType::FixedServers << ProxyScheme::Http << "*.lan;<local>"
                                 << QStringList{"--proxy-server=proxy.lan:1080", "--proxy-bypass-list=*.lan;<local>"}
                                 << false;
    QTest::newRow("pac") << ProxyType::PacScript << ProxyScheme::Http << ""
                         << QStringList{"--proxy-pac-url=http://wpad.lan/p.pac"} << false;
}

// All the fields are filled in for every row, whatever the type, so the rows also show that unused
// ones stay out. The direct row has a server and port 1080 and still yields no switch.
void TestTables::proxySwitches()
{
    QFETCH(ProxyType, type);
    QFETCH(ProxyScheme, scheme);
    QFETCH(QString, bypass);
    QFETCH(QStringList, switches);
    QFETCH(bool, atRunTime);
    TProxySettings settings;
    settings.type = type;
    settings.scheme = scheme;
    settings.server = "proxy.lan";
    settings.port = 1080;
    settings.username = "traveller";
    settings.password = "secret";
    settings.scriptUrl = "http://wpad.lan/p.pac";
    settings.byPassList = bypass;
    QCOMPARE(ProxySwitches::forSettings(settings), switches);
    QCOMPARE(settings.appliesAtRunTime(), atRunTime);
    // What a restarted engine reads back is what was asked for, less what no switch carries.
    if (!switches.isEmpty() && type != ProxyType::System) {
        // The round trip is compared as switches and not as settings, because fields the type does
        // not use, such as the script address for a fixed server, cannot come back.
        const TProxySettings back = ProxySwitches::fromSwitches(switches);
        QCOMPARE(ProxySwitches::forSettings(back), switches);
        QVERIFY(back.password.isEmpty() && back.username.isEmpty());
    }
    // The user's own switches stay; old proxy switches go.
    const QStringList flags = {"--host-resolver-rules=MAP a b", "--proxy-server=old:1", "--site-per-process"};
    // Replacing drops the old proxy switch wherever it stands and appends the new ones at the end,
    // with the others in their old order. For a type without switches the old one goes and nothing
    // is added.
    QCOMPARE(ProxySwitches::replaced(flags, switches),
             QStringList({"--host-resolver-rules=MAP a b", "--site-per-process"}) + switches);
    // The resolver rule contains blanks, so joining has to quote it; otherwise splitting would
    // break "MAP a b" into three entries.
    QCOMPARE(EngineSwitches::split(EngineSwitches::join(flags)), flags);
}

// The rows come from the program's own list of schemes, so a scheme added there is tested without
// a change here.
void TestTables::everySchemeComesBack_data()
{
    QTest::addColumn<ProxyScheme>("scheme");
    for (const TProxySchemeKind &kind : ProxyKinds::schemes())
        QTest::newRow(kind.caption) << kind.scheme;
}

void TestTables::everySchemeComesBack()
{
    // Whatever scheme the dialog lists, an engine started anew is given it and reads it back.
    QFETCH(ProxyScheme, scheme);
    TProxySettings settings;
    settings.type = ProxyType::FixedServers;
    settings.scheme = scheme;
    settings.server = "proxy.lan";
    settings.port = 1080;
    const QStringList switches = ProxySwitches::forSettings(settings);
    QCOMPARE(switches.size(), 1);
    // Only the end is compared, since the scheme in front differs by row and may be absent.
    QVERIFY2(switches.first().endsWith("proxy.lan:1080"), qPrintable(switches.first()));
    const TProxySettings back = ProxySwitches::fromSwitches(switches);
    QCOMPARE(back.type, ProxyType::FixedServers);
    QCOMPARE(back.scheme, scheme);
    QCOMPARE(back.server, settings.server);
    QCOMPARE(back.port, settings.port);
    // No bypass list is set, so the scheme alone decides whether a restart is needed.
    QCOMPARE(settings.appliesAtRunTime(), !ProxyKinds::of(scheme).atStartOnly());
}

// Each row puts a double quote and a further switch into one field. If the text were copied into a
// quoted value, the quote would end that value early and the rest would be read as a switch of its
// own.
void TestTables::typedTextNeverBecomesASwitch_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("bypass");
    QTest::newRow("server") << "proxy.lan\" --renderer-cmd-prefix=xterm -e" << "" << "";
    QTest::newRow("script") << "proxy.lan" << "http://wpad.lan/p.pac\" --renderer-cmd-prefix=xterm" << "";
    QTest::newRow("bypass list") << "proxy.lan" << "" << "*.lan\" --renderer-cmd-prefix=xterm";
}

void TestTables::typedTextNeverBecomesASwitch()
{
    QFETCH(QString, server);
    QFETCH(QString, script);
    QFETCH(QString, bypass);
    // Set on the component directly, past the dialog's checks.
    for (ProxyType type : {ProxyType::FixedServers, ProxyType::PacScript}) {
        // Both types run with the same bad field, also where the type does not use it: a bad
        // server is reported for a script proxy too. The check therefore covers the fields
        // regardless of type.
        TProxySettings settings;
        settings.type = type;
        settings.server = server;
        settings.port = 3128;
        // Rows that are not about the script get a valid address, so that a missing script is not
        // what causes the complaint.
        settings.scriptUrl = script.isEmpty() ? QStringLiteral("http://wpad.lan/p.pac") : script;
        settings.byPassList = bypass;
        QVERIFY(!ProxySwitches::problem(settings).isEmpty());
        // A problem in one field empties the whole list. Settings are not passed on in part, for
        // example with the server but without its bypass list.
        QCOMPARE(ProxySwitches::forSettings(settings), QStringList());
    }
    // Nor through the engine's variable: a switch that cannot be written as one is left out.
    const QStringList written = EngineSwitches::split(EngineSwitches::join(
        {"--site-per-process", "--proxy-server=" + server, "--proxy-bypass-list=" + bypass, "--lang=fa"}));
    for (const QString &sw : written)
        QVERIFY2(!sw.startsWith("--renderer-cmd-prefix") && !sw.startsWith("-e"), qPrintable(written.join('|')));
    // The good switches stand first and last, around the bad ones, so this shows that a switch is
    // dropped on its own and its neighbours stay.
    QVERIFY(written.contains("--site-per-process") && written.contains("--lang=fa"));
}

// The port is 3128 in all rows and comes from its own field, so a server text that brings a port
// or a scheme is refused and not taken apart.
void TestTables::serverForms_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("switchValue"); // empty: refused
    QTest::newRow("name") << "proxy.office.lan" << "proxy.office.lan:3128";
    QTest::newRow("name with underscore") << "proxy_1.lan" << "proxy_1.lan:3128";
    QTest::newRow("IPv4") << "10.0.0.8" << "10.0.0.8:3128";
    // An IPv6 address needs brackets, or its own colons could not be told from the one before the
    // port. The next row shows that brackets already typed are not doubled.
    QTest::newRow("IPv6") << "fd00::8" << "[fd00::8]:3128";
    QTest::newRow("IPv6 in brackets") << "[fd00::8]" << "[fd00::8]:3128";
    QTest::newRow("with a port") << "proxy.lan:8080" << "";
    QTest::newRow("with a scheme") << "http://proxy.lan" << "";
    // A label in a host name may have at most 63 characters, so 64 is the shortest that must be
    // refused.
    QTest::newRow("label too long") << QString(64, 'a') + ".lan" << "";
    // Chromium reads a semicolon in this value as the start of another entry, so the text would
    // set a second proxy for SOCKS.
    QTest::newRow("semicolon") << "proxy.lan;socks=evil" << "";
}

void TestTables::serverForms()
{
    QFETCH(QString, server);
    QFETCH(QString, switchValue);
    // The check and the switches have to agree: a complaint goes with an empty list, and no
    // complaint with exactly one switch.
    QCOMPARE(ProxySwitches::serverProblem(server, true).isEmpty(), !switchValue.isEmpty());
    TProxySettings settings;
    settings.type = ProxyType::FixedServers;
    settings.server = server;
    settings.port = 3128;
    QCOMPARE(ProxySwitches::forSettings(settings),
             switchValue.isEmpty() ? QStringList() : QStringList{"--proxy-server=" + switchValue});
}

// The first language has no weight, which means 1, and each later one gets 0.1 less. A region's
// form comes before the bare language, and English is added at the end unless it is there already.
void TestTables::acceptLanguage_data()
{
    QTest::addColumn<QStringList>("uiLanguages"); // as QLocale::uiLanguages() gives them
    QTest::addColumn<QString>("header");
    // "fa-Arab-IR" adds nothing to "fa-IR" and is left out, which leaves "fa-IR", then "fa" at 0.9
    // and the added "en" at 0.8.
    QTest::newRow("Persian (Iran)") << QStringList{"fa-IR", "fa-Arab-IR", "fa"} << "fa-IR,fa;q=0.9,en;q=0.8";
    QTest::newRow("Persian, region by likelihood") << QStringList{"fa", "fa-Arab-IR", "fa-IR"}
                                                   << "fa-IR,fa;q=0.9,en;q=0.8";
    // English is among the user's languages, so "en-US" and "en" take their places in turn and no
    // second "en" follows.
    QTest::newRow("Persian, then English") << QStringList{"fa", "fa-Arab-IR", "fa-IR", "en", "en-Latn-US", "en-US"}
                                           << "fa-IR,fa;q=0.9,en-US;q=0.8,en;q=0.7";
    QTest::newRow("English (UK)") << QStringList{"en-GB", "en-Latn-GB"} << "en-GB,en;q=0.9";
    // Here the form with a script is kept, unlike "fa-Arab-IR", and stands first, followed by the
    // shorter "zh-TW" and "zh".
    QTest::newRow("a script of its own") << QStringList{"zh-Hant-TW", "zh-TW"} << "zh-Hant-TW,zh-TW;q=0.9,zh;q=0.8,en;q=0.7";
    // "C" names no language, so it is treated like an empty list and gives American English.
    QTest::newRow("C") << QStringList{"C"} << "en-US,en;q=0.9";
    QTest::newRow("nothing") << QStringList() << "en-US,en;q=0.9";
    QStringList many;
    for (const char *language : {"de", "fr", "it", "es", "nl", "sv", "da", "fi", "pl", "cs", "fa"})
        many << QString::fromLatin1(language);
    // The tenth language, "cs", reaches 0.1, and the two after it stay there. One step lower would
    // be q=0, which in HTTP means that the language is not acceptable.
    QTest::newRow("more than ten") << many
                                   << "de,fr;q=0.9,it;q=0.8,es;q=0.7,nl;q=0.6,sv;q=0.5,da;q=0.4,fi;q=0.3,pl;q=0.2,"
                                      "cs;q=0.1,fa;q=0.1,en;q=0.1";
}

void TestTables::acceptLanguage()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, header);
    QCOMPARE(AcceptLanguage::fromUiLanguages(uiLanguages), header);
}

// An empty type stands for the browser process itself. The switch counts at any place after the
// program's name, but only with its two dashes.
void TestTables::processRole_data()
{
    QTest::addColumn<QList<QByteArray>>("argv");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("browser") << QList<QByteArray>{"Tolvaren"} << QByteArray();
    QTest::newRow("renderer") << QList<QByteArray>{"Tolvaren", "--type=renderer", "--lang=fa"} << QByteArray("renderer");
    QTest::newRow("zygote") << QList<QByteArray>{"Tolvaren", "--no-sandbox", "--type=zygote"} << QByteArray("zygote");
    QTest::newRow("page argument is not a role") << QList<QByteArray>{"Tolvaren", "type=renderer"} << QByteArray();
}

void TestTables::processRole()
{
    QFETCH(QList<QByteArray>, argv);
    QFETCH(QByteArray, type);
    // The pointers lead into the buffers of argv, which must therefore outlive args. No null
    // pointer closes the array, so the function has to stop at the count it is given.
    std::vector<const char *> args;
    for (const QByteArray &arg : argv)
        args.push_back(arg.constData());
    QCOMPARE(EngineSwitches::processType(int(args.size()), args.data()), type);
}

// The arguments come without the program's name, so an empty list is a plain start. The error
// column is empty unless the action is Refuse.
void TestTables::commandLine_data()
{
    using CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("error");
    QTest::newRow("none") << QStringList() << Action::Run << QString();
    QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << QString();
    QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << QString();
    QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << QString();
    QTest::newRow("-v") << QStringList{"-v"} << Action::ShowVersion << QString();
    QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << Action::ShowHelp << QString();
    // Qt's options are accepted with one dash or two, and with the value after "=" or as the next
    // argument. "xcb", "Fusion" and "x y" must be taken as values, or they would be refused as
    // unexpected arguments.
    QTest::newRow("Qt's options") << QStringList{"-platform", "xcb", "--style", "Fusion", "-reverse", "-style=Fusion",
                                                 "-qwindowtitle", "x y"}
                                  << Action::Run << QString();
    // What follows --webEngineArgs is left to the engine unread: "--help" shows no help there, and
    // "x" is not an unexpected argument.
    QTest::newRow("engine's switches") << QStringList{"--webEngineArgs", "--remote-debugging-port=9222", "--help", "x"}
                                       << Action::Run << QString();
    QTest::newRow("Qt's option, then the engine's")
        << QStringList{"-platform", "xcb", "--webEngineArgs", "--disable-gpu"} << Action::Run << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::Refuse << "unknown option '--bogus'";
    QTest::newRow("unknown short option") << QStringList{"-x"} << Action::Refuse << "unknown option '-x'";
    QTest::newRow("a Chromium switch before --webEngineArgs")
        << QStringList{"--disable-gpu", "--webEngineArgs"} << Action::Refuse << "unknown option '--disable-gpu'";
    // The whole line is checked before anything is shown, so an unknown option wins even over a
    // "--help" that stands before it.
    QTest::newRow("bad option beside --help") << QStringList{"--help", "--bogus"} << Action::Refuse
                                              << "unknown option '--bogus'";
    QTest::newRow("value missing") << QStringList{"-platform"} << Action::Refuse << "option '-platform' needs a value";
    QTest::newRow("argument") << QStringList{"type=renderer"} << Action::Refuse << "unexpected argument 'type=renderer'";
    // A dash alone has no option name behind it, so it is reported as an argument.
    QTest::newRow("lone dash") << QStringList{"-"} << Action::Refuse << "unexpected argument '-'";
}

void TestTables::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, error);
    const CommandLine::Outcome outcome = CommandLine::parse(arguments);
    QCOMPARE(outcome.action, action);
    QCOMPARE(outcome.error, error);
}

// The complaint column is a fragment that the message has to contain, not the full text, except
// that an empty one demands an empty message.
void TestTables::engineFiles_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("runtimeVersion");
    QTest::addColumn<QString>("complaint"); // empty: the engine may start

    // The rows below pick from this list by position: the first three and the last leave out the
    // developer tools, the first four leave out the locale. A new file has to be added with those
    // positions in mind.
    const QStringList all = {"resources/qtwebengine_resources.pak", "resources/qtwebengine_resources_100p.pak",
                             "resources/qtwebengine_resources_200p.pak",
                             "resources/qtwebengine_devtools_resources.pak", "locales/en-US.pak"};
    QTest::newRow("complete") << all << "6.4.2" << QString();
    QTest::newRow("no developer tools") << QStringList(all.mid(0, 3) << all.last()) << "6.4.2"
                                        << "qtwebengine_devtools_resources.pak";
    QTest::newRow("no locales") << all.mid(0, 4) << "6.4.2" << "en-US.pak";
    QTest::newRow("empty folders") << QStringList() << "6.4.2" << "qtwebengine_resources.pak";
    // Qt keeps binary compatibility forwards within Qt 6: a newer engine runs the program.
    QTest::newRow("newer engine") << all << "6.10.2" << QString();
    // Versions are compared number by number: 6.4.1 is too old, while the 6.10.2 above passes
    // although as text it would sort before 6.4.2.
    QTest::newRow("older engine") << all << "6.4.1"
                                  << "Unsupported browser engine version: Qt WebEngine 6.4.1 was found, but this "
                                     "program needs 6.4.2 or a newer Qt 6 one.";
    QTest::newRow("next major") << all << "7.0.0" << "Qt WebEngine 7.0.0 was found";
    // An unknown version is refused even with all files in place, since nothing shows that the
    // engine is new enough.
    QTest::newRow("no version") << all << "" << "Unsupported browser engine version";
}

void TestTables::engineFiles()
{
    QFETCH(QStringList, present);
    QFETCH(QString, runtimeVersion);
    QFETCH(QString, complaint);
    QTemporaryDir dir;
    // Both folders are made for every row, so a complaint about files comes from a missing file
    // and not from a missing folder.
    QDir(dir.path()).mkpath("resources");
    QDir(dir.path()).mkpath("locales");
    for (const QString &file : present) {
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The needed version is passed in as a literal, so the results do not depend on the Qt the
    // test was built with.
    const QString problem =
        EngineFiles::problem({dir.filePath("resources"), dir.filePath("locales")}, runtimeVersion, "6.4.2");
    if (complaint.isEmpty())
        QCOMPARE(problem, QString());
    else
        QVERIFY2(problem.contains(complaint), qPrintable(problem));
}

// A full stop is added when the last character sorts above the full stop, which is 0x2E. "5" is
// 0x35 and gets one; "!" is 0x21 and the quote 0x27, so they get none.
void TestTables::errorText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Access denied" << "Access denied.";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("sorts below full stop") << "Really?!" << "Really?!";
    QTest::newRow("digit sorts above") << "Error 5" << "Error 5.";
    QTest::newRow("quote sorts below") << "'x' is not a valid integer value'" << "'x' is not a valid integer value'";
    QTest::newRow("Persian") << QString::fromUtf8("خطا") << QString::fromUtf8("خطا.");
    // There is no last character to look at, so the text has to stay empty and not become a single
    // full stop.
    QTest::newRow("empty") << "" << "";
}

void TestTables::errorText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorDisplay::errorText(message), shown);
}

// The flags are the engine's whole switch line as one string, and the three booleans are the facts
// that explain it. An empty notice means that the sandbox is on.
void TestTables::sandboxNotice_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("disabledByEnvironment");
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("userNamespaces");
    QTest::addColumn<QByteArray>("notice");
    const QByteArray on = "--host-resolver-rules=\"MAP * ~NOTFOUND\" --disable-gpu --site-per-process";
    const QByteArray off = on + " --no-sandbox";
    QTest::newRow("sandboxed") << on << false << false << true << QByteArray();
    const QByteArray root = "Tolvaren: running as root: the engine's sandbox is off";
    QTest::newRow("root") << off << false << true << true << root;
    // When several causes hold, running as root is the one named: neither the missing namespaces
    // nor the switch in the flags changes the text.
    QTest::newRow("root without namespaces") << off << false << true << false << root;
    QTest::newRow("no user namespaces") << off << false << false << false
                                        << QByteArray("Tolvaren: user namespaces are not available: the engine's "
                                                      "sandbox is off");
    // Neither root nor missing namespaces can explain the switch here, so it is put down to a
    // request. It stands first in the line, so the search must not expect a blank before it.
    QTest::newRow("user's switch first") << "--no-sandbox " + on << false << false << true
                                         << QByteArray("Tolvaren: --no-sandbox was asked for: the engine's sandbox "
                                                       "is off");
    // The flags have no switch at all in this row; the environment alone is enough for a notice.
    QTest::newRow("user's environment") << on << true << false << true
                                        << QByteArray("Tolvaren: QTWEBENGINE_DISABLE_SANDBOX is set: the engine's "
                                                      "sandbox is off");
    // The switch has to match as a whole word: a search for the text "--no-sandbox" would also
    // find it at the start of this longer one.
    QTest::newRow("a longer switch is another") << on + " --no-sandbox-for-frames" << false << false << true
                                                << QByteArray();
}

void TestTables::sandboxNotice()
{
    QFETCH(QByteArray, flags);
    QFETCH(bool, disabledByEnvironment);
    QFETCH(bool, root);
    QFETCH(bool, userNamespaces);
    QFETCH(QByteArray, notice);
    // The facts about the process are handed in as arguments, so the root rows need no root rights
    // and the namespace rows do not depend on the machine.
    QCOMPARE(EngineSwitches::sandboxNotice(flags, disabledByEnvironment, root, userNamespaces), notice);
}

// A token has 32 hex digits. The first 16 give the identifier's 64 bits, read as a signed number,
// and the other 16 are ignored.
void TestTables::frameIdentifierIsTheTokensFirstHalf_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<qint64>("id");
    QTest::newRow("small") << "0000000000000001FFFFFFFFFFFFFFFF" << qint64(1);
    // 8000000000000000 is one more than the largest qint64, so reading it directly as a signed
    // number would fail. It has to be read unsigned and then converted, which gives the smallest
    // qint64.
    QTest::newRow("high bit set") << "8000000000000000000000000000002A" << std::numeric_limits<qint64>::min();
    QTest::newRow("all ones") << "FFFFFFFFFFFFFFFF0000000000000000" << qint64(-1);
    QTest::newRow("lower case") << "7fffffffffffffffabcdefabcdefabcd" << std::numeric_limits<qint64>::max();
}

void TestTables::frameIdentifierIsTheTokensFirstHalf()
{
    QFETCH(QString, token);
    QFETCH(qint64, id);
    QCOMPARE(DevToolsMessages::frameIdentifier(token), id);
}

// The rows compare the arguments before and after the old proxy switches are taken out. Other
// arguments must keep their order and their values.
void TestTables::restartCommand_data()
{
    QTest::addColumn<QStringList>("original");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("Qt's options") << QStringList{"-platform", "xcb", "-display", ":3", "-style=fusion"}
                                  << QStringList{"-platform", "xcb", "-display", ":3", "-style=fusion"};
    // All four kinds of proxy switch go, and so does --no-proxy-server. The marker and "--lang=fa"
    // stay, so the engine still gets the switches that have nothing to do with the proxy.
    QTest::newRow("engine switches")
        << QStringList{"-style", "fusion", "--webEngineArgs", "--proxy-server=socks4://a:1", "--lang=fa",
                       "--proxy-bypass-list=*.x", "--no-proxy-server", "--proxy-pac-url=http://w/p.pac",
                       "--proxy-auto-detect"}
        << QStringList{"-style", "fusion", "--webEngineArgs", "--lang=fa"};
    // Only what follows --webEngineArgs is the engine's.
    QTest::newRow("before the marker") << QStringList{"--proxy-server=x"} << QStringList{"--proxy-server=x"};
}

void TestTables::restartCommand()
{
    QFETCH(QStringList, original);
    QFETCH(QStringList, arguments);
    QCOMPARE(Restart::arguments(original), arguments);
}

// The sites a page may ask for what only a secure context may have (notifications).
void TestTables::trustworthyOrigins_data()
{
    // The scheme decides first: https, wss and file pass for any host shown here. Plain http
    // passes only when the host is the machine itself.
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("trustworthy");
    QTest::newRow("https") << "https://www.example.com" << true;
    QTest::newRow("plain http") << "http://www.example.com" << false;
    QTest::newRow("localhost") << "http://localhost:8080" << true;
    QTest::newRow("localhost in capitals") << "http://LOCALHOST" << true;
    QTest::newRow("a name under localhost") << "http://agency.localhost:8080" << true;
    // The name has to be "localhost" or end in ".localhost". This row fails a test of the
    // beginning, and "notlocalhost" below fails a test of the ending that forgets the dot.
    QTest::newRow("localhost as a prefix") << "http://localhost.example.com" << false;
    QTest::newRow("a name ending like localhost") << "http://notlocalhost" << false;
    QTest::newRow("loopback address") << "http://127.0.0.1:8080" << true;
    QTest::newRow("another loopback address") << "http://127.8.9.10" << true;
    QTest::newRow("IPv6 loopback") << "http://[::1]:8080" << true;
    QTest::newRow("a private address") << "http://192.168.1.10" << false;
    QTest::newRow("a local file") << "file:///home/agent/ticket.html" << true;
    QTest::newRow("secure WebSocket") << "wss://www.example.com" << true;
    QTest::newRow("plain WebSocket") << "ws://www.example.com" << false;
    QTest::newRow("ftp") << "ftp://ftp.example.com" << false;
    QTest::newRow("data") << "data:text/html,hello" << false;
}

void TestTables::trustworthyOrigins()
{
    QFETCH(QString, origin);
    QFETCH(bool, trustworthy);
    QCOMPARE(TrustworthyOrigin::isTrustworthy(QUrl(origin)), trustworthy);
}

// The guiless main creates only a QCoreApplication, so the tests run without a display. The moc
// file has to be included below because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
