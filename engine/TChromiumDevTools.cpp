// Frames, responses, keys and the developer tools. The main browser's DevTools page (TDevToolsHost)
// carries the protocol channel: lean while the tools are closed, the real front end while they are
// open. It is created once the main browser's first page has loaded (or earlier, when something
// needs it), so the home page never shares the machine with it; until its channel is up, responses
// come from the public load events (the main frame's document only).
#include "engine/TChromium.h"
#include "engine/TChromiumBrowser.h"

#include "engine/TCEFWindowParent.h"
#include "engine/TCefApplication.h"
#include "engine/TDevToolsChannel.h"
#include "engine/TDevToolsHost.h"

#include <QMetaObject>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <climits>

namespace {
// Hands a browser view's keys that its page did not consume to OnKeyEvent. Qt WebEngine sends them
// to the view's parent widget: the host of the main browser, a pop-up's window.
class TKeyRelay : public QObject
{
public:
    TKeyRelay(TChromium *owner, int browserId, QWidget *view)
        : QObject(view), m_owner(owner), m_browserId(browserId), m_receiver(view->parentWidget())
    {
        m_receiver->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        TNativeKeyMessage message;
        if (watched != m_receiver || !TNativeKeyMessage::fromEvent(event, message))
            return false;
        bool result = false;
        emit m_owner->OnKeyEvent(m_browserId, message, result);
        return result;
    }

private:
    TChromium *m_owner;
    int m_browserId;
    QPointer<QWidget> m_receiver;
};

using FramesDone = std::function<void(bool ok, const QList<TDevToolsChannel::Frame> &frames)>;

// The frames through the channel; without one, the failure comes later all the same.
void queryFrames(QObject *context, TDevToolsChannel *channel, FramesDone done)
{
    if (channel)
        channel->frames(std::move(done));
    else
        QMetaObject::invokeMethod(context, [done] { done(false, {}); }, Qt::QueuedConnection);
}

} // namespace

void TChromium::createDevTools(Browser *browser)
{
    if (m_devTools || !browser || !EngineApp || !EngineApp->Profile())
        return;
    m_devTools = new TDevToolsHost(browser->page, this);
    connect(m_devTools, &TDevToolsHost::responseReceived, this, [this](int key, const TResourceResponse &response) {
        const int id = key == 0 ? m_mainId : key;
        if (browserById(id) && !m_loadsFromEvents.contains(id))
            emit OnResourceResponse(id, response);
    });
    // Pop-ups are reached through the main browser's DevTools page (they have none of their own).
    connect(m_devTools, &TDevToolsHost::up, this, [this] {
        for (Browser *popup : std::as_const(m_browsers))
            if (popup->popup)
                m_devTools->channel()->attachPopup(popup->id, popup->page->url());
    });
}

void TChromium::releaseDevTools()
{
    delete std::exchange(m_devTools, nullptr);
    m_loadsFromEvents.clear();
}

void TChromium::connectResponses(Browser *browser)
{
    connect(browser->page, &QWebEnginePage::loadingChanged, this, [this, browser](const QWebEngineLoadingInfo &info) {
        const bool main = browser->id == m_mainId;
        const int key = main ? 0 : browser->id;
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            if (m_devTools && !m_devTools->channel()->watches(key))
                m_loadsFromEvents.insert(browser->id);
            else
                m_loadsFromEvents.remove(browser->id);
            return;
        }
        const bool fromEvents = !m_devTools || m_loadsFromEvents.remove(browser->id)
            || !m_devTools->channel()->watches(key);
        // The first page: the browser's own blank start does not count.
        if (main && !m_devTools && info.url() != QUrl(QStringLiteral("about:blank")))
            QMetaObject::invokeMethod(this, [this] { createDevTools(mainBrowser()); }, Qt::QueuedConnection);
        if (!main && m_devTools && info.url() != QUrl(QStringLiteral("about:blank")))
            m_devTools->channel()->attachPopup(browser->id, info.url());
        if (!fromEvents || info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain)
            return;
        // The load events carry no MIME type; the document knows the one the engine took. Asked
        // in a world of the program's own: the page's scripts cannot change what it reads there.
        TResourceResponse response;
        response.url = info.url().toString();
        response.status = info.errorCode();
        browser->page->runJavaScript(QStringLiteral("document.contentType"), QWebEngineScript::ApplicationWorld,
                                     [this, id = browser->id, response](const QVariant &mimeType) mutable {
                                         response.mimeType = mimeType.toString();
                                         if (browserById(id))
                                             emit OnResourceResponse(id, response);
                                     });
    });
}

void TChromium::connectKeys(Browser *browser)
{
    new TKeyRelay(this, browser->id, browser->view);
}

void TChromium::GetFrameIdentifiers(std::function<void(bool ok, const QList<qint64> &ids)> done)
{
    if (Initialized())
        createDevTools(mainBrowser());
    queryFrames(this, Initialized() && m_devTools ? m_devTools->channel() : nullptr,
                [done](bool ok, const QList<TDevToolsChannel::Frame> &frames) {
        QList<qint64> ids;
        for (const TDevToolsChannel::Frame &frame : frames)
            ids.append(TDevToolsChannel::frameIdentifier(frame.id));
        done(ok, ids);
    });
}

void TChromium::GetFrameNames(std::function<void(bool ok, const QStringList &names)> done)
{
    if (Initialized())
        createDevTools(mainBrowser());
    queryFrames(this, Initialized() && m_devTools ? m_devTools->channel() : nullptr,
                [done](bool ok, const QList<TDevToolsChannel::Frame> &frames) {
        QStringList names;
        for (const TDevToolsChannel::Frame &frame : frames)
            names.append(frame.name);
        done(ok, names);
    });
}

void TChromium::ShowDevTools(const QPoint &inspectAt, TCEFWindowParent *host)
{
    if (!Initialized() || !host)
        return;
    createDevTools(mainBrowser());
    if (m_devTools)
        m_devTools->open(host, inspectAt);
}

void TChromium::CloseDevTools(TCEFWindowParent *host)
{
    if (Initialized() && m_devTools)
        m_devTools->close(host);
}
