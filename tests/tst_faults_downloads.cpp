// Downloads that go wrong: a full or read-only Documents folder, a server that hangs up, a name that
// is a link or the engine's partial file of another download, and two programs on one home folder
// downloading the same name at once. The real engine, the real program as a process, real files.
#include "AppProcess.h"
#include "ScratchMount.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"
#include "engine/process/TEngine.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"
#include "ui/widgets/TStatusBar.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <optional>

namespace {

const char *const LocaleVariables[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};

// Every entry of dir, hidden ones and links too, sorted.
QStringList entriesOf(const QString &dir)
{
    QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    entries.sort();
    return entries;
}

// A running download's text, in English or in Persian (the path isolated, Persian digits).
bool isProgress(const QString &text, const QString &path)
{
    static const QRegularExpression form(QStringLiteral("^\u2068?(.*?)\u2069? : (\\d+[%٪]|\\d+ bytes received)$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = form.match(text);
    return match.hasMatch() && match.captured(1) == path;
}

} // namespace

class TestFaultsDownloads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failedDownloadSaysWhy_data();
    void failedDownloadSaysWhy();
    void takenNamesOnDisk_data();
    void takenNamesOnDisk();
    void twoProgramsOneHome();

private:
    QString documents() const { return QDir(m_home->path()).filePath("Documents"); }
    void recordDownloads();

    WindowFixture m_window;
    std::unique_ptr<QTemporaryDir> m_home;
    QStringList m_texts;
    QList<QPointer<QWebEngineDownloadRequest>> m_requests;
    QHash<QByteArray, std::optional<QByteArray>> m_locale;
};

void TestFaultsDownloads::initTestCase()
{
    for (const char *name : LocaleVariables)
        m_locale.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    SiteServer &site = TestEnvironment::site();
    auto download = [&](const QByteArray &path, const QByteArray &name, qint64 size) {
        Route route;
        route.host = TestEnvironment::homeHost();
        route.headers = {{"Content-Type", "application/octet-stream"},
                         {"Content-Disposition", "attachment; filename=\"" + name + "\""}};
        route.generatedSize = size;
        route.chunkDelayMs = 20;
        site.addRoute(path, route);
        return route;
    };
    download("/dl/report", "report.bin", 4 * 1024 * 1024);
    download("/dl/link", "link.bin", 5000);
    download("/dl/partial", "part.bin", 5000);
    download("/dl/twice", "twice.bin", 2 * 1024 * 1024);
    // Hangs up a quarter of the way, more often than the engine tries again on its own (five times).
    Route cut = download("/dl/cut", "cut.bin", 1024 * 1024);
    cut.dropAfterBytes = 256 * 1024;
    cut.drops = 1000;
    site.addRoute("/dl/cut", cut);
}

void TestFaultsDownloads::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toLocal8Bit()); // Documents is $HOME/Documents here
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(QDir().mkpath(documents()));
    m_texts.clear();
    m_requests.clear();
    m_window.setUp();
}

void TestFaultsDownloads::cleanup()
{
    m_window.tearDown();
    for (auto it = m_locale.cbegin(); it != m_locale.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
    UiLanguage::install(QStringList());
}

void TestFaultsDownloads::recordDownloads()
{
    connect(m_window->browser(), &TWebBrowser::downloadUpdated, this,
            [this] { m_texts << m_window.statusBar()->panelText(1); });
    connect(TestEnvironment::engine().profile(), &QWebEngineProfile::downloadRequested, m_window,
            [this](QWebEngineDownloadRequest *request) { m_requests << request; });
}

void TestFaultsDownloads::failedDownloadSaysWhy_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("expected"); // %1: the download's full path
    QTest::newRow("Documents full") << "full" << "/dl/report" << "report.bin" << QByteArray("C.UTF-8")
                                    << "%1 failed: disk full";
    QTest::newRow("Documents read-only") << "read-only" << "/dl/report" << "report.bin" << QByteArray("C.UTF-8")
                                         << "%1 failed: no permission to write";
    QTest::newRow("server hangs up") << "" << "/dl/cut" << "cut.bin" << QByteArray("C.UTF-8")
                                     << "%1 failed: the server closed the connection";
    QTest::newRow("Documents full, Persian") << "full" << "/dl/report" << "report.bin" << QByteArray("fa_IR.UTF-8")
                                             << QStringLiteral("\u2068%1\u2069 ناموفق ماند: دیسک پر است");
    QTest::newRow("server hangs up, Persian") << "" << "/dl/cut" << "cut.bin" << QByteArray("fa_IR.UTF-8")
                                              << QStringLiteral("\u2068%1\u2069 ناموفق ماند: سرور اتصال را بست");
}

