// What the program leaves in the user's home: the real program run on an empty home (no XDG
// variables), through a page load, a download and a clean close, leaves only the download; the
// private folder it kept meanwhile is gone too.
#include "AppProcess.h"
#include "TestEnvironment.h"
#include "Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

const QByteArray DownloadName = "journey.bin";
constexpr qint64 DownloadSize = 256 * 1024;

// Every file and folder under root, hidden ones included, as paths relative to it, sorted.
QStringList everythingUnder(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

class TestHome : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void leavesOnlyTheDownload();
};

void TestHome::initTestCase()
{
    // The home page downloads a file as soon as it has loaded.
    Route home;
    home.host = TestEnvironment::homeHost();
    home.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    // What sites keep in the browser is kept in memory, then the home page downloads a file.
    home.body = "<html><head><title>home</title><script>"
                "addEventListener('load', () => {"
                "  localStorage.setItem('seen', '1'); sessionStorage.setItem('seen', '1');"
                "  document.cookie = 'visit=1; max-age=3600';"
                "  const opened = indexedDB.open('trips', 1);"
                "  opened.onupgradeneeded = () => opened.result.createObjectStore('trips');"
                "  opened.onsuccess = opened.onerror = () => { location = '/journey'; };"
                "});"
                "</script></head><body><p>home</p></body></html>";
    TestEnvironment::site().addRoute("/", home);
    Route download;
    download.host = TestEnvironment::homeHost();
    download.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"" + DownloadName + '"'}};
    download.generatedSize = DownloadSize;
    TestEnvironment::site().addRoute("/journey", download);
}

void TestHome::cleanupTestCase()
{
    TestEnvironment::site().removeRoute("/", TestEnvironment::homeHost());
    TestEnvironment::site().removeRoute("/journey", TestEnvironment::homeHost());
}

void TestHome::leavesOnlyTheDownload()
{
    AppProcess app; // an empty home, no XDG variables
    QVERIFY(everythingUnder(app.home()).isEmpty());
    // What it keeps while it runs goes into a temporary folder of the test's.
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    app.environment().insert(QStringLiteral("TMPDIR"), temporary.path());
    TestEnvironment::site().clearRequests();
    QVERIFY(app.start());
    QVERIFY(TestEnvironment::waitForRequest("/journey", TestEnvironment::homeHost(), 60000));
    const QString saved = QDir(app.home()).filePath(QStringLiteral("Documents/") + QString::fromLatin1(DownloadName));
    // Whole and under its own name: the engine's partial file has gone.
    QVERIFY2(Wait::until([&] {
        return QFileInfo(saved).size() == DownloadSize
            && QDir(QFileInfo(saved).path()).entryList(QDir::Files | QDir::Hidden).size() == 1;
    }, 30000), qPrintable(everythingUnder(app.home()).join(QLatin1Char(' '))));
    const QList<qint64> engineProcesses = app.descendants();
    QVERIFY(app.closeAndWait());
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
    // The engine's processes have ended too: none writes any more.
    QVERIFY(Wait::until([&] {
        return std::none_of(engineProcesses.begin(), engineProcesses.end(), AppProcess::isAlive);
    }, 10000));

    QCOMPARE(everythingUnder(app.home()).join(QLatin1Char(' ')),
             QStringLiteral("Documents Documents/") + QString::fromLatin1(DownloadName));
    // Its private folder is gone (Qt's stand-in for the session's runtime folder, which a desktop
    // session provides, may stay).
    QCOMPARE(QDir(temporary.path()).entryList({QStringLiteral("tolvaren-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

TOLVAREN_PROCESS_TEST_MAIN(TestHome)

#include "tst_home.moc"
