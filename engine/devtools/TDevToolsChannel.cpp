#include "engine/devtools/TDevToolsChannel.h"

#include "engine/devtools/TDevToolsFrontEnd.h"
#include "engine/devtools/TDevToolsMessages.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

QString bridgeScript()
{
    QFile file(QStringLiteral(":/engine/TDevToolsBridge.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A JavaScript string literal for text (JSON's string form is one).
QString scriptString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

constexpr int kStartTimeoutMs = 20000;
constexpr int kInstallAttempts = 400;
constexpr int kInstallIntervalMs = 50;
constexpr int kAttachAttempts = 3;
constexpr int kAttachRetryMs = 1000;

// Frames of other processes (and what they hold) get sessions of their own, on this channel.
QJsonObject autoAttachParams()
{
    return {{"autoAttach", true}, {"waitForDebuggerOnStart", false}, {"flatten", true}};
}

} // namespace

// No payloads are kept: the program reads none, and the page would keep them.
QJsonObject TDevToolsChannel::networkParams()
{
    return {{"maxTotalBufferSize", 0}, {"maxResourceBufferSize", 0}};
}

TDevToolsChannel::TDevToolsChannel(TDevToolsFrontEnd *frontEnd) : QObject(frontEnd), m_frontEnd(frontEnd)
{
    connect(frontEnd, &TDevToolsFrontEnd::bridgeMessage, this, &TDevToolsChannel::receive);
    connect(frontEnd, &QWebEnginePage::loadStarted, this, &TDevToolsChannel::frontEndLoadStarted);
    connect(frontEnd, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            installBridge(kInstallAttempts);
    });
}

TDevToolsChannel::~TDevToolsChannel()
{
    m_closed = true;
    ++m_generation;
    for (const auto &ready : std::exchange(m_waiting, {}))
        ready(false);
    for (const Reply &reply : std::exchange(m_pending, {}))
        reply(false, {});
}

void TDevToolsChannel::frontEndLoadStarted()
{
    // A new document: the bridge, the program's sessions and every answer still awaited are gone.
    ++m_generation;
    m_up = false;
    m_bridgeInstalled = false;
    // The engine keeps the program's sessions across the front end's reload: closed once the
    // bridge is back.
    if (!m_pageSession.isEmpty() && !m_watched.contains(m_pageSession))
        m_staleSessions.append(m_pageSession);
    m_staleSessions += m_watched.keys();
    m_staleSessions += m_frameSessions.values();
    m_pageTarget.clear();
    m_pageSession.clear();
    m_frameSessions.clear();
    m_watched.clear();
    m_attaching.clear();
    m_postDataElements.clear();
    m_responded.clear();
    m_frames.clear();
    const QList<qint64> ids = m_pending.keys();
    for (qint64 id : ids)
        fail(id);
}

void TDevToolsChannel::installBridge(int attemptsLeft)
{
    static const QString script = bridgeScript();
    const QByteArray stale = QJsonDocument(QJsonArray::fromStringList(m_staleSessions)).toJson(QJsonDocument::Compact);
    const QString call = QStringLiteral("%1(%2, %3)")
                             .arg(script, scriptString(m_frontEnd->bridgePrefix()), QString::fromUtf8(stale));
    // A page being deleted answers what it still had to run, after the channel may have gone.
    const QPointer<TDevToolsChannel> self(this);
    m_frontEnd->runJavaScript(call, [self, attemptsLeft, generation = m_generation](const QVariant &result) {
        if (self && generation == self->m_generation)
            self->bridgeAnswered(result.toString(), attemptsLeft);
    });
}

void TDevToolsChannel::bridgeAnswered(const QString &result, int attemptsLeft)
{
    if (result == QLatin1String("installed")) {
        m_bridgeInstalled = true;
        // Sessions of the front end's previous document are closed; their frames go with them.
        for (const QString &session : std::exchange(m_staleSessions, {}))
            detachSession(session);
        attachToPage(kAttachAttempts);
    } else if (attemptsLeft > 1) {
        // The front end sets up its globals while it starts.
        QTimer::singleShot(kInstallIntervalMs, this, [this, attemptsLeft, generation = m_generation] {
            if (generation == m_generation)
                installBridge(attemptsLeft - 1);
        });
    }
}

void TDevToolsChannel::attachToPage(int attemptsLeft)
{
    // A step that fails or times out starts over, a few times, with whatever session it opened closed.
    auto retry = [this, attemptsLeft, generation = m_generation] {
        if (generation != m_generation || attemptsLeft <= 1)
            return;
        dropPageSession();
        QTimer::singleShot(kAttachRetryMs, this, [this, attemptsLeft, generation] {
            if (generation == m_generation)
                attachToPage(attemptsLeft - 1);
        });
    };
    send(QStringLiteral("Target.getTargetInfo"), {}, {}, [this, retry, generation = m_generation](bool ok, const QJsonObject &result) {
        if (generation != m_generation)
            return;
        if (!ok)
            return retry();
        const QJsonObject info = result.value(QLatin1String("targetInfo")).toObject();
        const QString target = info.value(QLatin1String("targetId")).toString();
        send(QStringLiteral("Target.attachToTarget"), {{"targetId", target}, {"flatten", true}}, {},
             [this, target, retry, generation](bool ok, const QJsonObject &result) {
                 if (generation != m_generation) {
                     if (ok) // attached meanwhile for nothing
                         detachSession(result.value(QLatin1String("sessionId")).toString());
                     return;
                 }
                 if (!ok)
                     return retry();
                 m_pageTarget = target;
                 m_pageSession = result.value(QLatin1String("sessionId")).toString();
                 watch(0, target, m_pageSession);
                 auto remaining = std::make_shared<int>(3);
                 auto step = [this, remaining, retry, generation](bool ok, const QJsonObject &) {
                     if (generation != m_generation)
                         return;
                     if (!ok && *remaining > 0) {
                         *remaining = 0;
                         retry();
                     } else if (ok && --*remaining == 0) {
                         goUp();
                     }
                 };
                 send(QStringLiteral("Network.enable"), networkParams(), m_pageSession, step);
                 send(QStringLiteral("Target.setAutoAttach"), autoAttachParams(), m_pageSession, step);
                 followFrames(m_pageSession, [step] { step(true, {}); });
             },
             target);
    });
}

void TDevToolsChannel::detachSession(const QString &session)
{
    if (!session.isEmpty())
        send(QStringLiteral("Target.detachFromTarget"), {{"sessionId", session}}, {}, [](bool, const QJsonObject &) {});
}

void TDevToolsChannel::dropPageSession()
{
    detachSession(m_pageSession);
    m_watched.remove(m_pageSession);
    m_pageSession.clear();
}

void TDevToolsChannel::attachAgain()
{
    if (!m_bridgeInstalled)
        return; // it attaches once the bridge is in, to what the page has then
    ++m_generation; // whatever attaching was under way is for nothing
    dropPageSession();
    m_up = false;
    attachToPage(kAttachAttempts);
}

void TDevToolsChannel::goUp()
{
    m_up = true;
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &ready : waiting)
        ready(true);
    emit up();
}

