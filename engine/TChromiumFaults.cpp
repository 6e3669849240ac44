// When a page's renderer ends, and what pages ask to be allowed.
#include "engine/TChromium.h"
#include "engine/TChromiumBrowser.h"

#include <QWebEnginePage>
#include <QWebEngineView>

// One question a page waits on. The page is watched: it may go before the answer comes.
struct TChromium::PermissionRequest {
    // Taken from a counter that rises with each request; the window hands it back to
    // ContinuePermission, which finds the request by it.
    int id = 0;
    QPointer<QWebEnginePage> page;
    QUrl origin;
    QWebEnginePage::Feature feature = QWebEnginePage::Geolocation;
};

namespace {

// A feature without a case of its own is reported as Geolocation. The answer is not affected: the
// request keeps the engine's own feature value, and ContinuePermission passes that one back.
TPermission permissionOf(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return TPermission::Notifications;
    case QWebEnginePage::MediaAudioCapture:
        return TPermission::Microphone;
    case QWebEnginePage::MediaVideoCapture:
        return TPermission::Camera;
    case QWebEnginePage::MediaAudioVideoCapture:
        return TPermission::CameraAndMicrophone;
    case QWebEnginePage::DesktopVideoCapture:
        return TPermission::ScreenCapture;
    case QWebEnginePage::DesktopAudioVideoCapture:
        return TPermission::ScreenAndAudioCapture;
    case QWebEnginePage::MouseLock:
        return TPermission::PointerLock;
    case QWebEnginePage::Geolocation:
    default:
        return TPermission::Geolocation;
    }
}

// NormalTerminationStatus does not reach this function, since connectFaults returns on it first;
// the default takes what is neither killed nor crashed.
TCefTerminationStatus statusOf(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::KilledTerminationStatus:
        return TS_PROCESS_WAS_KILLED;
    case QWebEnginePage::CrashedTerminationStatus:
        return TS_PROCESS_CRASHED;
    default:
        return TS_ABNORMAL_TERMINATION;
    }
}

} // namespace

// The handlers hold the browser's id by value, not the Browser pointer, so they do not depend on
// how long that record lives.
void TChromium::connectFaults(Browser *browser)
{
    QWebEnginePage *page = browser->page;
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, id = browser->id](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                // A renderer that exits cleanly was let go by the engine (the page moved to another
                // process); nothing is lost.
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                emit OnRenderProcessTerminated(id, statusOf(status), exitCode);
            });
    // Nothing is granted without the user: every request goes to the window, which asks.
    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [this, page, id = browser->id](const QUrl &origin, QWebEnginePage::Feature feature) {
                // Listed before the signal goes out, so a handler that calls ContinuePermission at
                // once already finds the request.
                auto *request = new PermissionRequest{m_nextPermissionRequestId++, page, origin, feature};
                m_permissionRequests.append(request);
                emit OnPermissionRequest(id, request->id, origin, permissionOf(feature));
            });
    connect(page, &QWebEnginePage::featurePermissionRequestCanceled, this,
            [this, page](const QUrl &origin, QWebEnginePage::Feature feature) {
                for (PermissionRequest *request : std::as_const(m_permissionRequests)) {
                    // All three must match: one page may have, say, camera and notification
                    // requests from the same origin waiting together. The loop has to end after
                    // the cancellation, which takes an entry out of the list it walks.
                    if (request->page == page && request->origin == origin && request->feature == feature) {
                        cancelPermissionRequest(request);
                        break;
                    }
                }
            });
}

void TChromium::cancelPermissionRequests(const QWebEnginePage *page)
{
    // Walks a copy, because cancelPermissionRequest removes entries from the member list.
    const QList<PermissionRequest *> requests = m_permissionRequests;
    for (PermissionRequest *request : requests) {
        // Requests whose page is already gone are cancelled as well, whichever page was passed.
        if (!request->page || request->page == page)
            cancelPermissionRequest(request);
    }
}

void TChromium::cancelPermissionRequest(PermissionRequest *request)
{
    m_permissionRequests.removeOne(request);
    // The id is kept past the delete for the signal. By then the request is off the list, so a
    // late ContinuePermission with this id does nothing.
    const int id = request->id;
    delete request;
    emit OnPermissionRequestCanceled(id);
}

// Answers a request once: an unknown, cancelled or already answered id is ignored, and
// OnPermissionRequestCanceled is not emitted here.
void TChromium::ContinuePermission(int requestId, bool allow)
{
    for (PermissionRequest *request : std::as_const(m_permissionRequests)) {
        if (request->id != requestId)
            continue;
        // Off the list before the page is told, so a cancellation arriving during that call cannot
        // delete the request a second time.
        m_permissionRequests.removeOne(request);
        if (request->page)
            request->page->setFeaturePermission(request->origin, request->feature,
                                                allow ? QWebEnginePage::PermissionGrantedByUser
                                                      : QWebEnginePage::PermissionDeniedByUser);
        delete request;
        return;
    }
}

// Null for an unknown id, and also when the browser's view has been destroyed.
QWidget *TChromium::BrowserWidget(int browserId) const
{
    const Browser *browser = browserById(browserId);
    return browser ? browser->view.data() : nullptr;
}

// Takes an id, so it reaches pop-ups too; an unknown id is ignored.
void TChromium::ReloadBrowser(int browserId)
{
    if (Browser *browser = browserById(browserId))
        browser->page->triggerAction(QWebEnginePage::Reload);
}
