#pragma once
// Inside the engine layer only: the program's protocol channel through one DevTools front end of
// the main browser's. Its transport (TDevToolsTransport) carries the commands; for each front end
// document that carries the bridge, the program's sessions with the inspected page
// (TDevToolsPageSession) and the responses they and pop-ups report (TDevToolsResponses) start
// anew. The program's sessions are never the front end's, so the developer tools the user sees are
// not disturbed. The queries wait for the channel to come up, a while. UI thread only.

#include "engine/base/TResourceResponse.h"
#include "engine/devtools/TDevToolsMessages.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QUrl>

#include <functional>

class QImage;
class QWebEnginePage;
class TDevToolsFrontEnd;
class TDevToolsPageSession;
class TDevToolsResponses;
class TDevToolsTransport;

class TDevToolsChannel : public QObject
{
    Q_OBJECT
public:
    TDevToolsChannel(TDevToolsFrontEnd *frontEnd, QWebEnginePage *inspected, QObject *parent);
    // Whatever still waits for an answer fails.
    ~TDevToolsChannel() override;

    bool isUp() const;
    // How long a command (and a query waiting for the channel to come up) may take.
    void setTimeout(int ms);

    // The queries of TDevToolsQueries, once the channel is up.
    void frames(std::function<void(bool ok, const QList<DevToolsMessages::FrameEntry> &frames)> done);
    void screenshot(std::function<void(bool ok, const QImage &image)> done);
    void inspectAt(const QPoint &point, double zoomFactor);
    // The pop-up's main frame's responses follow, from when it is attached (the channel up).
    void attachPopup(QWebEnginePage *popup, const QUrl &url);
    // A new session with the inspected page (nothing before the bridge is in: the first attach is
    // still to come).
    void attachAgain();
    // True while the responses of page (the inspected one or a pop-up) come through here.
    bool watches(const QWebEnginePage *page) const;
    // A full garbage collection in the inspected page's renderer (its pop-ups' too, when they share
    // it); nothing when the channel is not up.
    void collectGarbage();

signals:
    void up();
    void responseReceived(QWebEnginePage *page, const TResourceResponse &response);

private:
    void transportReady();
    void transportLost();
    // ready runs once: true once up, false when that takes too long or the channel closes.
    void whenUp(std::function<void(bool ok)> ready);

    TDevToolsTransport *m_transport;
    QPointer<QWebEnginePage> m_inspected;
    TDevToolsPageSession *m_session = nullptr;     // while the front end's document carries the bridge
    TDevToolsResponses *m_responses = nullptr;     // as long as m_session
    QList<std::function<void(bool)>> m_waiting;
};