void TDevToolsChannel::whenUp(std::function<void(bool ok)> ready)
{
    if (m_up) {
        ready(true);
        return;
    }
    // The front end takes a while to start on a busy machine; this wait is not a command's.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(ready));
    m_waiting.append([once](bool ok) {
        if (auto ready = std::exchange(*once, nullptr))
            ready(ok);
    });
    QTimer::singleShot(std::max(m_timeoutMs, kStartTimeoutMs), this, [once] {
        if (auto ready = std::exchange(*once, nullptr))
            ready(false);
    });
}

void TDevToolsChannel::send(const QString &method, const QJsonObject &params, const QString &sessionId, Reply reply,
                            const QString &attachTo)
{
    if (m_closed) { // a failure answered while closing asks for more
        if (reply)
            reply(false, {});
        return;
    }
    const qint64 id = m_nextId++;
    QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
    if (!sessionId.isEmpty())
        message.insert(QLatin1String("sessionId"), sessionId);
    m_pending.insert(id, std::move(reply));
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    m_frontEnd->runJavaScript(QStringLiteral("window.__tolvarenSend && __tolvarenSend(%1, %2)")
                                  .arg(scriptString(text), scriptString(attachTo)));
    QTimer::singleShot(m_timeoutMs, this, [this, id] { fail(id); });
}

void TDevToolsChannel::fail(qint64 id)
{
    if (Reply reply = m_pending.take(id))
        reply(false, {});
}

void TDevToolsChannel::receive(const QByteArray &json)
{
    const DevToolsMessages::Message message = DevToolsMessages::read(json);
    if (message.hasId) {
        if (Reply reply = m_pending.take(message.id))
            reply(message.ok, message.result);
        return;
    }
    handleEvent(message.method, message.sessionId, message.params);
}

void TDevToolsChannel::handleEvent(const QString &method, const QString &sessionId, const QJsonObject &params)
{
    if (method == QLatin1String("Target.attachedToTarget")) {
        frameTargetAttached(sessionId, params);
        return;
    }
    if (method == QLatin1String("Target.detachedFromTarget")) {
        const QString session = params.value(QLatin1String("sessionId")).toString();
        m_watched.remove(session);
        for (auto it = m_frameSessions.begin(); it != m_frameSessions.end(); ++it) {
            if (it.value() == session) {
                m_frameSessions.erase(it);
                break;
            }
        }
        return;
    }
    if (method.startsWith(QLatin1String("Page.frame"))
        && (sessionId == m_pageSession || m_frameSessions.key(sessionId) != QString())) {
        frameEvent(method, params);
        return;
    }
    if (m_watched.contains(sessionId))
        networkEvent(method, sessionId, params);
}

