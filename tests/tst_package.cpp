// The program as users get it: the Debian package CPack builds (what it holds and depends on, its
// desktop entry and AppStream data), the program run from the package's own tree, and, as root,
// the package installed into a throw-away copy of this machine, its program run from the menu's
// place there, and removed again. A Tolvaren the machine itself has installed is never touched.
#include "AppProcess.h"
#include "engine/process/EngineFiles.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "X11Windows.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString AppId = QStringLiteral(TOLVAREN_APP_ID);
const QString Package = QStringLiteral(TOLVAREN_PACKAGE);

struct Run {
    int exitCode = -1;
    QString output; // stdout and stderr
};

Run run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// "Key=value" lines of a desktop entry's main group.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

// The text of the first element of that name (with that type attribute, when given).
QString xmlElement(const QString &path, const QString &name, const QString &type = {})
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name
            && (type.isEmpty() || xml.attributes().value(QStringLiteral("type")) == type))
            return xml.readElementText();
    }
    return {};
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// A throw-away copy of this machine (of the root it runs in, a Debian 13 one included): an overlay
// over its root, whose changes go to a tmpfs of its own, with the kernel's file systems, /dev and
// /tmp (the display's socket, the test's files) bound in. Only where the suite has a mount namespace
// of its own (scripts/isolated, as CTest runs every suite), so nothing stays mounted however the
// test ends; everything it held goes with it.
class ThrowAwayRoot
{
public:
    ThrowAwayRoot()
    {
        if (qEnvironmentVariable("TOLVAREN_ISOLATED") != QLatin1String("1")) {
            m_error = QStringLiteral("not in a mount namespace of the suite's own (run it through CTest or scripts/isolated)");
            return;
        }
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        // The changes on a file system apart from the root's: an overlay's upper folder may not
        // lie inside its lower one.
        if (!mount("tolvaren-changes", m_dir.path(), "tmpfs", 0, "mode=0700"))
            return;
        m_changes = true;
        for (const char *folder : {"upper", "work", "root"})
            QDir(m_dir.path()).mkdir(QLatin1String(folder));
        if (!mount("tolvaren-root", path(), "overlay", 0,
                   QStringLiteral("lowerdir=/,upperdir=%1,workdir=%2").arg(m_dir.filePath("upper"), m_dir.filePath("work"))))
            return;
        m_mounted = true;
        for (const char *folder : {"/proc", "/sys", "/dev"})
            if (!mount(QLatin1String(folder), path(folder), {}, MS_BIND | MS_REC, {}))
                return;
        // Not recursively: this root itself may lie below /tmp.
        if (!mount(QStringLiteral("/tmp"), path("/tmp"), {}, MS_BIND, {}))
            return;
        // scripts/isolated's host names, read from the hosts file alone.
        mount(QStringLiteral("/etc/nsswitch.conf"), path("/etc/nsswitch.conf"), {}, MS_BIND, {});
    }
    ~ThrowAwayRoot()
    {
        // Lazily, with everything mounted below: a process still holding a file must not keep it.
        if (m_mounted)
            ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
        if (m_changes)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    ThrowAwayRoot(const ThrowAwayRoot &) = delete;
    ThrowAwayRoot &operator=(const ThrowAwayRoot &) = delete;

    bool isReady() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // A path inside it, as seen from outside.
    QString path(const QString &inside = QStringLiteral("/")) const { return m_dir.filePath(QStringLiteral("root") + inside); }
    // Runs a command inside it.
    Run run(const QStringList &command, int timeoutMs = 120000) const
    {
        return ::run(QStringLiteral("chroot"), QStringList{path()} + command, timeoutMs);
    }

private:
    bool mount(const QString &source, const QString &target, const char *type, unsigned long flags, const QString &data)
    {
        if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), type, flags,
                    data.isEmpty() ? nullptr : data.toLocal8Bit().constData())
            == 0)
            return true;
        m_error = QStringLiteral("cannot mount %1 on %2: %3")
                      .arg(type ? QLatin1String(type) : QLatin1String("a bind"), target, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    QTemporaryDir m_dir;
    QString m_error;
    bool m_changes = false;
    bool m_mounted = false;
};

