/*
 * Attaches to the inspected page in a chain of commands: target info, a session on that target,
 * then network events, auto-attach and the frame tree side by side. Each answer is checked against
 * the attempt number it was sent under, so answers to an abandoned attempt change nothing. Events
 * from the transport run alongside: they add and remove the sessions of frames in other processes
 * and keep the frame model current for the page and those frames alike.
 */
#include "engine/devtools/TDevToolsPageSession.h"

#include "engine/devtools/TDevToolsMessages.h"
#include "engine/devtools/TDevToolsTransport.h"

#include <QTimer>

#include <memory>

namespace {

constexpr int kAttachAttempts = 3;
constexpr int kAttachRetryMs = 1000;

// Frames of other processes (and what they hold) get sessions of their own, on this transport.
QJsonObject autoAttachParams()
{
    // With waitForDebuggerOnStart false a new frame runs at once and needs no command to resume
    // it; flatten makes messages carry a session id instead of being wrapped in another message.
    return {{"autoAttach", true}, {"waitForDebuggerOnStart", false}, {"flatten", true}};
}

} // namespace

QJsonObject TDevToolsPageSession::networkParams()
{
    return {{"maxTotalBufferSize", 0}, {"maxResourceBufferSize", 0}};
}

TDevToolsPageSession::TDevToolsPageSession(TDevToolsTransport *transport, QObject *parent)
    : QObject(parent), m_transport(transport)
{
    // Connected before the first command goes out, so no event that follows from it is missed.
    connect(transport, &TDevToolsTransport::event, this, &TDevToolsPageSession::event);
    attach(kAttachAttempts);
}

TDevToolsPageSession::~TDevToolsPageSession()
{
    QStringList sessions = m_frameSessions.values();
    if (!m_pageSession.isEmpty())
        sessions.prepend(m_pageSession);
    // Answers still awaited are dropped with this object, as their connections have it as context;
    // closing the sessions is left to the transport, which gets the page's session first.
    m_transport->detachWhenReady(sessions);
}

void TDevToolsPageSession::attachAgain()
{
    dropPage();
    m_up = false;
    // Raises m_attempt, which turns every answer and retry timer still pending from before into a
    // no-op.
    attach(kAttachAttempts);
}

void TDevToolsPageSession::attach(int attemptsLeft)
{
    // A step that fails or times out starts over, a few times, with whatever session it opened closed.
    const int attempt = ++m_attempt;
    connect(m_transport->send(QStringLiteral("Target.getTargetInfo")), &TDevToolsCommand::finished, this,
            [this, attempt, attemptsLeft](bool ok, const QJsonObject &result) {
                if (attempt != m_attempt)
                    return;
                if (!ok)
                    return retry(attemptsLeft);
                const QString target =
                    result.value(QLatin1String("targetInfo")).toObject().value(QLatin1String("targetId")).toString();
                TDevToolsCommand *command = m_transport->send(QStringLiteral("Target.attachToTarget"),
                                                              {{"targetId", target}, {"flatten", true}}, {}, target);
                connect(command, &TDevToolsCommand::finished, this,
                        [this, attempt, attemptsLeft, target](bool ok, const QJsonObject &result) {
                            const QString session = result.value(QLatin1String("sessionId")).toString();
                            if (attempt != m_attempt) {
                                // The session was opened for an attempt that no longer counts and
                                // is stored nowhere, so it has to be closed here or it would stay
                                // open.
                                if (ok) // attached meanwhile for nothing
                                    m_transport->post(QStringLiteral("Target.detachFromTarget"), {{"sessionId", session}});
                                return;
                            }
                            if (!ok)
                                return retry(attemptsLeft);
                            attached(target, session, attemptsLeft);
                        });
            });
}

void TDevToolsPageSession::attached(const QString &target, const QString &session, int attemptsLeft)
{
    m_pageTarget = target;
    m_pageSession = session;
    // Sent before Network.enable goes out, so a listener knows the session before its first
    // network event.
    emit pageAttached(target, session);
    const int attempt = m_attempt;
    // One for each of the three steps below: network events, auto-attach and frames. Three good
    // answers count 3, 2, 1, 0, and the one that reaches 0 emits up().
    auto remaining = std::make_shared<int>(3);
    auto step = [this, remaining, attempt, attemptsLeft](bool ok) {
        if (attempt != m_attempt)
            return;
        // m_attempt stays the same until the retry timer fires, so the check above does not stop a
        // second failure; the zero does. A good answer arriving after it counts to -1 and cannot
        // emit up().
        if (!ok && *remaining > 0) {
            *remaining = 0;
            retry(attemptsLeft);
        } else if (ok && --*remaining == 0) {
            m_up = true;
            emit up();
        }
    };
    connect(m_transport->send(QStringLiteral("Network.enable"), networkParams(), session), &TDevToolsCommand::finished,
            this, [step](bool ok) { step(ok); });
    connect(m_transport->send(QStringLiteral("Target.setAutoAttach"), autoAttachParams(), session),
            &TDevToolsCommand::finished, this, [step](bool ok) { step(ok); });
    // Passes true even when the frame tree could not be had, so a missing tree neither causes a
    // retry nor holds back up().
    followFrames(session, [step] { step(true); });
}

