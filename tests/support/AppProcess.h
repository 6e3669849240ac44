#pragma once
// The real Tolvaren executable run as a user runs it, in a home and working folder of its own, with
// the agency's hosts pointed at this test's site. Linux only: it reads /proc.

#include <QHash>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "X11Windows.h"

class AppProcess
{
public:
    // program: the executable to run, Tolvaren by default.
    explicit AppProcess(const QString &program = QStringLiteral(TOLVAREN_EXE));
    ~AppProcess(); // kills whatever is left

    QProcessEnvironment &environment() { return m_env; }
    QString home() const { return m_home.path(); }
    bool start(const QStringList &arguments = {});
    // The process's id, kept after it has ended.
    qint64 pid() const { return m_pid; }
    QProcess &process() { return m_process; }

    // Every process started from it, directly or not.
    QList<qint64> descendants() const { return descendantsOf(m_pid); }
    QList<X11Windows::Window> windows() const { return X11Windows::ofProcess(pid()); }
    // Waits until it shows at least one window; its windows then.
    QList<X11Windows::Window> waitForWindows(int timeoutMs = 30000) const;
    bool waitForExit(int timeoutMs = 30000);
    // Closes its windows as a window manager's close button does, until it has exited. Asked again
    // while it runs: Qt re-creates a top-level window once the browser's view appears in it.
    bool closeAndWait(int timeoutMs = 30000);

    // Every process started from pid, directly or not.
    static QList<qint64> descendantsOf(qint64 pid);
    // The engine's renderer processes under the browser process pid (spare ones included).
    static QList<qint64> renderersOf(qint64 pid);
    // The process's proportional share of memory, in KiB (0 once it has ended).
    static qint64 pssKiB(qint64 pid);
    // The same for pid and every process started from it.
    static qint64 treePssKiB(qint64 pid);
    static QString exe(qint64 pid);
    static QStringList commandLine(qint64 pid);
    // The environment pid was started with (what its parent handed it, not later changes).
    static QHash<QString, QString> environment(qint64 pid);
    // True while pid runs (an ended process waiting to be reaped does not count).
    static bool isAlive(qint64 pid);

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QString m_program;
    QProcess m_process;
    qint64 m_pid = 0;
};
