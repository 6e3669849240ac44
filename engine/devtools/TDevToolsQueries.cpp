#include "engine/devtools/TDevToolsQueries.h"

#include "engine/devtools/TDevToolsPageSession.h"
#include "engine/devtools/TDevToolsTransport.h"

#include <QImage>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <utility>

namespace DevToolsQueries {

using Frames = QList<DevToolsMessages::FrameEntry>;

void frames(TDevToolsPageSession *session, std::function<void(bool ok, const Frames &frames)> done)
{
    // The frames come from the Page events, never the documents (a deep page makes those too
    // large). An answer on each session shows that its events up to now are in.
    TDevToolsTransport *transport = session->transport();
    QStringList sessions{session->pageSession()};
    sessions += session->frameSessions();
    auto remaining = std::make_shared<int>(int(sessions.size()));
    auto failed = std::make_shared<bool>(false);
    auto finish = std::make_shared<std::function<void(bool, const Frames &)>>(std::move(done));
    const QPointer<TDevToolsPageSession> alive(session);
    for (const QString &id : std::as_const(sessions)) {
        const bool main = id == session->pageSession();
        // Answered while the transport lives, whatever becomes of the session.
        QObject::connect(transport->send(QStringLiteral("Runtime.getIsolateId"), {}, id), &TDevToolsCommand::finished,
                         transport, [alive, remaining, failed, finish, main](bool ok) {
                             // A frame of another process that went away meanwhile takes only its own part.
                             *failed |= (!ok && main) || !alive;
                             if (--*remaining > 0 && !*failed)
                                 return;
                             auto done = std::exchange(*finish, nullptr);
                             if (!done)
                                 return;
                             const Frames frames =
                                 *failed ? Frames() : alive->frameModel().frames(alive->pageTarget());
                             done(!*failed && !frames.isEmpty(), frames);
                         });
    }
}

void screenshot(TDevToolsPageSession *session, std::function<void(bool ok, const QImage &image)> done)
{
    TDevToolsTransport *transport = session->transport();
    QObject::connect(transport->send(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}}, session->pageSession()),
                     &TDevToolsCommand::finished, transport, [done](bool ok, const QJsonObject &result) {
                         const QByteArray png =
                             QByteArray::fromBase64(result.value(QLatin1String("data")).toString().toLatin1());
                         const QImage image = ok ? QImage::fromData(png, "PNG") : QImage();
                         done(!image.isNull(), image);
                     });
}

void inspectAt(TDevToolsPageSession *session, const QPoint &point, double zoomFactor)
{
    // The view's point in the document's CSS pixels: unzoomed, and moved by the page's scroll.
    TDevToolsTransport *transport = session->transport();
    const QString pageSession = session->pageSession();
    QObject::connect(
        transport->send(QStringLiteral("Page.getLayoutMetrics"), {}, pageSession), &TDevToolsCommand::finished, session,
        [transport, pageSession, point, zoomFactor](bool ok, const QJsonObject &metrics) {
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
            QObject::connect(transport->send(QStringLiteral("DOM.getNodeForLocation"), {{"x", x}, {"y", y}}, pageSession),
                             &TDevToolsCommand::finished, transport, [transport](bool ok, const QJsonObject &result) {
                                 if (!ok)
                                     return;
                                 const int node = result.value(QLatin1String("backendNodeId")).toInt();
                                 transport->runScript(
                                     QStringLiteral("window.__tolvarenInspect && __tolvarenInspect(%1)").arg(node));
                             });
        });
}

void collectGarbage(TDevToolsPageSession *session)
{
    // The command answers (or fails) once and goes with its answer.
    session->transport()->send(QStringLiteral("HeapProfiler.collectGarbage"), {}, session->pageSession());
}

} // namespace DevToolsQueries
