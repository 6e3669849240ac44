// Start-up as a process: the real executable's answers to its command line, the engine switches
// it hands on, and the program run against the local site and closed like a user closes it.
#include "AppProcess.h"
#include "app/CommandLine.h"
#include "engine/base/EngineSwitches.h"
#include "TestEnvironment.h"
#include "Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void switchesReachEveryProcess();
    void missingEngineFilesShowOneMessage();
    void browsesAndClosesCleanly();
    void closedAsSoonAsItShows();
    void signalClosesLikeTheWindow_data();
    void signalClosesLikeTheWindow();
    void closesWhileAPageBoxIsUp();
    void windowDoesNotWaitForASlowSite();
    void engineSwitchesOnTheCommandLine_data();
    void engineSwitchesOnTheCommandLine();
    void quietUnlessAsked_data();
    void quietUnlessAsked();
    void acceptLanguage_data();
    void acceptLanguage();
};

void TestStartup::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = CommandLine::usage();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    const QString engine = QStringLiteral("Qt WebEngine %1 (Chromium %2, security patches to %3)\n")
                               .arg(QLatin1String(qWebEngineVersion()), QLatin1String(qWebEngineChromiumVersion()),
                                    QLatin1String(qWebEngineChromiumSecurityPatchVersion()));
    QVERIFY(QRegularExpression("^Qt WebEngine 6\\.\\d+\\.\\d+ \\(Chromium \\d+\\.").match(engine).hasMatch());
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "Tolvaren " TOLVAREN_PROJECT_VERSION "\n" + engine
                               << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString()
                                    << "Tolvaren: unknown option '--bogus'\n\n" + usage;
    QTest::newRow("argument") << QStringList{"http://www.tolvaren.example/"} << 2 << QString()
                              << "Tolvaren: unexpected argument 'http://www.tolvaren.example/'\n\n" + usage;
}

// The real executable with no display to connect to: an application object would abort it.
void TestStartup::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QVERIFY(CommandLine::usage().startsWith("Usage: Tolvaren [options]"));
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(TOLVAREN_EXE), arguments);
    QVERIFY(app.waitForFinished(20000));
    QCOMPARE(QString::fromLocal8Bit(app.readAllStandardOutput()), out);
    QCOMPARE(QString::fromLocal8Bit(app.readAllStandardError()), err);
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), exitCode);
}

void TestStartup::switchesReachEveryProcess()
{
    const QStringList ordered = {"--disable-gpu", "--disable-gpu-compositing", "--enable-accelerated-plugins",
                                 "--enable-system-flash", "--enable-spelling-service=1", "--enable-media-stream=1",
                                 "--enable-speech-input=1", "--site-per-process"};
    const QStringList withSandbox = EngineSwitches::programSwitches(true);
    QCOMPARE(withSandbox.mid(0, ordered.size()), ordered);
    QVERIFY(!withSandbox.contains("--no-sandbox"));
    QCOMPARE(EngineSwitches::programSwitches(false).last(), QStringLiteral("--no-sandbox"));

    // Browser process: what the user set stays, with its own value, and nothing is doubled.
    const QByteArray flags = EngineSwitches::appendToFlags(
        "--host-resolver-rules=\"MAP * 127.0.0.1:1\" --site-per-process --disable-gpu=0", withSandbox);
    QVERIFY(flags.startsWith("--host-resolver-rules=\"MAP * 127.0.0.1:1\" --site-per-process --disable-gpu=0 "));
    QCOMPARE(flags.count("--site-per-process"), 1);
    QCOMPARE(flags.count("--disable-gpu "), 0);
    QVERIFY(flags.contains("--disable-gpu-compositing --enable-accelerated-plugins"));
    // A value with blanks stays one switch, as the engine splits the variable.
    QCOMPARE(EngineSwitches::appendToFlags("--lang=fa", {"--host-resolver-rules=MAP a b"}),
             QByteArray("--lang=fa --host-resolver-rules=\"MAP a b\""));

    // Sub-process: the engine's own arguments first, then the missing switches in order.
    const char *argv[] = {"Tolvaren", "--type=utility", "--disable-gpu", "--lang=fa"};
    const std::vector<std::string> args = EngineSwitches::withSwitches(4, argv, withSandbox);
    QCOMPARE(QString::fromStdString(args.at(4)), QStringLiteral("--disable-gpu-compositing"));
    QCOMPARE(int(args.size()), 4 + withSandbox.size() - 1);
    QCOMPARE(QString::fromStdString(args.back()), withSandbox.last());
}

