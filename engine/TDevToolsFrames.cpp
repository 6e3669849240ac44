// The channel's operations: the inspected page's frames, inspecting an element, reaching pop-ups.
#include "engine/TDevToolsChannel.h"

#include "engine/TDevToolsFrontEnd.h"
#include "engine/TDevToolsMessages.h"

#include <QJsonArray>
#include <QSet>
#include <memory>

namespace {

// What the frame query gathers from each session: its frame tree and its whole document.
struct FrameQuery {
    // Answers still due, two per session.
    int remaining = 0;
    bool failed = false;
    QHash<QString, QString> names;          // frame id -> name, every session's frames
    QHash<QString, QJsonObject> documents;  // a session's root frame id -> its document
    QString mainFrame;
    std::function<void(bool, const QList<TDevToolsChannel::Frame> &)> done;
};

// Delivers the outcome once. step() can call this again for answers that arrive after a failure,
// so the callback is taken out first and a later call finds it empty.
void finish(FrameQuery &query)
{
    auto done = std::exchange(query.done, nullptr);
    if (!done)
        return;
    // Without a main frame id there is nothing to start the order from, so that counts as failure
    // even if both commands succeeded.
    if (query.failed || query.mainFrame.isEmpty()) {
        done(false, {});
        return;
    }
    QList<TDevToolsChannel::Frame> frames;
    for (const QString &id : DevToolsMessages::frameOrder(query.mainFrame, query.documents))
        frames.append({id, query.names.value(id)});
    done(true, frames);
}

} // namespace

void TDevToolsChannel::frames(std::function<void(bool ok, const QList<Frame> &frames)> done)
{
    whenUp([this, done = std::move(done)](bool ok) mutable {
        if (!ok) {
            done(false, {});
            return;
        }
        auto query = std::make_shared<FrameQuery>();
        query->done = std::move(done);
        QStringList sessions{m_pageSession};
        sessions += m_frameSessions.values();
        // Each session gets two commands: the page plus two frame sessions makes 6 answers. The
        // total is set before the first send, so an early answer cannot bring it to zero too soon.
        query->remaining = int(sessions.size()) * 2;
        auto step = [query] {
            if (--query->remaining == 0 || query->failed)
                finish(*query);
        };
        for (const QString &session : std::as_const(sessions)) {
            const bool main = session == m_pageSession;
            // Both answers of a session are needed to place its document.
            auto rootFrame = std::make_shared<QString>();
            // The two callbacks below share this and rootFrame and may answer in either order;
            // place() stores the document once both halves are there. An answer without its half
            // leaves the document out of the query.
            auto document = std::make_shared<QJsonObject>();
            auto place = [query, rootFrame, document] {
                if (!rootFrame->isEmpty() && !document->isEmpty())
                    query->documents.insert(*rootFrame, *document);
            };
            send(QStringLiteral("Page.getFrameTree"), {}, session,
                 [query, step, place, rootFrame, main](bool ok, const QJsonObject &result) {
                     const QJsonObject tree = result.value(QLatin1String("frameTree")).toObject();
                     *rootFrame = tree.value(QLatin1String("frame")).toObject().value(QLatin1String("id")).toString();
                     if (main)
                         query->mainFrame = *rootFrame;
                     // A frame of another process that went away meanwhile only loses its part.
                     query->failed |= !ok && main;
                     DevToolsMessages::collectNames(tree, query->names);
                     place();
                     step();
                 });
            // Depth -1 asks for the whole tree, and pierce includes shadow roots and frame
            // documents, which the frame ordering descends into.
            send(QStringLiteral("DOM.getDocument"), {{"depth", -1}, {"pierce", true}}, session,
                 [this, session, query, step, place, document, main](bool ok, const QJsonObject &result) {
                     *document = result.value(QLatin1String("root")).toObject();
                     query->failed |= !ok && main;
                     // The session needs no DOM events afterwards.
                     send(QStringLiteral("DOM.disable"), {}, session, [](bool, const QJsonObject &) {});
                     place();
                     step();
                 });
        }
    });
}

// Asks the protocol which node lies at the point, then passes its id to a function in the front
// end's page. Does nothing when the channel does not come up or the lookup fails.
void TDevToolsChannel::inspectAt(const QPoint &point)
{
    whenUp([this, point](bool ok) {
        if (!ok)
            return;
        send(QStringLiteral("DOM.getNodeForLocation"), {{"x", point.x()}, {"y", point.y()}}, m_pageSession,
             [this](bool ok, const QJsonObject &result) {
                 if (!ok)
                     return;
                 const int node = result.value(QLatin1String("backendNodeId")).toInt();
                 // The && skips the call while the page has not defined the function.
                 m_frontEnd->runJavaScript(
                     QStringLiteral("window.__tolvarenInspect && __tolvarenInspect(%1)").arg(node));
             });
    });
}

// Finds the pop-up's target by its address, attaches to it and hands the session to watch(), each
// step waiting for the last one's answer. m_attaching holds the key until the attach is answered,
// so a repeated call does nothing; an early exit has to remove the key, or the pop-up could not be
// tried again.
void TDevToolsChannel::attachPopup(int key, const QUrl &url)
{
    if (key == 0 || watches(key) || m_attaching.contains(key))
        return;
    m_attaching.insert(key);
    // The generation is captured at the call. If it has changed by the time this runs, the request
    // is dropped.
    whenUp([this, key, url, generation = m_generation](bool ok) {
        if (!ok || generation != m_generation) {
            m_attaching.remove(key);
            return;
        }
        send(QStringLiteral("Target.getTargets"), {}, {}, [this, key, url](bool ok, const QJsonObject &result) {
            // Targets already watched are left out, so a new pop-up showing the same address as a
            // watched one still yields a single candidate.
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
    send(QStringLiteral("Network.enable"), {}, session, [this, key, target, session](bool ok, const QJsonObject &) {
        // On failure nothing is recorded, so watches() does not report the key and attachPopup()
        // can try again.
        if (ok)
            m_watched.insert(session, {key, target});
    });
}

// For key 0 an entry alone is not enough: the channel must be up as well. Other keys count from
// the moment they have an entry.
bool TDevToolsChannel::watches(int key) const
{
    for (const Watched &watched : m_watched)
        if (watched.key == key)
            return key != 0 || m_up;
    return false;
}
