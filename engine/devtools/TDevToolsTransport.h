#pragma once
// Inside the engine layer only: the engine's DevTools protocol, carried through one DevTools front
// end (no debugging port) by the bridge script the transport installs in it, again whenever the
// front end loads again. Commands go in; each answer comes back once as its command's finished()
// (ok false on an error, a timeout, the front end loading again or the transport closing); events
// come out as event(). The program's sessions live and die with the front end's document: lost()
// says the document went, ready() that a new one carries the bridge. UI thread only.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TDevToolsFrontEnd;

// One command's answer, as QNetworkReply is a request's: finished() comes once, later, then the
// object goes.
class TDevToolsCommand : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void finished(bool ok, const QJsonObject &result);
};

class TDevToolsTransport : public QObject
{
    Q_OBJECT
public:
    TDevToolsTransport(TDevToolsFrontEnd *frontEnd, QObject *parent);
    // Whatever still waits for an answer fails.
    ~TDevToolsTransport() override;

    TDevToolsFrontEnd *frontEnd() const { return m_frontEnd; }
    bool isReady() const { return m_ready; }
    // How long a command may take.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }

    // sessionId empty: the browser's own. attachTo: the target a Target.attachToTarget names, so the
    // bridge knows the session it gives as the program's.
    TDevToolsCommand *send(const QString &method, const QJsonObject &params = {}, const QString &sessionId = {},
                           const QString &attachTo = {});
    // send() for a command whose answer nobody reads.
    void post(const QString &method, const QJsonObject &params = {}, const QString &sessionId = {});
    // Sessions of a document that went: the engine keeps them across the front end's reload, so
    // they are closed once the bridge is back.
    void detachWhenReady(const QStringList &sessions);
    // Runs script in the front end's main world, beside the bridge.
    void runScript(const QString &script);

signals:
    void ready();
    // The front end's document went, and with it every session of the program's.
    void lost();
    void event(const QString &method, const QString &sessionId, const QJsonObject &params);

private:
    void frontEndLoadStarted();
    void installBridge(int attemptsLeft);
    void bridgeAnswered(const QString &result, int attemptsLeft);
    void receive(const QByteArray &json);
    void finish(qint64 id, bool ok, const QJsonObject &result);
    void failPending();

    TDevToolsFrontEnd *m_frontEnd;
    int m_timeoutMs = 15000; // hundreds of frames on a busy machine take seconds to describe
    bool m_ready = false;
    int m_document = 0;                 // the front end's loads, so a late answer finds its own
    qint64 m_nextId = 1000000000;       // the bridge keeps answers to ids from here for the program
    QHash<qint64, QPointer<TDevToolsCommand>> m_pending;
    QStringList m_staleSessions;
};