void TestStartup::missingEngineFilesShowOneMessage()
{
    TestEnvironment::site().clearRequests();
    AppProcess app;
    QTemporaryDir empty;
    app.environment().insert("QTWEBENGINE_RESOURCES_PATH", empty.path());
    QVERIFY(app.start());
    const QList<X11Windows::Window> windows = app.waitForWindows();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first().title, QStringLiteral("Tolvaren")); // the error box, not the main window
    QVERIFY(app.descendants().isEmpty()); // the engine never started
    // Closing the box ends the process: no other window ever shows.
    QStringList others;
    QVERIFY(Wait::until([&] {
        for (const X11Windows::Window &window : app.windows()) {
            if (window.title != QStringLiteral("Tolvaren"))
                others << window.title;
            X11Windows::requestClose(window.id);
        }
        return app.process().state() == QProcess::NotRunning;
    }, 30000));
    QVERIFY2(others.isEmpty(), qPrintable(others.join('\n')));
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
    QCOMPARE(TestEnvironment::site().requestCount("/"), 0);
}

void TestStartup::browsesAndClosesCleanly()
{
    TestEnvironment::site().clearRequests();
    AppProcess app;
    QVERIFY(app.start());
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost(), 60000));

    // The engine's helpers are this executable, started with the engine's role switch. The zygote
    // (which forks the renderers) got from the engine the program's switches it hands on.
    const QString self = AppProcess::exe(app.pid());
    const QStringList switches = EngineSwitches::programSwitches(EngineSwitches::sandboxAvailable());
    const QList<qint64> children = app.descendants();
    QVERIFY(!children.isEmpty());
    int zygotes = 0;
    for (qint64 child : children) {
        QCOMPARE(AppProcess::exe(child), self);
        const QStringList args = AppProcess::commandLine(child);
        QVERIFY2(args.filter(QRegularExpression("^--type=\\w+")).size() == 1, qPrintable(args.join(' ')));
        QVERIFY2(args.contains("--log-level=3"), qPrintable(args.join(' ')));
        QCOMPARE(args.contains("--no-sandbox"), !EngineSwitches::sandboxAvailable());
        if (!args.contains("--type=zygote"))
            continue;
        ++zygotes;
        // The engine read every switch of the program, in order, after the user's own (the host
        // rules here), from what the browser process handed its helpers.
        const QString flags = AppProcess::environment(child).value("QTWEBENGINE_CHROMIUM_FLAGS");
        QVERIFY2(flags.contains(QString::fromLatin1(TestEnvironment::hostRules(TestEnvironment::site().port()))),
                 qPrintable(flags));
        QVERIFY2(flags.endsWith(' ' + switches.join(' ')), qPrintable(flags));
        QCOMPARE(AppProcess::environment(child).value("QTWEBENGINEPROCESS_PATH"), self);
    }
    QVERIFY(zygotes >= 1);

    const QList<X11Windows::Window> windows = app.waitForWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first().title.startsWith("Tolvaren | "));
    if (X11Windows::windowManagerRunning()) { // and it stays maximized once the browser is in it
        // The icon is the last thing the home page asks for: the view has long been in the window.
        QVERIFY(TestEnvironment::waitForRequest("/favicon.ico", TestEnvironment::homeHost(), 60000));
        TRY_VERIFY(app.windows().size() == 1 && X11Windows::isMaximized(app.windows().first().id));
    }
    QVERIFY(app.closeAndWait());
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
    // The engine's processes end with it (they notice the browser process is gone within moments).
    for (qint64 child : children)
        TRY_VERIFY2_WITH_TIMEOUT(!AppProcess::isAlive(child), "an engine process outlived the program", 10000);

    // Nothing of the browsing (or of anything else) was written under HOME.
    QStringList written;
    for (QDirIterator it(app.home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        written << it.next();
    QVERIFY2(written.isEmpty(), qPrintable(written.join('\n')));
}

// Closed from the moment its window appears, while the program is still starting (asked again
// while the window shows, as a user would click again): it ends, not lives on without a window.
void TestStartup::closedAsSoonAsItShows()
{
    AppProcess app;
    QVERIFY(app.start());
    QVERIFY(Wait::until([&] {
        for (const X11Windows::Window &window : app.windows())
            X11Windows::requestClose(window.id);
        return app.process().state() == QProcess::NotRunning;
    }, 60000));
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
}

void TestStartup::signalClosesLikeTheWindow_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (kill, a logout)") << SIGTERM;
    QTest::newRow("SIGINT (Ctrl+C)") << SIGINT;
    QTest::newRow("SIGHUP (the terminal gone)") << SIGHUP;
}

