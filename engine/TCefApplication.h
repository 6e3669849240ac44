#pragma once
// The engine application object: one per process, created before anything else and destroyed last.
// It settles the process's role from the engine's "--type=" switch, runs an engine sub-process to
// its end, and in the browser process checks and starts the engine (an off-the-record profile, so
// nothing of the browsing reaches the disk). UI thread only.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QWebEngineProfile;

class TCefApplication : public QObject
{
    Q_OBJECT
public:
    TCefApplication(int argc, char **argv);
    ~TCefApplication() override;

    bool IsSubProcess() const { return !m_processType.isEmpty(); }

    // Sub-process only: the engine's whole work for this process; returns its exit code.
    int RunSubProcess();

    // Browser process, before QApplication exists: where the engine finds its helper (this
    // executable) and its switches.
    void PrepareBrowserProcess();

    // Browser process, before StartMainProcess: pages expose their content to assistive
    // technologies. Off unless asked for: it costs the engine memory and time on every page.
    void EnableAccessibility();
    bool AccessibilityEnabled() const;

    // Browser process, once QApplication exists: checks the engine's files and version and starts
    // the engine. True when browsers can be created; otherwise StartError() says why.
    bool StartMainProcess();
    QString StartError() const { return m_startError; }

    // Browser process: the Chromium switches the engine was started with, the user's and the
    // program's.
    QStringList EngineSwitchesInForce() const;
    // Starts this program anew, its engine with proxySwitches in place of the proxy switches in
    // force; the caller then ends this one. False when it could not be started.
    bool RestartWithProxySwitches(const QStringList &proxySwitches) const;

    // True once the engine can create browsers.
    bool GlobalContextInitialized() const { return m_contextInitialized; }
    // Tests simulate an engine that is slow to come up.
    void setGlobalContextInitialized(bool initialized) { m_contextInitialized = initialized; }

    // Whether the UI thread is inside a modal menu loop; the engine on Windows uses it to keep
    // its own windows responsive. Kept here on platforms that have no such loop.
    void setOsmodalLoop(bool inLoop) { m_osmodalLoop = inLoop; }
    bool OsmodalLoop() const { return m_osmodalLoop; }

    // For the engine layer only: the profile every browser of the program uses.
    QWebEngineProfile *Profile() const { return m_profile; }

private:
    int m_argc;
    char **m_argv;
    QByteArray m_processType;
    QStringList m_switches;
    QString m_startError;
    QWebEngineProfile *m_profile = nullptr;
    bool m_contextInitialized = false;
    bool m_osmodalLoop = false;
    bool m_accessibilitySetHere = false;
};

// The one engine application object of the process.
extern TCefApplication *EngineApp;
