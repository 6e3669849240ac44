#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C in the terminal) brought to the UI thread as
// one Qt signal, so the program can close as it does when its window is closed. The handler only
// writes to a pipe, which a socket notifier reads on this thread. One object in the browser
// process; the engine's sub-processes never make one. UI thread.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override; // the default handlers back

    // Sets the handlers; again once the engine has started, as its start sets every handler back to
    // the default. False when they could not be set (the signals then end the program as before).
    bool install();

signals:
    // Once per signal arrived (several close together may come as one).
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