// dpkg's two letters for the package ("ii": installed) in root, or empty when dpkg does not know it.
QString packageStatus(const ThrowAwayRoot &root)
{
    const Run query = root.run({QStringLiteral("dpkg-query"), QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Abbrev}"), Package});
    return query.exitCode == 0 ? query.output.trimmed() : QString();
}

// This machine's own record of the package: its state and version, and each of its files with
// size and time (nothing when it is not installed).
QString machinePackage()
{
    const Run status = run(QStringLiteral("dpkg-query"),
                           {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Abbrev} ${Version}\n"), Package});
    if (status.exitCode != 0)
        return QStringLiteral("unknown to dpkg");
    QStringList record{status.output.trimmed()};
    const Run files = run(QStringLiteral("dpkg-query"), {QStringLiteral("-L"), Package});
    for (const QString &file : files.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QFileInfo info(file);
        record << QStringLiteral("%1 %2 %3").arg(file).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    return record.join(QLatin1Char('\n'));
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void packageHolds_data();
    void packageHolds();
    void control_data();
    void control();
    void dependsOnTheEngineFiles();
    void validators_data();
    void validators();
    void desktopEntryNamesWhatIsInstalled();
    void runsFromThePackageTree();
    void installs();

private:
    QString tree(const QString &path = {}) const { return m_tree.filePath(path); }
    // Runs program (inside root, when given) in a fresh home as its working folder, as a menu does,
    // against the local site: the home page loads, the installed wallpaper shows, and closing the
    // window ends it cleanly.
    void browseAndClose(const QString &program, const QString &dataDir, const QString &root = {});

    QTemporaryDir m_output;
    QTemporaryDir m_tree;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    QVERIFY(m_output.isValid() && m_tree.isValid());
    const Run cpack = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"),
                                                    m_output.path(), QStringLiteral("--config"),
                                                    QStringLiteral(TOLVAREN_BUILD_DIR "/CPackConfig.cmake")},
                          300000);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
    const QStringList debs = QDir(m_output.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs, QStringList{QStringLiteral("%1_%2_%3.deb")
                                   .arg(Package, QStringLiteral(TOLVAREN_PROJECT_VERSION),
                                        run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")})
                                            .output.trimmed())});
    m_deb = QDir(m_output.path()).filePath(debs.first());
    const Run extract = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_tree.path()});
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
}

void TestPackage::packageHolds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("picture"); // the size of the picture the file holds; invalid: not a picture
    QTest::newRow("program") << "usr/bin/Tolvaren" << QSize();
    QTest::newRow("desktop entry") << "usr/share/applications/" + AppId + ".desktop" << QSize();
    QTest::newRow("AppStream data") << "usr/share/metainfo/" + AppId + ".metainfo.xml" << QSize();
    QTest::newRow("wallpaper") << "usr/share/tolvaren/wallpaper.bmp" << QSize(320, 180);
    QTest::newRow("fonts' licence") << "usr/share/doc/tolvaren/fonts/OFL.txt" << QSize();
    // The engine's pages find the fonts through the configuration beside them.
    QTest::newRow("pages' font") << "usr/share/tolvaren/fonts/Vazirmatn-UI-Regular.ttf" << QSize();
    QTest::newRow("pages' bold font") << "usr/share/tolvaren/fonts/Vazirmatn-UI-Bold.ttf" << QSize();
    QTest::newRow("pages' font configuration") << "usr/share/tolvaren/fonts/engine-fonts.conf" << QSize();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("icon %d", size) << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId)
                                       << QSize(size, size);
}

