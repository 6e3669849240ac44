// When a page's renderer ends, and what pages ask to be allowed.
#include "ui/main/TMainWindowFrm.h"

#include "ui/ErrorDisplay.h"
#include "ui/TPageGonePanel.h"
#include "engine/TChromium.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QString howItEnded(TCefTerminationStatus status, int exitCode)
{
    switch (status) {
    case TS_PROCESS_WAS_KILLED:
        return QStringLiteral("its renderer was killed (signal %1)").arg(exitCode);
    case TS_PROCESS_CRASHED:
        return QStringLiteral("its renderer crashed (code %1)").arg(exitCode);
    case TS_ABNORMAL_TERMINATION:
    default:
        return QStringLiteral("its renderer ended with code %1").arg(exitCode);
    }
}

struct PermissionTexts {
    const char *persian; // what the site wants, after "می‌خواهد"
    const char *english; // after "wants to"
};

PermissionTexts textsFor(TPermission permission)
{
    switch (permission) {
    case TPermission::Geolocation:
        return {"موقعیت مکانی شما را بداند", "know your location"};
    case TPermission::Notifications:
        return {"به شما اعلان نشان دهد", "show you notifications"};
    case TPermission::Microphone:
        return {"از میکروفون شما استفاده کند", "use your microphone"};
    case TPermission::Camera:
        return {"از دوربین شما استفاده کند", "use your camera"};
    case TPermission::CameraAndMicrophone:
        return {"از دوربین و میکروفون شما استفاده کند", "use your camera and microphone"};
    case TPermission::ScreenCapture:
        return {"از صفحه‌نمایش شما تصویر بگیرد", "capture your screen"};
    case TPermission::ScreenAndAudioCapture:
        return {"از صفحه‌نمایش و صدای رایانهٔ شما ضبط کند", "capture your screen and its sound"};
    case TPermission::ClipboardRead:
        return {"کلیپ‌بورد شما را بخواند", "read your clipboard"};
    case TPermission::PointerLock:
    default:
        return {"نشانگر ماوس را در اختیار بگیرد", "take over your mouse pointer"};
    }
}

// The site as the user knows it: its host, and its port when it is not the usual one.
QString siteName(const QUrl &origin)
{
    const QString host = origin.host().isEmpty() ? origin.toString() : origin.host();
    return origin.port() == -1 ? host : host + QLatin1Char(':') + QString::number(origin.port());
}

} // namespace

void TMainWindowFrm::connectFaults()
{
    connect(Chromium1, &TChromium::OnRenderProcessTerminated, this, &TMainWindowFrm::Chromium1RenderProcessTerminated);
    // A page loading again (by the panel's button, a shortcut or the page's own controls) has a
    // renderer again.
    connect(Chromium1, &TChromium::OnLoadingStateChange, this, [this](int browserId, bool isLoading) {
        if (isLoading)
            delete m_pageGonePanels.take(browserId);
    });
    connect(Chromium1, &TChromium::OnPermissionRequest, this, &TMainWindowFrm::Chromium1PermissionRequest);
    // A page that no longer waits (it went, or withdrew what it asked): its question closes
    // unanswered if it shows, and is not asked if it waits its turn.
    connect(Chromium1, &TChromium::OnPermissionRequestCanceled, this, [this](int requestId) {
        m_permissionQueue.removeIf([requestId](const PendingPermission &p) { return p.requestId == requestId; });
        if (requestId != m_shownPermission)
            return;
        m_shownPermission = 0;
        if (m_permissionBox)
            m_permissionBox->reject();
    });
}

void TMainWindowFrm::Chromium1RenderProcessTerminated(int browserId, TCefTerminationStatus status, int exitCode)
{
    const QString why = QStringLiteral("The page stopped: ") + howItEnded(status, exitCode) + QLatin1Char('.');
    ShowStatusText(why + QStringLiteral(" Reload it to show it again."));
    QWidget *view = Chromium1->BrowserWidget(browserId);
    if (!view)
        return;
    delete m_pageGonePanels.take(browserId);
    auto *panel = new TPageGonePanel(why, view);
    m_pageGonePanels.insert(browserId, panel);
    connect(panel, &TPageGonePanel::reloadClicked, this, [this, browserId] { Chromium1->ReloadBrowser(browserId); });
}

void TMainWindowFrm::Chromium1PermissionRequest(int, int requestId, const QUrl &origin, TPermission permission)
{
    m_permissionQueue.append({requestId, origin, permission});
    // Never inside the engine's call: the question is a modal box.
    QMetaObject::invokeMethod(this, &TMainWindowFrm::AskPermissions, Qt::QueuedConnection);
}

void TMainWindowFrm::AskPermissions()
{
    if (m_askingPermission)
        return; // the box already open asks the rest when it closes
    m_askingPermission = true;
    // Every request is asked: an answer holds for that request alone.
    while (!m_permissionQueue.isEmpty()) {
        const PendingPermission request = m_permissionQueue.takeFirst();
        bool allow = false;
        if (askPermission(request, allow))
            Chromium1->ContinuePermission(request.requestId, allow);
    }
    m_askingPermission = false;
}

bool TMainWindowFrm::askPermission(const PendingPermission &request, bool &allow)
{
    const PermissionTexts texts = textsFor(request.permission);
    const QUrl &origin = request.origin;
    // The site's name is isolated so that its Latin letters do not reorder the Persian sentence.
    const QString site = QChar(0x2068) + siteName(origin) + QChar(0x2069);
    QMessageBox box(QMessageBox::Question, ErrorDisplay::applicationTitle(),
                    QStringLiteral("سایت %1 می‌خواهد %2. اجازه می‌دهید؟").arg(site, QString::fromUtf8(texts.persian))
                        + QLatin1Char('\n')
                        + QStringLiteral("%1 wants to %2. Allow it?").arg(siteName(origin), QLatin1String(texts.english)),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("PermissionBox"));
    box.setLayoutDirection(Qt::RightToLeft);
    QPushButton *allowButton = box.addButton(QStringLiteral("اجازه بده (Allow)"), QMessageBox::AcceptRole);
    QPushButton *deny = box.addButton(QStringLiteral("اجازه نده (Don't allow)"), QMessageBox::RejectRole);
    box.setDefaultButton(deny);
    box.setEscapeButton(deny);
    m_shownPermission = request.requestId;
    m_permissionBox = &box;
    box.exec();
    // Withdrawn while it showed: nobody waits for the answer.
    const bool answered = m_shownPermission == request.requestId;
    m_shownPermission = 0;
    allow = box.clickedButton() == allowButton;
    return answered;
}