// The reason in the status bar, once, instead of "canceled"; and nothing of the download is left.
void TestFaultsDownloads::failedDownloadSaysWhy()
{
    QFETCH(QString, fault);
    QFETCH(QString, route);
    QFETCH(QString, file);
    QFETCH(QByteArray, lang);
    QFETCH(QString, expected);
    for (const char *name : LocaleVariables)
        qunsetenv(name);
    qputenv("LANG", lang);
    UiLanguage::install();
    // The language comes before the window, as in the program.
    QVERIFY(m_window.makeWindow());
    std::optional<ScratchMount> mount;
    if (fault == "full")
        mount.emplace(ScratchMount::small(documents(), 1024 * 1024));
    else if (fault == "read-only")
        mount.emplace(ScratchMount::readOnly(documents()));
    if (mount)
        SCRATCH_MOUNT_OR_SKIP(*mount);

    QVERIFY(m_window.showAndSettle());
    recordDownloads();
    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + route);
    const QString path = QDir(documents()).filePath(file);
    const QString failed = expected.arg(path);
    QVERIFY2(Wait::until([&] { return m_texts.contains(failed); }, 30000), qPrintable(m_texts.join('\n')));
    // The engine has let the download go: every request it handed out for it is released.
    QVERIFY(Wait::until([&] {
        return !m_requests.isEmpty()
            && std::all_of(m_requests.cbegin(), m_requests.cend(), [](const auto &r) { return r.isNull(); });
    }, 30000));
    QVERIFY(Wait::throughQueue());
    QCOMPARE(m_texts.last(), failed);
    QCOMPARE(m_texts.count(failed), 1);
    for (const QString &text : m_texts.first(m_texts.size() - 1))
        QVERIFY2(isProgress(text, path), qPrintable(m_texts.join('\n')));
    // Neither the part saved nor the name claimed is left; nor after the window has closed.
    QCOMPARE(entriesOf(documents()), QStringList());
    m_window.tearDown();
    QCOMPARE(entriesOf(documents()), QStringList());
}

void TestFaultsDownloads::takenNamesOnDisk_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("taken");   // what stands in Documents under the download's name
    QTest::addColumn<QString>("expected"); // the name it gets
    QTest::newRow("dangling link") << "/dl/link" << "link.bin" << "link (1).bin";
    QTest::newRow("another download's partial file") << "/dl/partial" << "part.bin.download" << "part (1).bin";
}

// A name is taken by whatever is on disk under it, a link that leads nowhere included; nothing is
// written through the link.
void TestFaultsDownloads::takenNamesOnDisk()
{
    QFETCH(QString, route);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    QTemporaryDir outside;
    const QString linkTarget = QDir(outside.path()).filePath("target.bin");
    const QString takenPath = QDir(documents()).filePath(taken);
    if (taken.endsWith(".download")) {
        QFile partial(takenPath);
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write("another download's first bytes");
    } else {
        QVERIFY(QFile::link(linkTarget, takenPath));
    }

    QVERIFY(m_window.showAndSettle());
    recordDownloads();
    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + route);
    const QString path = QDir(documents()).filePath(expected);
    QVERIFY2(Wait::until([&] { return m_texts.contains(path + " completed"); }, 30000), qPrintable(m_texts.join('\n')));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), SiteServer::generatedBody(5000));
    QCOMPARE(entriesOf(documents()), (QStringList{expected, taken}));
    QCOMPARE(entriesOf(outside.path()), QStringList());
    if (taken.endsWith(".download")) {
        QFile partial(takenPath);
        QVERIFY(partial.open(QIODevice::ReadOnly));
        QCOMPARE(partial.readAll(), QByteArray("another download's first bytes"));
    } else {
        QCOMPARE(QFileInfo(takenPath).symLinkTarget(), linkTarget);
    }
}

// Two programs on one home folder download the same name at the same moment: two files, each whole.
void TestFaultsDownloads::twoProgramsOneHome()
{
    m_window.tearDown(); // only the programs download here
    SiteServer &site = TestEnvironment::site();
    // Each program's home page waits for the word, then downloads.
    Route home;
    home.host = TestEnvironment::homeHost();
    home.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    home.body = "<html><body><script>"
                "(function ask() { fetch('/go').then(r => r.text()).then(t => {"
                "  if (t === 'go') location.href = '/dl/twice'; else setTimeout(ask, 20); },"
                "  () => setTimeout(ask, 20)); })();"
                "</script></body></html>";
    site.addRoute("/", home);
    Route wait;
    wait.host = TestEnvironment::homeHost();
    wait.body = "wait";
    site.addRoute("/go", wait);
    auto restore = qScopeGuard([&] {
        site.removeRoute("/", TestEnvironment::homeHost());
        site.removeRoute("/go", TestEnvironment::homeHost());
    });
    site.clearRequests();

    AppProcess first, second;
    second.environment().insert("HOME", first.home());
    QVERIFY(first.start());
    QVERIFY(second.start());
    // Both pages are in and asking (each asks every 20 ms).
    QVERIFY(Wait::until([&] { return site.requestCount("/", TestEnvironment::homeHost()) >= 2; }, 60000));
    const int asked = site.requestCount("/go");
    QVERIFY(Wait::until([&] { return site.requestCount("/go") >= asked + 6; }, 30000));
    wait.body = "go";
    site.addRoute("/go", wait);
    QVERIFY(Wait::until([&] { return site.requestCount("/dl/twice") >= 2; }, 30000));

    const QString folder = QDir(first.home()).filePath("Documents");
    const qint64 size = 2 * 1024 * 1024;
    // Both have ended: nothing partial or claimed is left.
    auto ended = [&] {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
        return !files.isEmpty() && std::all_of(files.cbegin(), files.cend(), [&](const QFileInfo &f) {
            return !f.fileName().endsWith(".download") && f.size() == size;
        });
    };
    QVERIFY2(Wait::until(ended, 60000), qPrintable(entriesOf(folder).join('\n')));
    QVERIFY(first.closeAndWait());
    QVERIFY(second.closeAndWait());
    QCOMPARE(entriesOf(folder), (QStringList{"twice (1).bin", "twice.bin"}));
    for (const char *name : {"twice.bin", "twice (1).bin"}) {
        QFile saved(QDir(folder).filePath(QString::fromLatin1(name)));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY2(saved.readAll() == SiteServer::generatedBody(size), name);
    }
}

TOLVAREN_TEST_MAIN(TestFaultsDownloads)
#include "tst_faults_downloads.moc"