void TestPackage::packageHolds()
{
    QFETCH(QString, path);
    QFETCH(QSize, picture);
    const QFileInfo file(tree(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QCOMPARE(file.isExecutable(), path.startsWith("usr/bin/"));
    if (picture.isValid())
        QCOMPARE(QImage(file.filePath()).size(), picture);
}

void TestPackage::control_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern"); // for the whole value
    QTest::newRow("Package") << "Package" << Package;
    QTest::newRow("Version") << "Version" << QRegularExpression::escape(TOLVAREN_PROJECT_VERSION);
    // The libraries the program links, from dpkg-shlibdeps, and nothing that is only for building.
    const QString package = QStringLiteral("[a-z0-9.+-]+(?<!-dev)(?<!-dev-tools)( \\([<>=]+ [^)]+\\))?");
    const QString dependency = QStringLiteral("%1( \\| %1)*").arg(package);
    QTest::newRow("Depends") << "Depends" << QStringLiteral("%1(, %1)*").arg(dependency);
    QTest::newRow("links Qt WebEngine") << "Depends" << ".*\\blibqt6webenginewidgets6 \\(>= [^)]+\\).*";
    QTest::newRow("links the C++ library") << "Depends" << ".*\\blibstdc\\+\\+6 \\(>= [^)]+\\).*";
    QTest::newRow("Section") << "Section" << "web";
}

void TestPackage::control()
{
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    const Run value = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, field});
    QCOMPARE(value.exitCode, 0);
    const QString text = value.output.trimmed();
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch(),
             qPrintable(text));
}

// What the program checks before it starts the engine comes from packages no library pulls in:
// the package names them, from the engine version the program was built against on, within Qt 6.
void TestPackage::dependsOnTheEngineFiles()
{
    const QString depends = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, QStringLiteral("Depends")})
                                .output.trimmed();
    const EngineFiles::Location location = EngineFiles::expectedLocation();
    for (const QString &file : {QDir(location.resources).filePath("qtwebengine_resources.pak"),
                                QDir(location.locales).filePath("en-US.pak")}) {
        const Run owner = run(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), file});
        QVERIFY2(owner.exitCode == 0, qPrintable(owner.output));
        const QString package = owner.output.section(QLatin1Char(':'), 0, 0);
        QVERIFY2(depends.contains(QRegularExpression(QStringLiteral("(^|, )%1 \\(>= %2~\\), %1 \\(<< 7~\\)")
                                                         .arg(QRegularExpression::escape(package),
                                                              QRegularExpression::escape(QTWEBENGINECORE_VERSION_STR)))),
                 qPrintable(package + " in " + depends));
    }
}

void TestPackage::validators_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("complaint"); // a line that must not be in the output
    QTest::newRow("desktop entry") << QStringList{"desktop-file-validate"}
                                   << "usr/share/applications/" + AppId + ".desktop" << ".+";
    // Infos pass: the default sites are under .example and plain http.
    QTest::newRow("AppStream data") << QStringList{"appstreamcli", "validate", "--no-net", "--explain"}
                                    << "usr/share/metainfo/" + AppId + ".metainfo.xml" << "^[EW]: .*";
}

void TestPackage::validators()
{
    QFETCH(QStringList, command);
    QFETCH(QString, file);
    QFETCH(QString, complaint);
    const Run validated = run(command.first(), command.mid(1) << tree(file));
    QVERIFY2(validated.exitCode == 0, qPrintable(validated.output));
    const QRegularExpression complaintLine(complaint, QRegularExpression::MultilineOption);
    QVERIFY2(!complaintLine.match(validated.output).hasMatch(), qPrintable(validated.output));
}

void TestPackage::desktopEntryNamesWhatIsInstalled()
{
    const QHash<QString, QString> entry = desktopEntry(tree("usr/share/applications/" + AppId + ".desktop"));
    QCOMPARE(entry.value("Name"), QStringLiteral("Tolvaren"));
    QCOMPARE(entry.value("Name[fa]"), QStringLiteral("تولوارن"));
    QVERIFY(QFileInfo(tree("usr/bin/" + entry.value("Exec"))).isExecutable());
    QCOMPARE(entry.value("TryExec"), entry.value("Exec"));
    QCOMPARE(entry.value("Icon"), AppId);
    QCOMPARE(entry.value("StartupWMClass"), QStringLiteral("Tolvaren")); // the program's X window class
    const QString metainfo = tree("usr/share/metainfo/" + AppId + ".metainfo.xml");
    QCOMPARE(xmlElement(metainfo, "id"), AppId);
    QCOMPARE(xmlElement(metainfo, "launchable", "desktop-id"), AppId + ".desktop");
    QCOMPARE(xmlElement(metainfo, "binary"), entry.value("Exec"));
    QCOMPARE(xmlElement(metainfo, "project_license"), QStringLiteral("LicenseRef-proprietary"));
}

