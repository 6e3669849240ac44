#pragma once
// The engine application object: one per process, created before anything else and destroyed last.
// It settles the process's role from the engine's "--type=" switch, runs an engine sub-process to
// its end, and in the browser process checks and starts the engine (an off-the-record profile, so
// nothing of the browsing reaches the disk). UI thread only.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "engine/process/TRestart.h"

class QWebEngineProfile;

class TEngine : public QObject
{
    Q_OBJECT
public:
    TEngine(int argc, char **argv);
    ~TEngine() override;

    bool IsSubProcess() const { return !m_processType.isEmpty(); }

    // Sub-process only: the engine's whole work for this process; returns its exit code.
    int RunSubProcess();

    // Browser process, before QApplication exists: where the engine finds its helper (this
    // executable) and its switches.
    void PrepareBrowserProcess();

    // Browser process, before StartMainProcess: whether pages expose their content to assistive
    // technologies, the same on every engine: when one is active as the program starts (one started
    // later gets it from the next start), never otherwise, as the engine's tree costs memory and
    // time on every page. The user's own QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY decides instead:
    // "1" on, anything else off.
    void SetPageAccessibility(bool assistiveTechnologyActive);

    // Browser process, once QApplication exists: checks the engine's files and version and starts
    // the engine. True when browsers can be created; otherwise StartError() says why.
    bool StartMainProcess();
    QString StartError() const { return m_startError; }

    // What the program this one was restarted from carried over (nothing otherwise).
    TCarriedOver CarriedOver() const { return m_carried; }
    // Starts this program anew with the arguments it was started with (Qt's own options
    // included), its engine with state's proxy switches in place of those in force, and state's
    // carried-over part. done(true) once the new program has its engine running, when the caller
    // ends this one; done(false, why) when it could not start or ended before. Later on the UI
    // thread, never inside the call.
    void Restart(const TRestartState &state, std::function<void(bool ok, const QString &error)> done);
    // Tests: the program to start instead of this one, and its arguments in place of this one's.
    void setRestartCommand(const QString &program, const QStringList &arguments);
    // Tests: the process the last Restart started, 0 before.
    qint64 RestartedPid() const { return m_restartedPid; }

    // True once the engine can create browsers.
    bool GlobalContextInitialized() const { return m_contextInitialized; }

    // For the engine layer only: the profile every browser of the program uses.
    QWebEngineProfile *Profile() const { return m_profile; }

private:
    int m_argc;
    char **m_argv;
    QStringList m_arguments; // as started, before the application object took Qt's options out
    TCarriedOver m_carried;
    QString m_carriedFile;   // deleted once the engine runs
    QString m_restartProgram;
    QStringList m_restartArguments;
    qint64 m_restartedPid = 0;
    QByteArray m_processType;
    QStringList m_switches;
    QString m_startError;
    QWebEngineProfile *m_profile = nullptr;
    bool m_contextInitialized = false;
    bool m_accessibilitySetHere = false;
    std::optional<QByteArray> m_accessibilityAsGiven; // the user's own setting
};

// The one engine application object of the process.
extern TEngine *EngineApp;
