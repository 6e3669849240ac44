#include "engine/devtools/TDevToolsChannel.h"

#include "engine/devtools/TDevToolsPageSession.h"
#include "engine/devtools/TDevToolsQueries.h"
#include "engine/devtools/TDevToolsResponses.h"
#include "engine/devtools/TDevToolsTransport.h"

#include <QImage>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>
#include <utility>

namespace {

constexpr int kStartTimeoutMs = 20000;

} // namespace

TDevToolsChannel::TDevToolsChannel(TDevToolsFrontEnd *frontEnd, QWebEnginePage *inspected, QObject *parent)
    : QObject(parent), m_transport(new TDevToolsTransport(frontEnd, this)), m_inspected(inspected)
{
    connect(m_transport, &TDevToolsTransport::ready, this, &TDevToolsChannel::transportReady);
    connect(m_transport, &TDevToolsTransport::lost, this, &TDevToolsChannel::transportLost);
}

TDevToolsChannel::~TDevToolsChannel()
{
    for (const auto &ready : std::exchange(m_waiting, {}))
        ready(false);
    transportLost();
    delete m_transport; // fails what is still sent
}

void TDevToolsChannel::transportReady()
{
    transportLost(); // not expected: a new document is lost() first
    m_session = new TDevToolsPageSession(m_transport, this);
    m_responses = new TDevToolsResponses(m_session, m_inspected, this);
    connect(m_responses, &TDevToolsResponses::responseReceived, this, &TDevToolsChannel::responseReceived);
    connect(m_session, &TDevToolsPageSession::up, this, [this] {
        for (const auto &ready : std::exchange(m_waiting, {}))
            ready(true);
        emit up();
    });
}

void TDevToolsChannel::transportLost()
{
    delete std::exchange(m_responses, nullptr); // before the session it reports from
    delete std::exchange(m_session, nullptr);
}

bool TDevToolsChannel::isUp() const
{
    return m_session && m_session->isUp();
}

void TDevToolsChannel::setTimeout(int ms)
{
    m_transport->setTimeout(ms);
}

void TDevToolsChannel::whenUp(std::function<void(bool ok)> ready)
{
    if (isUp()) {
        ready(true);
        return;
    }
    // The front end takes a while to start on a busy machine; this wait is not a command's.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(ready));
    m_waiting.append([once](bool ok) {
        if (auto ready = std::exchange(*once, nullptr))
            ready(ok);
    });
    QTimer::singleShot(std::max(m_transport->timeout(), kStartTimeoutMs), this, [once] {
        if (auto ready = std::exchange(*once, nullptr))
            ready(false);
    });
}

void TDevToolsChannel::frames(std::function<void(bool ok, const QList<DevToolsMessages::FrameEntry> &frames)> done)
{
    whenUp([this, done = std::move(done)](bool ok) {
        if (ok && m_session)
            DevToolsQueries::frames(m_session, done);
        else
            done(false, {});
    });
}

void TDevToolsChannel::screenshot(std::function<void(bool ok, const QImage &image)> done)
{
    whenUp([this, done = std::move(done)](bool ok) {
        if (ok && m_session)
            DevToolsQueries::screenshot(m_session, done);
        else
            done(false, {});
    });
}

void TDevToolsChannel::collectGarbage()
{
    if (isUp() && m_session)
        DevToolsQueries::collectGarbage(m_session);
}

void TDevToolsChannel::inspectAt(const QPoint &point, double zoomFactor)
{
    whenUp([this, point, zoomFactor](bool ok) {
        if (ok && m_session)
            DevToolsQueries::inspectAt(m_session, point, zoomFactor);
    });
}

void TDevToolsChannel::attachPopup(QWebEnginePage *popup, const QUrl &url)
{
    // One not up yet is attached from up(): TBrowserLoad asks again then.
    if (isUp())
        m_responses->attachPopup(popup, url);
}

void TDevToolsChannel::attachAgain()
{
    if (m_session)
        m_session->attachAgain();
}

bool TDevToolsChannel::watches(const QWebEnginePage *page) const
{
    return m_responses && m_responses->watches(page);
}
