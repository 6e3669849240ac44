#include "engine/devtools/TDevToolsHost.h"

#include "engine/base/HeapTrim.h"
#include "engine/base/TBrowserHost.h"
#include "engine/devtools/TDevToolsChannel.h"
#include "engine/devtools/TDevToolsFrontEnd.h"
#include "engine/devtools/TDevToolsMessages.h"
#include "engine/devtools/TPageGarbage.h"

#include <QMetaObject>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <utility>

namespace {

using Frames = QList<DevToolsMessages::FrameEntry>;

void queryFrames(TDevToolsHost *host, QObject *context, std::function<void(bool ok, const Frames &frames)> done)
{
    if (host)
        host->channel()->frames(std::move(done));
    else
        QMetaObject::invokeMethod(context, [done] { done(false, {}); }, Qt::QueuedConnection);
}

} // namespace

TDevToolsHost::TDevToolsHost(QWebEnginePage *inspected, QObject *parent)
    : QObject(parent), m_inspected(inspected)
{
    attach(nullptr);
    new TPageGarbage(inspected, [this] { return m_channel; }, this);
    // A session the engine gives while the page has no renderer (it died, and nothing loaded the
    // page again yet) hears nothing of the next one; one given before goes on with it. So a channel
    // that was not up when the renderer died attaches anew once a load brings a new renderer.
    connect(inspected, &QWebEnginePage::renderProcessTerminated, this,
            [this] { m_attachAfterCrash = m_channel && !m_channel->isUp(); });
    connect(inspected, &QWebEnginePage::loadStarted, this, [this] {
        if (std::exchange(m_attachAfterCrash, false) && m_channel)
            m_channel->attachAgain();
    });
}

TDevToolsHost::~TDevToolsHost()
{
    if (m_inspected)
        m_inspected->setDevToolsPage(nullptr);
    // The view first: it must not keep a deleted page. The window may have taken it already.
    delete m_view;
    delete m_channel; // before its page
    delete m_page;
}

TDevToolsFrontEnd *TDevToolsHost::attach(QWebEngineView *view)
{
    auto *page = new TDevToolsFrontEnd(m_inspected->profile(), !view, this);
    auto *channel = new TDevToolsChannel(page, m_inspected, page);
    channel->setTimeout(m_timeoutMs);
    connect(channel, &TDevToolsChannel::up, this, &TDevToolsHost::up);
    connect(channel, &TDevToolsChannel::responseReceived, this, &TDevToolsHost::responseReceived);
    if (view)
        view->setPage(page);
    m_channel = channel;
    TDevToolsFrontEnd *before = std::exchange(m_page, page);
    // One DevTools page per page: the one before is detached, and its session with the page ends.
    m_inspected->setDevToolsPage(page);
    return before;
}

void TDevToolsHost::replacePage(QWebEngineView *view)
{
    delete std::exchange(m_channel, nullptr); // before its page: it fails what it still had to answer
    const QPointer<QWebEngineView> before = std::exchange(m_view, view);
    TDevToolsFrontEnd *page = attach(view);
    delete before; // before its page
    delete page;
}

void TDevToolsHost::open(TBrowserHost *host, std::optional<QPoint> inspectAt)
{
    if (m_view || !host || !m_inspected)
        return;
    auto *view = new QWebEngineView;
    view->setObjectName(QStringLiteral("DevTools"));
    replacePage(view);
    host->setHostedWindow(view);
    if (inspectAt)
        m_channel->inspectAt(*inspectAt, m_inspected->zoomFactor());
}

void TDevToolsHost::close(TBrowserHost *host)
{
    if (!m_view || !m_inspected)
        return;
    if (host && host->hostedWindow() == m_view)
        host->setHostedWindow(nullptr);
    replacePage(nullptr);
    HeapTrim::soon();
}

void TDevToolsHost::setTimeout(int ms)
{
    m_timeoutMs = ms;
    m_channel->setTimeout(ms);
}

void TDevToolsHost::frameIdentifiers(TDevToolsHost *host, QObject *context,
                                     std::function<void(bool ok, const QList<qint64> &ids)> done)
{
    queryFrames(host, context, [done](bool ok, const Frames &frames) {
        QList<qint64> ids;
        for (const DevToolsMessages::FrameEntry &frame : frames)
            ids.append(DevToolsMessages::frameIdentifier(frame.id));
        done(ok, ids);
    });
}

void TDevToolsHost::screenshot(std::function<void(bool ok, const QImage &image)> done)
{
    m_channel->screenshot(std::move(done));
}

void TDevToolsHost::frameNames(TDevToolsHost *host, QObject *context,
                               std::function<void(bool ok, const QStringList &names)> done)
{
    queryFrames(host, context, [done](bool ok, const Frames &frames) {
        QStringList names;
        for (const DevToolsMessages::FrameEntry &frame : frames)
            names.append(frame.name);
        done(ok, names);
    });
}
