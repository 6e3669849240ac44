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
#include <memory>
#include <optional>

#include "engine/network/ProxySwitches.h"
#include "engine/base/TRestartState.h"

class QTemporaryDir;
class QWebEngineProfile;

class TEngine : public QObject
{
    Q_OBJECT
public:
    TEngine(int argc, char **argv);
    ~TEngine() override;

    bool isSubProcess() const { return !m_processType.isEmpty(); }

    // Sub-process only: the engine's whole work for this process; returns its exit code.
    int runSubProcess();

    // Browser process, before QApplication exists: where the engine finds its helper (this
    // executable) and its switches.
    void prepareBrowserProcess();

    // Browser process, before startMainProcess: whether pages expose their content to assistive
    // technologies, the same on every engine: when one is active as the program starts (one started
    // later gets it from the next start), never otherwise, as the engine's tree costs memory and
    // time on every page. The user's own QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY decides instead:
    // "1" on, anything else off.
    void setPageAccessibility(bool assistiveTechnologyActive);

    // Browser process, once QApplication exists: checks the engine's files and version and starts
    // the engine. True when browsers can be created; otherwise startError() says why.
    bool startMainProcess();
    QString startError() const { return m_startError; }

    // What the program this one was restarted from carried over (nothing otherwise).
    TCarriedOver carriedOver() const { return m_carried; }
    // The proxy the engine started with (once startMainProcess has run).
    ProxySwitches::TStartProxy startProxy() const { return m_startProxy; }
    // Starts this program anew with the arguments it was started with (Qt's own options
    // included), its engine with state's proxy switches in place of those in force, and state's
    // carried-over part. done(true) once the new program has its engine running, when the caller
    // ends this one; done(false, why) when it could not start or ended before. Later on the UI
    // thread, never inside the call.
    void restart(const TRestartState &state, std::function<void(bool ok, const QString &error)> done);
    // True once the engine can create browsers.
    bool isStarted() const { return m_contextInitialized; }

    // For the engine layer only: the profile every browser of the program uses.
    QWebEngineProfile *profile() const { return m_profile; }

private:
    friend class TEngineProbe;

    int m_argc;
    char **m_argv;
    QStringList m_arguments; // as started, before the application object took Qt's options out
    TCarriedOver m_carried;
    ProxySwitches::TStartProxy m_startProxy;
    QString m_carriedFile;   // deleted once the engine runs
    QString m_restartProgram; // in place of this program, when set
    QStringList m_restartArguments;
    qint64 m_restartedPid = 0;
    QByteArray m_processType;
    QStringList m_switches;
    QString m_startError;
    QWebEngineProfile *m_profile = nullptr;
    std::unique_ptr<QTemporaryDir> m_profileFolder; // what the engine writes for it; outlives it
    bool m_contextInitialized = false;
    bool m_accessibilitySetHere = false;
    std::optional<QByteArray> m_accessibilityAsGiven; // the user's own setting
};