void TDevToolsChannel::networkEvent(const QString &method, const QString &sessionId, const QJsonObject &params)
{
    const Watched watched = m_watched.value(sessionId);
    if (params.value(QLatin1String("frameId")).toString() != watched.frame)
        return;
    const QString requestId = sessionId + QLatin1Char('/') + params.value(QLatin1String("requestId")).toString();
    if (method == QLatin1String("Network.requestWillBeSent")) {
        const int elements = DevToolsMessages::postDataElements(params);
        if (elements >= 0)
            m_postDataElements.insert(requestId, elements);
        else
            m_postDataElements.remove(requestId); // a redirect may turn a POST into a GET
    } else if (method == QLatin1String("Network.responseReceived")) {
        if (m_responded.contains(requestId))
            return;
        if (m_responded.size() > 10000)
            m_responded.clear();
        m_responded.insert(requestId);
        TResourceResponse value = DevToolsMessages::response(params);
        value.postDataElements = m_postDataElements.contains(requestId) ? m_postDataElements.take(requestId) : -1;
        emit responseReceived(watched.key, value);
    }
}

void TDevToolsChannel::frameTargetAttached(const QString &parentSession, const QJsonObject &params)
{
    const DevToolsMessages::FrameTarget frame = DevToolsMessages::frameTarget(params);
    if (parentSession.isEmpty() || !frame.isFrame)
        return;
    m_frameSessions.insert(frame.target, frame.session);
    followFrames(frame.session, [] {});
    // Frames of other processes nested in this one attach to its session.
    send(QStringLiteral("Target.setAutoAttach"), autoAttachParams(), frame.session, [](bool, const QJsonObject &) {});
}

void TDevToolsChannel::followFrames(const QString &session, std::function<void()> step)
{
    send(QStringLiteral("Page.enable"), {}, session, [](bool, const QJsonObject &) {});
    // The frames the session already has; a tree nested too deep for the engine to hand out comes
    // as nothing, and the events fill in what comes after.
    send(QStringLiteral("Page.getFrameTree"), {}, session, [this, step](bool ok, const QJsonObject &result) {
        if (ok)
            m_frames.seed(result.value(QLatin1String("frameTree")).toObject());
        step();
    });
}

void TDevToolsChannel::frameEvent(const QString &method, const QJsonObject &params)
{
    const QString id = params.value(QLatin1String("frameId")).toString();
    if (method == QLatin1String("Page.frameAttached"))
        m_frames.attached(id, params.value(QLatin1String("parentFrameId")).toString());
    else if (method == QLatin1String("Page.frameNavigated"))
        m_frames.navigated(params.value(QLatin1String("frame")).toObject());
    else if (method == QLatin1String("Page.frameDetached"))
        m_frames.detached(id, params.value(QLatin1String("reason")).toString() == QLatin1String("swap"));
}

// The channel's operations: the inspected page's frames, inspecting an element, reaching pop-ups.

void TDevToolsChannel::frames(std::function<void(bool ok, const QList<Frame> &frames)> done)
{
    whenUp([this, done = std::move(done)](bool ok) mutable {
        if (!ok) {
            done(false, {});
            return;
        }
        // The frames come from the Page events, never the documents (a deep page makes those too
        // large). An answer on each session shows that its events up to now are in.
        QStringList sessions{m_pageSession};
        sessions += m_frameSessions.values();
        auto remaining = std::make_shared<int>(int(sessions.size()));
        auto failed = std::make_shared<bool>(false);
        auto finish = std::make_shared<std::function<void(bool, const QList<Frame> &)>>(std::move(done));
        for (const QString &session : std::as_const(sessions)) {
            const bool main = session == m_pageSession;
            send(QStringLiteral("Runtime.getIsolateId"), {}, session,
                 [this, remaining, failed, finish, main](bool ok, const QJsonObject &) {
                     // A frame of another process that went away meanwhile takes only its own part.
                     *failed |= !ok && main;
                     if (--*remaining > 0 && !*failed)
                         return;
                     auto done = std::exchange(*finish, nullptr);
                     if (!done)
                         return;
                     QList<Frame> frames;
                     for (const DevToolsMessages::FrameEntry &entry : m_frames.frames(m_pageTarget))
                         frames.append({entry.id, entry.name});
                     done(!*failed && !frames.isEmpty(), *failed ? QList<Frame>() : frames);
                 });
        }
    });
}

