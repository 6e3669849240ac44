#pragma once
// Inside the engine layer only: the engine's DevTools protocol, carried through the main browser's
// DevTools front end (no debugging port). The program's commands run in sessions of their own
// (attached to the inspected page and to its frames in other processes), never in the front end's,
// so the developer tools the user sees are not disturbed. JSON stays in here: callers get plain
// values. Every command has a timeout; a command that fails or times out fails its operation.
// The bridge is installed again whenever the front end loads again. UI thread only.

#include "engine/browser/TWebBrowser.h"
#include "engine/devtools/TFrameModel.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QStringList>
#include <functional>

class QImage;
class TDevToolsFrontEnd;

class TDevToolsChannel : public QObject
{
    Q_OBJECT
public:
    struct Frame {
        QString id;   // the engine's frame token, 32 hex digits
        QString name; // empty for an unnamed frame
    };

    explicit TDevToolsChannel(TDevToolsFrontEnd *frontEnd);
    // Whatever still waits for an answer fails.
    ~TDevToolsChannel() override;

    bool isUp() const { return m_up; }
    // How long a command (and an operation waiting for the channel to come up) may take.
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // Every frame of the inspected page from the frame trees of its targets: main frame first, each
    // frame followed by the frames inside it (those of other processes after those of its own).
    void frames(std::function<void(bool ok, const QList<Frame> &frames)> done);
    // What the inspected page's compositor shows now, as the view shows it (its device pixels);
    // ok false on a channel failure or a timeout.
    void screenshot(std::function<void(bool ok, const QImage &image)> done);
    // Shows the element at point (the inspected view's coordinates, at the page's zoom factor) in
    // the front end's Elements panel.
    void inspectAt(const QPoint &point, double zoomFactor);
    // Attaches to the pop-up (a page with no front end of its own) showing url; its main frame's
    // responses follow under the key, which is not 0. An ambiguous url attaches to nothing.
    void attachPopup(int key, const QUrl &url);
    // A new session with the inspected page (nothing before the bridge is in: the first attach is
    // still to come).
    void attachAgain();
    // True while the responses of the inspected page (key 0) or of the pop-up come through here.
    bool watches(int key) const;
    // A full garbage collection in the inspected page's renderer (its pop-ups' too, when they share
    // it); nothing when the channel is not up.
    void collectGarbage();


signals:
    void up();
    // A response for a request of the main frame of the inspected page (key 0) or of a pop-up.
    void responseReceived(int key, const TResourceResponse &response);

private:
    using Reply = std::function<void(bool ok, const QJsonObject &result)>;

    static QJsonObject networkParams();

    void frontEndLoadStarted();
    void installBridge(int attemptsLeft);
    void bridgeAnswered(const QString &result, int attemptsLeft);
    void attachToPage(int attemptsLeft);
    void detachSession(const QString &session); // nothing for an empty one
    // The inspected page's session closed and forgotten.
    void dropPageSession();
    void goUp();
    void whenUp(std::function<void(bool ok)> ready);
    void send(const QString &method, const QJsonObject &params, const QString &sessionId, Reply reply,
              const QString &attachTo = {});
    void fail(qint64 id);
    void receive(const QByteArray &json);
    void handleEvent(const QString &method, const QString &sessionId, const QJsonObject &params);
    void frameTargetAttached(const QString &parentSession, const QJsonObject &params);
    // Page events on, and the frames the session has now; step follows either way.
    void followFrames(const QString &session, std::function<void()> step);
    void frameEvent(const QString &method, const QJsonObject &params);
    void watch(int key, const QString &target, const QString &session);
    void networkEvent(const QString &method, const QString &sessionId, const QJsonObject &params);

    // A page whose main frame's responses are reported: the inspected one (key 0) or a pop-up.
    struct Watched {
        int key = 0;
        QString frame; // its main frame's id, also its target id
    };

    TDevToolsFrontEnd *m_frontEnd;
    int m_timeoutMs = 15000; // hundreds of frames on a busy machine take seconds to describe
    bool m_up = false;
    bool m_closed = false;
    bool m_bridgeInstalled = false;
    int m_generation = 0;               // bumped whenever the front end loads again
    qint64 m_nextId = 1000000000;       // the bridge keeps answers to ids from here for the program
    QHash<qint64, Reply> m_pending;
    QList<std::function<void(bool)>> m_waiting;
    QString m_pageTarget;               // the inspected page's target id, also its main frame's id
    QString m_pageSession;
    QStringList m_staleSessions;               // of the front end's previous document
    QHash<QString, QString> m_frameSessions;   // frame target id -> session, frames of other processes
    QHash<QString, Watched> m_watched;         // session -> the page it reports
    QSet<int> m_attaching;                     // pop-ups being attached
    QHash<QString, int> m_postDataElements;    // session + request id -> post data elements
    QSet<QString> m_responded;                 // session + request id reported (documents come twice)
    TFrameModel m_frames;                      // every frame of the page, from its targets' Page events
};