// Ended by a signal during a download, it closes as when its window is closed: the download
// cancelled, its partial file gone, the engine shut down, exit code 0.
void TestStartup::signalClosesLikeTheWindow()
{
    QFETCH(int, signalNumber);
    SiteServer &site = TestEnvironment::site();
    const QByteArray host = TestEnvironment::homeHost();
    Route home;
    home.host = host;
    home.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    // The download starts once the page shows in the window, where the downloads are taken in.
    home.body = "<html><head><title>home</title></head><body><script>"
                "let started = false;"
                "function start() {"
                "  if (started || document.visibilityState != 'visible') return;"
                "  started = true; location.href = '/dl/long';"
                "}"
                "document.addEventListener('visibilitychange', start); start();"
                "</script></body></html>";
    site.addRoute("/", home);
    Route download;
    download.host = host;
    download.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"long.bin\""}};
    download.generatedSize = 64 * 1024 * 1024; // a minute at a piece each 60 ms
    download.chunkDelayMs = 60;
    site.addRoute("/dl/long", download);
    const auto served = qScopeGuard([&] {
        site.removeRoute("/", host);
        site.removeRoute("/dl/long", host);
    });

    AppProcess app;
    QVERIFY(app.start());
    const QDir documents(app.home() + "/Documents");
    // The engine writes a running download beside its final name, under a name of its own; the
    // final name holds the empty file that claimed it.
    QStringList written;
    QVERIFY2(Wait::until([&] {
        written = documents.entryList(QDir::Files | QDir::Hidden);
        return written == QStringList{"long.bin", "long.bin.download"}
            && QFileInfo(documents.filePath("long.bin.download")).size() > 0;
    }, 60000), qPrintable(written.join(' ')));
    QVERIFY(app.waitForWindows().size() == 1);

    QCOMPARE(::kill(pid_t(app.pid()), signalNumber), 0);
    QVERIFY2(app.waitForExit(10000), "the program did not end within 10 s");
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
    QCOMPARE(documents.entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A page that keeps its alert up does not keep the program: closing the main window as the window
// manager does ends it, from inside the engine's call that waits on the box.
void TestStartup::closesWhileAPageBoxIsUp()
{
    SiteServer &site = TestEnvironment::site();
    const QByteArray host = TestEnvironment::homeHost();
    Route home;
    home.host = host;
    home.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    home.body = "<html><head><title>boxes</title></head><body><script>"
                "setTimeout(() => { for (;;) alert('again'); }, 0);</script></body></html>";
    site.addRoute("/", home);
    const auto served = qScopeGuard([&] { site.removeRoute("/", host); });

    AppProcess app;
    QVERIFY(app.start());
    const QString boxTitle = QStringLiteral("%1 says").arg(QString::fromLatin1(host));
    QList<X11Windows::Window> windows;
    QVERIFY2(Wait::until([&] {
        windows = app.windows();
        return windows.size() == 2 && windows[0].title != windows[1].title
            && (windows[0].title == boxTitle || windows[1].title == boxTitle);
    }, 60000), qPrintable(QStringLiteral("%1 windows").arg(windows.size())));
    // The main window alone is asked, again while it runs (Qt may make its native window anew).
    QVERIFY(Wait::until([&] {
        for (const X11Windows::Window &window : app.windows())
            if (window.title != boxTitle)
                X11Windows::requestClose(window.id);
        return app.waitForExit(500);
    }, 30000));
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
}

// The window waits a moment for the home page, not for a site that takes its time to answer: it
// comes while the page's document is still on its way.
void TestStartup::windowDoesNotWaitForASlowSite()
{
    SiteServer &site = TestEnvironment::site();
    const QByteArray host = TestEnvironment::homeHost();
    Route slow;
    slow.host = host;
    slow.delayMs = 120000; // longer than any wait here
    slow.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    slow.body = "<html><head><title>slow</title><link rel='stylesheet' href='/style.css'></head></html>";
    site.addRoute("/", slow);
    const auto served = qScopeGuard([&] { site.removeRoute("/", host); });
    site.clearRequests();

    AppProcess app;
    QVERIFY(app.start());
    QVERIFY(TestEnvironment::waitForRequest("/", host, 60000));
    // Well before the stall guard would stop the load (after 30 s) and the failure bring the window.
    const QList<X11Windows::Window> windows = app.waitForWindows(15000);
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first().title.startsWith("Tolvaren | "));
    // Still waiting: the page asked for nothing else, and for itself once.
    QCOMPARE(site.requestCount("/", host), 1);
    QCOMPARE(site.requestCount("/style.css", host), 0);
    QVERIFY(app.closeAndWait());
    QCOMPARE(app.process().exitCode(), 0);
}

