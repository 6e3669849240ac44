#pragma once
// Inside the engine layer only: the program's sessions with the inspected page, on one front end
// document's transport: the page's own (attached anew, a few times, until its steps all answer)
// and one for each of its frames in other processes, with the frames every session's Page events
// tell. up() once the page's session has its network events on and its frames in; from then on
// the queries (TDevToolsQueries) may use it. Made when the bridge is in, deleted when the front end's
// document goes: whatever it still awaited is then for nothing, and its sessions are closed once
// the next bridge is in. UI thread.

#include "engine/devtools/TFrameModel.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TDevToolsTransport;

class TDevToolsPageSession : public QObject
{
    Q_OBJECT
public:
    TDevToolsPageSession(TDevToolsTransport *transport, QObject *parent);
    ~TDevToolsPageSession() override;

    TDevToolsTransport *transport() const { return m_transport; }
    bool isUp() const { return m_up; }
    // The inspected page's target id, also its main frame's id; its session.
    const QString &pageTarget() const { return m_pageTarget; }
    const QString &pageSession() const { return m_pageSession; }
    // The sessions of the page's frames in other processes.
    QStringList frameSessions() const { return m_frameSessions.values(); }
    const TFrameModel &frameModel() const { return m_frames; }

    // Network domain settings: no payloads are kept (the program reads none, and the page would
    // keep them).
    static QJsonObject networkParams();

    // A new session with the page, whatever the attaching under way (the page's renderer was
    // replaced under it).
    void attachAgain();

signals:
    void up();
    // The page's session as it starts, before up(): its network events are on from then.
    void pageAttached(const QString &target, const QString &session);
    void pageDetached(const QString &session);

private:
    void attach(int attemptsLeft);
    void retry(int attemptsLeft);
    void attached(const QString &target, const QString &session, int attemptsLeft);
    void dropPage();
    void event(const QString &method, const QString &sessionId, const QJsonObject &params);
    void frameTargetAttached(const QString &parentSession, const QJsonObject &params);
    // Page events on, and the frames the session has now; step follows either way.
    void followFrames(const QString &session, std::function<void()> step);
    void frameEvent(const QString &method, const QJsonObject &params);

    TDevToolsTransport *m_transport;
    bool m_up = false;
    int m_attempt = 0;                         // attachments started, so a step finds its own
    QString m_pageTarget;
    QString m_pageSession;
    QHash<QString, QString> m_frameSessions;   // frame target id -> session, frames of other processes
    TFrameModel m_frames;                      // every frame of the page, from its targets' Page events
};
