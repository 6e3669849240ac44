// The channel's operations: the inspected page's frames, inspecting an element, reaching pop-ups.
#include "engine/devtools/TDevToolsChannel.h"

#include "engine/devtools/TDevToolsFrontEnd.h"
#include "engine/devtools/TDevToolsMessages.h"

#include <QJsonArray>
#include <utility>
#include <QSet>
#include <memory>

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