void TDevToolsPageSession::retry(int attemptsLeft)
{
    // With three attempts the calls carry 3, 2 and 1; a failure at 1 ends the series, and nothing
    // more is tried until attachAgain().
    if (attemptsLeft <= 1)
        return;
    dropPage();
    const int attempt = m_attempt;
    QTimer::singleShot(kAttachRetryMs, this, [this, attempt, attemptsLeft] {
        // An attachAgain() during the wait has already started a newer attempt, which this one
        // must not replace.
        if (attempt == m_attempt)
            attach(attemptsLeft - 1);
    });
}

void TDevToolsPageSession::dropPage()
{
    if (m_pageSession.isEmpty())
        return;
    m_transport->post(QStringLiteral("Target.detachFromTarget"), {{"sessionId", m_pageSession}});
    // The member is emptied before listeners run, so they find no page session and a second
    // dropPage() does nothing.
    emit pageDetached(std::exchange(m_pageSession, {}));
}

void TDevToolsPageSession::event(const QString &method, const QString &sessionId, const QJsonObject &params)
{
    if (method == QLatin1String("Target.attachedToTarget")) {
        frameTargetAttached(sessionId, params);
    } else if (method == QLatin1String("Target.detachedFromTarget")) {
        const QString session = params.value(QLatin1String("sessionId")).toString();
        // The hash is keyed by target while the event names the session, so the values are
        // searched. The erase invalidates the iterator, hence the break right after it.
        for (auto it = m_frameSessions.begin(); it != m_frameSessions.end(); ++it) {
            if (it.value() == session) {
                m_frameSessions.erase(it);
                break;
            }
        }
    } else if (method.startsWith(QLatin1String("Page.frame"))
               && (sessionId == m_pageSession || m_frameSessions.key(sessionId) != QString())) {
        frameEvent(method, params);
    }
}

void TDevToolsPageSession::frameTargetAttached(const QString &parentSession, const QJsonObject &params)
{
    const DevToolsMessages::FrameTarget frame = DevToolsMessages::frameTarget(params);
    // An event without a session id came on the browser's own session and not from the page or one
    // of its frames.
    if (parentSession.isEmpty() || !frame.isFrame)
        return;
    m_frameSessions.insert(frame.target, frame.session);
    followFrames(frame.session, [] {});
    // Frames of other processes nested in this one attach to its session.
    m_transport->post(QStringLiteral("Target.setAutoAttach"), autoAttachParams(), frame.session);
}

void TDevToolsPageSession::followFrames(const QString &session, std::function<void()> step)
{
    // Events go on before the tree is asked for; the other way round, a frame attached between the
    // two would be in neither.
    m_transport->post(QStringLiteral("Page.enable"), {}, session);
    // The frames the session already has; a tree nested too deep for the engine to hand out comes
    // as nothing, and the events fill in what comes after.
    connect(m_transport->send(QStringLiteral("Page.getFrameTree"), {}, session), &TDevToolsCommand::finished, this,
            [this, step](bool ok, const QJsonObject &result) {
                if (ok)
                    m_frames.seed(result.value(QLatin1String("frameTree")).toObject());
                step();
            });
}

void TDevToolsPageSession::frameEvent(const QString &method, const QJsonObject &params)
{
    const QString id = params.value(QLatin1String("frameId")).toString();
    if (method == QLatin1String("Page.frameAttached"))
        m_frames.attached(id, params.value(QLatin1String("parentFrameId")).toString());
    else if (method == QLatin1String("Page.frameNavigated"))
        m_frames.navigated(params.value(QLatin1String("frame")).toObject());
    else if (method == QLatin1String("Page.frameDetached"))
        m_frames.detached(id, params.value(QLatin1String("reason")).toString() == QLatin1String("swap"));
}
