// The program as built reads what it needs from the build folder, never from the source tree it
// was built from: the real program, with the source tree's fonts hidden, hands the engine the
// fonts beside it.
#include "AppProcess.h"
#include "ScratchMount.h"
#include "TestEnvironment.h"
#include "Wait.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

class TestBuildFolder : public QObject
{
    Q_OBJECT
private slots:
    void enginesFontsAreBesideTheProgram();
};

void TestBuildFolder::enginesFontsAreBesideTheProgram()
{
    const ScratchMount hidden = ScratchMount::readOnly(QStringLiteral(TOLVAREN_SOURCE_DIR "/resources/fonts"));
    SCRATCH_MOUNT_OR_SKIP(hidden);
    const QString beside = QFileInfo(QStringLiteral(TOLVAREN_EXE)).absolutePath() + QStringLiteral("/fonts");
    QVERIFY(QFileInfo(beside + QStringLiteral("/engine-fonts.conf")).isFile());

    AppProcess app;
    app.environment().remove(QStringLiteral("FONTCONFIG_FILE")); // the program's own choice
    QVERIFY(app.start());
    QVERIFY(!app.waitForWindows().isEmpty());
    // The engine's processes get what the program chose before starting them.
    QVERIFY(Wait::until([&] { return !AppProcess::renderersOf(app.pid()).isEmpty(); }, 30000));
    for (qint64 renderer : AppProcess::renderersOf(app.pid()))
        QCOMPARE(AppProcess::environment(renderer).value(QStringLiteral("FONTCONFIG_FILE")),
                 beside + QStringLiteral("/engine-fonts.conf"));
    QVERIFY(app.closeAndWait());
    QCOMPARE(app.process().exitCode(), 0);
}

TOLVAREN_TEST_MAIN(TestBuildFolder)
#include "tst_buildfolder.moc"