void TDevToolsChannel::screenshot(std::function<void(bool ok, const QImage &image)> done)
{
    whenUp([this, done = std::move(done)](bool ok) {
        if (!ok) {
            done(false, {});
            return;
        }
        send(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}}, m_pageSession,
             [done](bool ok, const QJsonObject &result) {
                 const QImage image = ok ? QImage::fromData(QByteArray::fromBase64(
                                                                result.value(QLatin1String("data")).toString().toLatin1()),
                                                            "PNG")
                                         : QImage();
                 done(!image.isNull(), image);
             });
    });
}

void TDevToolsChannel::collectGarbage()
{
    if (m_up && !m_pageSession.isEmpty())
        send(QStringLiteral("HeapProfiler.collectGarbage"), {}, m_pageSession, [](bool, const QJsonObject &) {});
}

void TDevToolsChannel::inspectAt(const QPoint &point, double zoomFactor)
{
    whenUp([this, point, zoomFactor](bool ok) {
        if (!ok)
            return;
        // The view's point in the document's CSS pixels: unzoomed, and moved by the page's scroll.
        send(QStringLiteral("Page.getLayoutMetrics"), {}, m_pageSession,
             [this, point, zoomFactor](bool ok, const QJsonObject &metrics) {
                 if (!ok)
                     return;
                 // The visual viewport's page offset is the scroll in CSS pixels (the layout viewport's
                 // CSS numbers are off in this engine).
                 QJsonObject viewport = metrics.value(QLatin1String("cssVisualViewport")).toObject();
                 if (viewport.isEmpty())
                     viewport = metrics.value(QLatin1String("visualViewport")).toObject();
                 const double zoom = zoomFactor > 0 ? zoomFactor : 1.0;
                 const int x = qRound(point.x() / zoom + viewport.value(QLatin1String("pageX")).toDouble());
                 const int y = qRound(point.y() / zoom + viewport.value(QLatin1String("pageY")).toDouble());
                 send(QStringLiteral("DOM.getNodeForLocation"), {{"x", x}, {"y", y}}, m_pageSession,
                      [this](bool ok, const QJsonObject &result) {
                          if (!ok)
                              return;
                          const int node = result.value(QLatin1String("backendNodeId")).toInt();
                          m_frontEnd->runJavaScript(
                              QStringLiteral("window.__tolvarenInspect && __tolvarenInspect(%1)").arg(node));
                      });
             });
    });
}

void TDevToolsChannel::attachPopup(int key, const QUrl &url)
{
    if (key == 0 || watches(key) || m_attaching.contains(key))
        return;
    m_attaching.insert(key);
    whenUp([this, key, url, generation = m_generation](bool ok) {
        if (!ok || generation != m_generation) {
            m_attaching.remove(key);
            return;
        }
        send(QStringLiteral("Target.getTargets"), {}, {}, [this, key, url](bool ok, const QJsonObject &result) {
            QSet<QString> taken;
            for (const Watched &watched : std::as_const(m_watched))
                taken.insert(watched.frame);
            QStringList candidates;
            for (const QJsonValue info : result.value(QLatin1String("targetInfos")).toArray()) {
                const QJsonObject target = info.toObject();
                const QString id = target.value(QLatin1String("targetId")).toString();
                if (target.value(QLatin1String("type")).toString() == QLatin1String("page") && !taken.contains(id)
                    && QUrl(target.value(QLatin1String("url")).toString()) == url)
                    candidates.append(id);
            }
            // Two pop-ups showing the same address cannot be told apart; theirs come from load events.
            if (!ok || candidates.size() != 1) {
                m_attaching.remove(key);
                return;
            }
            const QString target = candidates.first();
            send(QStringLiteral("Target.attachToTarget"), {{"targetId", target}, {"flatten", true}}, {},
                 [this, key, target](bool ok, const QJsonObject &result) {
                     m_attaching.remove(key);
                     if (ok)
                         watch(key, target, result.value(QLatin1String("sessionId")).toString());
                 },
                 target);
        });
    });
}

void TDevToolsChannel::watch(int key, const QString &target, const QString &session)
{
    if (key == 0) { // the inspected page's session has its network events enabled before the channel is up
        m_watched.insert(session, {key, target});
        return;
    }
    // Watched once its events are on: a pop-up's load that began before is reported from its events.
    send(QStringLiteral("Network.enable"), networkParams(), session, [this, key, target, session](bool ok, const QJsonObject &) {
        if (ok)
            m_watched.insert(session, {key, target});
    });
}

bool TDevToolsChannel::watches(int key) const
{
    for (const Watched &watched : m_watched)
        if (watched.key == key)
            return key != 0 || m_up;
    return false;
}