void TestStartup::engineSwitchesOnTheCommandLine_data()
{
    // The host rules as one argument (no shell quotes): the home page loads only if rules that
    // send its host to the local site reach the engine.
    const QByteArray rules = TestEnvironment::hostRules(TestEnvironment::site().port());
    const QString argument = QString::fromLatin1(rules).remove('"');
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("flags"); // QTWEBENGINE_CHROMIUM_FLAGS
    QTest::newRow("after --webEngineArgs") << QStringList{"--webEngineArgs", argument} << QByteArray();
    QTest::newRow("after Qt's options") << QStringList{"-platform", "xcb", "--webEngineArgs", argument}
                                        << QByteArray();
    QTest::newRow("the variable's value wins")
        << QStringList{"--webEngineArgs", "--host-resolver-rules=MAP * ~NOTFOUND"} << rules;
}

void TestStartup::engineSwitchesOnTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, flags);
    TestEnvironment::site().clearRequests();
    AppProcess app;
    app.environment().insert("QTWEBENGINE_CHROMIUM_FLAGS", QString::fromLatin1(flags));
    QVERIFY(app.start(arguments));
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost(), 60000));
    QVERIFY(app.closeAndWait());
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
}

void TestStartup::quietUnlessAsked_data()
{
    QTest::addColumn<QString>("rules"); // QT_LOGGING_RULES, unset when empty
    QTest::addColumn<bool>("reported");
    QTest::newRow("by default") << QString() << false;
    // Every level: Qt WebEngine 6.4 reports at info, 6.8 and later at debug.
    QTest::newRow("asked for") << "qt.webenginecontext=true" << true;
}

// The engine's report of its set-up (graphics, every switch) reaches the terminal only when asked.
void TestStartup::quietUnlessAsked()
{
    QFETCH(QString, rules);
    QFETCH(bool, reported);
    TestEnvironment::site().clearRequests();
    AppProcess app;
    app.environment().remove("QT_LOGGING_RULES");
    if (!rules.isEmpty())
        app.environment().insert("QT_LOGGING_RULES", rules);
    app.process().setProcessChannelMode(QProcess::SeparateChannels);
    // Where a user starts it: the wallpaper is there (a missing one is worth a line).
    QVERIFY(QFile::copy(TOLVAREN_SITE_DIR "/../../resources/wallpaper.bmp", app.home() + "/wallpaper.bmp"));
    QVERIFY(app.start());
    // The engine reports before the browser asks for its first page.
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost(), 60000));
    QVERIFY(app.closeAndWait());
    QCOMPARE(app.process().exitCode(), 0);
    const QString err = QString::fromLocal8Bit(app.process().readAllStandardError());
    QCOMPARE(err.contains("qt.webenginecontext:"), reported);
    QCOMPARE(err.contains("Init Parameters:"), reported);
    if (reported)
        return;
    // What is left: the program's own notice of a sandbox that cannot run here, and nothing else.
    QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    // Qt's own complaint about a session without a runtime folder (root on a bare test machine).
    lines.removeIf([](const QString &line) { return line.startsWith("QStandardPaths: XDG_RUNTIME_DIR"); });
    if (EngineSwitches::sandboxAvailable()) {
        QVERIFY2(lines.isEmpty(), qPrintable(err));
    } else {
        QVERIFY2(lines.size() == 1, qPrintable(err));
        QVERIFY2(QRegularExpression("^Tolvaren: [^:]+: the engine's sandbox is off$").match(lines.first()).hasMatch(),
                 qPrintable(err));
    }
}

void TestStartup::acceptLanguage_data()
{
    QTest::addColumn<QString>("lang");     // LANG
    QTest::addColumn<QString>("language"); // LANGUAGE, unset when empty
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("Persian locale") << "fa_IR.UTF-8" << "" << QByteArray("fa-IR,fa;q=0.9,en;q=0.8");
    QTest::newRow("Persian by LANGUAGE") << "C.UTF-8" << "fa" << QByteArray("fa-IR,fa;q=0.9,en;q=0.8");
    // A locale that names no language: English.
    QTest::newRow("C") << "C.UTF-8" << "" << QByteArray("en-US,en;q=0.9");
}

// The site hears the user's languages from the locale the program was started in.
void TestStartup::acceptLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QByteArray, header);
    TestEnvironment::site().clearRequests();
    AppProcess app;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        app.environment().remove(QString::fromLatin1(name));
    app.environment().insert("LANG", lang);
    if (!language.isEmpty())
        app.environment().insert("LANGUAGE", language);
    QVERIFY(app.start());
    QVERIFY(TestEnvironment::waitForRequest("/", TestEnvironment::homeHost(), 60000));
    QVERIFY(app.closeAndWait());
    QStringList heard;
    for (const RecordedRequest &request : TestEnvironment::site().requests())
        if (request.path == "/" && request.host == TestEnvironment::homeHost())
            heard << QString::fromLatin1(request.header("Accept-Language"));
    QCOMPARE(heard, QStringList{QString::fromLatin1(header)});
}

TOLVAREN_PROCESS_TEST_MAIN(TestStartup)

#include "tst_startup.moc"
