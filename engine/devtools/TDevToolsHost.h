#pragma once
// Inside the engine layer only: the main browser's developer tools (its TBrowser owns them) and the
// protocol channel that their page carries, through which pop-ups are reached too. While the tools
// are closed the page is lean (TDevToolsFrontEnd): the channel runs and the front end's app never
// boots, so the inspected page gets only the domains the channel enables. Opening puts the real
// front end, in a view of its own, in its place; closing puts a new lean page back, which ends the
// front end's session with the inspected page (a page paused in its debugger runs on). A page is
// never moved from one view to another. UI thread.

#include "engine/base/TResourceResponse.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <optional>

class QWebEnginePage;
class QWebEngineView;
class TBrowserHost;
class TDevToolsChannel;
class TDevToolsFrontEnd;

class TDevToolsHost : public QObject
{
    Q_OBJECT
public:
    TDevToolsHost(QWebEnginePage *inspected, QObject *parent);
    ~TDevToolsHost() override;

    // The channel of the current page; a new one whenever the tools open or close (the old one
    // fails what it still had to answer).
    TDevToolsChannel *channel() const { return m_channel; }
    TDevToolsFrontEnd *frontEnd() const { return m_page; }

    // Docks the developer tools in host, inspecting the element at inspectAt (the inspected view's
    // coordinates) when given. Nothing if they are open.
    void open(TBrowserHost *host, std::optional<QPoint> inspectAt);
    // Takes them out of host and closes them. Nothing if they are closed.
    void close(TBrowserHost *host);
    // How long a command of the channel may take, for this channel and the next.
    void setTimeout(int ms);

    // The inspected page's frames through the channel (main frame first, then document order), as
    // the engine's frame ids or as names. done runs later, once; ok false on a channel failure or a
    // timeout. Without host (no browser) it fails later all the same, while context lives.
    static void frameIdentifiers(TDevToolsHost *host, QObject *context,
                                 std::function<void(bool ok, const QList<qint64> &ids)> done);
    static void frameNames(TDevToolsHost *host, QObject *context,
                           std::function<void(bool ok, const QStringList &names)> done);
    // What the inspected page shows, through the channel.
    void screenshot(std::function<void(bool ok, const QImage &image)> done);

signals:
    void up();
    // A response for a request of the main frame of the inspected page or of a pop-up.
    void responseReceived(QWebEnginePage *page, const TResourceResponse &response);

private:
    // A new DevTools page for the inspected page, lean or in view; the one before is detached and
    // returned.
    TDevToolsFrontEnd *attach(QWebEngineView *view);
    // The page (with its channel and view) replaced by a new one, lean or in view.
    void replacePage(QWebEngineView *view);

    QPointer<QWebEnginePage> m_inspected;
    TDevToolsFrontEnd *m_page = nullptr;
    TDevToolsChannel *m_channel = nullptr;
    QPointer<QWebEngineView> m_view; // while open
    int m_timeoutMs = 15000; // hundreds of frames on a busy machine take seconds to describe
    bool m_attachAfterCrash = false;
};