void TestPackage::browseAndClose(const QString &program, const QString &dataDir, const QString &root)
{
    const QImage wallpaper(QDir(dataDir).filePath("wallpaper.bmp"));
    QVERIFY(!wallpaper.isNull());
    TestEnvironment::site().clearRequests();
    AppProcess app(root.isEmpty() ? program : QStringLiteral("chroot"));
    // chroot goes to the root's top; the shell comes back to the home and becomes the program.
    const QStringList arguments = root.isEmpty() ? QStringList()
                                                 : QStringList{root, QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                               QStringLiteral("cd \"$1\" && exec \"$2\""),
                                                               QStringLiteral("sh"), app.home(), program};
    QVERIFY(app.start(arguments));
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost(), 60000));
    const QList<X11Windows::Window> windows = app.waitForWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY2(windows.first().title.startsWith("Tolvaren | "), qPrintable(windows.first().title));
    // The icon is the last thing the home page asks for.
    QVERIFY(TestEnvironment::waitForRequest("/favicon.ico", TestEnvironment::homeHost(), 60000));

    // The home it runs in has no wallpaper: beside the centred panel shows the installed one (the
    // window's own colour, near black, would show without it).
    QColor shown, expected;
    const bool painted = Wait::until([&] {
        const QList<X11Windows::Window> now = app.windows();
        const QImage window = now.isEmpty() ? QImage() : X11Windows::grab(now.first().id);
        if (window.isNull())
            return false;
        const QPoint spot(5, window.height() / 2);
        shown = window.pixelColor(spot);
        expected = wallpaper.pixelColor(spot.x() * wallpaper.width() / window.width(),
                                        spot.y() * wallpaper.height() / window.height());
        return near(shown, expected, 12);
    }, 30000);
    QVERIFY2(painted, qPrintable(QStringLiteral("%1 shown where the wallpaper has %2").arg(shown.name(), expected.name())));

    QVERIFY(app.closeAndWait());
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
}

// Relocatable: it finds its data beside its executable wherever the tree lies.
void TestPackage::runsFromThePackageTree()
{
    browseAndClose(tree("usr/bin/Tolvaren"), tree("usr/share/tolvaren"));
}

void TestPackage::installs()
{
    if (geteuid() != 0)
        QSKIP("installing a package needs root (CI runs the tests as root)");
    const QString machineBefore = machinePackage();
    {
        ThrowAwayRoot root;
        if (!root.isReady())
            QSKIP(qPrintable("no throw-away copy of this machine to install into: " + root.error()));
        const QString deb = QStringLiteral("/") + QFileInfo(m_deb).fileName();
        QVERIFY(QFile::copy(m_deb, root.path(deb)));
        const Run installed = root.run({QStringLiteral("dpkg"), QStringLiteral("--install"), deb});
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.output));
        QCOMPARE(packageStatus(root), QStringLiteral("ii"));

        // Started in its home, as a menu starts it.
        browseAndClose(QStringLiteral("/usr/bin/Tolvaren"), root.path("/usr/share/tolvaren"), root.path());
        if (QTest::currentTestFailed())
            return;

        const Run purged = root.run({QStringLiteral("dpkg"), QStringLiteral("--purge"), Package});
        QVERIFY2(purged.exitCode == 0, qPrintable(purged.output));
        const QString status = packageStatus(root);
        QVERIFY2(status.isEmpty() || status.mid(1, 1) == QLatin1String("n"), qPrintable(status)); // not installed
        QVERIFY(!QFileInfo::exists(root.path("/usr/bin/Tolvaren")));
        QVERIFY(!QFileInfo::exists(root.path("/usr/share/applications/" + AppId + ".desktop")));
    }
    QCOMPARE(machinePackage(), machineBefore);
}

TOLVAREN_PROCESS_TEST_MAIN(TestPackage)

#include "tst_package.moc"
