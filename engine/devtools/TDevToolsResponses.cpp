/*
 * Turns the Network events of watched sessions into responseReceived() for main frames. The
 * inspected page's session enters m_watched when the page session attaches; a pop-up's enters
 * after three commands in a chain, each sent from the answer to the one before: list the targets,
 * attach to one, enable its network events. Events from the transport are then filtered by session
 * and by frame. A request leaves its post data count in m_postDataElements, and its response takes
 * it out again.
 */
#include "engine/devtools/TDevToolsResponses.h"

#include "engine/devtools/TDevToolsMessages.h"
#include "engine/devtools/TDevToolsPageSession.h"
#include "engine/devtools/TDevToolsTransport.h"

#include <QJsonArray>
#include <QStringList>
#include <QWebEnginePage>

TDevToolsResponses::TDevToolsResponses(TDevToolsPageSession *session, QWebEnginePage *inspected, QObject *parent)
    : QObject(parent), m_transport(session->transport()), m_session(session), m_inspected(inspected)
{
    connect(m_transport, &TDevToolsTransport::event, this, &TDevToolsResponses::event);
    // The page's session has its network events on before it is up.
    connect(session, &TDevToolsPageSession::pageAttached, this,
            [this](const QString &target, const QString &session) { m_watched.insert(session, {m_inspected, target}); });
    connect(session, &TDevToolsPageSession::pageDetached, this,
            [this](const QString &session) { m_watched.remove(session); });
}

TDevToolsResponses::~TDevToolsResponses()
{
    // The page's own session is its owner's to close.
    QStringList popups;
    // These are only queued: the transport sends the detach commands when it next installs its
    // bridge, so it has to outlive this object.
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it)
        if (it.key() != m_session->pageSession())
            popups.append(it.key());
    m_transport->detachWhenReady(popups);
}

void TDevToolsResponses::attachPopup(QWebEnginePage *popup, const QUrl &url)
{
    if (!popup || popup == m_inspected || watches(popup) || m_attaching.contains(popup))
        return;
    m_attaching.insert(popup);
    // The raw pointer serves only as the key to clear in m_attaching, which works even for a
    // deleted pop-up; whether the page still exists is asked of the QPointer.
    const QPointer<QWebEnginePage> page(popup);
    connect(m_transport->send(QStringLiteral("Target.getTargets")), &TDevToolsCommand::finished, this,
            [this, popup, page, url](bool ok, const QJsonObject &result) {
                // Targets already watched are ruled out first. If the inspected page and a new
                // pop-up show the same address, two page targets match, but the inspected page's
                // is taken and one candidate is left.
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
                if (!ok || candidates.size() != 1 || !page) {
                    // With the mark gone, a later attachPopup() for the same page can try again.
                    m_attaching.remove(popup);
                    return;
                }
                const QString target = candidates.first();
                // With flatten, the new session's messages come over this same connection, marked
                // with the sessionId that m_watched is keyed by.
                TDevToolsCommand *command = m_transport->send(QStringLiteral("Target.attachToTarget"),
                                                              {{"targetId", target}, {"flatten", true}}, {}, target);
                connect(command, &TDevToolsCommand::finished, this,
                        [this, popup, page, target](bool ok, const QJsonObject &result) {
                            m_attaching.remove(popup);
                            if (ok)
                                popupAttached(page, target, result.value(QLatin1String("sessionId")).toString());
                        });
            });
}

void TDevToolsResponses::popupAttached(QWebEnginePage *popup, const QString &target, const QString &session)
{
    // Watched once its events are on: a pop-up's load that began before is reported from its events.
    const QPointer<QWebEnginePage> page(popup);
    connect(m_transport->send(QStringLiteral("Network.enable"), TDevToolsPageSession::networkParams(), session),
            &TDevToolsCommand::finished, this, [this, page, target, session](bool ok) {
                if (ok)
                    m_watched.insert(session, {page, target});
            });
}

bool TDevToolsResponses::watches(const QWebEnginePage *page) const
{
    // A watched page that was deleted leaves a null QPointer in m_watched, which a null argument
    // would otherwise match.
    if (!page)
        return false;
    for (const Watched &watched : m_watched)
        if (watched.page == page)
            return page != m_inspected || m_session->isUp();
    return false;
}

void TDevToolsResponses::event(const QString &method, const QString &sessionId, const QJsonObject &params)
{
    // The session that ended is named in the params; sessionId is the one the event came through.
    if (method == QLatin1String("Target.detachedFromTarget"))
        m_watched.remove(params.value(QLatin1String("sessionId")).toString());
    else if (method.startsWith(QLatin1String("Network.")) && m_watched.contains(sessionId))
        networkEvent(method, sessionId, params);
}

void TDevToolsResponses::networkEvent(const QString &method, const QString &sessionId, const QJsonObject &params)
{
    const Watched watched = m_watched.value(sessionId);
    // Frames inside the page have other ids than its target, so their requests stop here, as do
    // events that carry no frameId.
    if (!watched.page || params.value(QLatin1String("frameId")).toString() != watched.frame)
        return;
    // Request ids may repeat between sessions, so the key joins both: session "A" and request "7"
    // give "A/7".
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
        // Keeps the set from growing without end: when it holds 10001 ids, the next new one
        // empties it and becomes its only entry.
        if (m_responded.size() > 10000)
            m_responded.clear();
        m_responded.insert(requestId);
        TResourceResponse value = DevToolsMessages::response(params);
        // Taking the count out keeps the hash from filling with answered requests; -1 stands for a
        // request without one.
        value.postDataElements = m_postDataElements.contains(requestId) ? m_postDataElements.take(requestId) : -1;
        emit responseReceived(watched.page, value);
    }
}
