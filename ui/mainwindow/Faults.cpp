// When a page's renderer ends, and what pages ask to be allowed.
#include "ui/mainwindow/TMainWindowFrm.h"

#include "ui/widgets/ErrorDisplay.h"
#include "ui/widgets/TPageGonePanel.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// What happened to a page's renderer, in a sentence of its own.
QString whyStopped(TRenderProcessEnd status, int exitCode)
{
    const QString code = UiLanguage::number(exitCode);
    switch (status) {
    case TS_PROCESS_WAS_KILLED:
        return TMainWindowFrm::tr("The page stopped: its renderer was killed (signal %1).").arg(code);
    case TS_PROCESS_CRASHED:
        return TMainWindowFrm::tr("The page stopped: its renderer crashed (code %1).").arg(code);
    case TS_ABNORMAL_TERMINATION:
    default:
        return TMainWindowFrm::tr("The page stopped: its renderer ended with code %1.").arg(code);
    }
}

// The question for what the site (%1) wants.
const char *questionFor(TPermission permission)
{
    switch (permission) {
    case TPermission::Geolocation:
        return QT_TRANSLATE_NOOP("TMainWindowFrm", "%1 wants to know your location. Allow it?");
    case TPermission::Notifications:
        return QT_TRANSLATE_NOOP("TMainWindowFrm", "%1 wants to show you notifications. Allow it?");
    case TPermission::Microphone:
        return QT_TRANSLATE_NOOP("TMainWindowFrm", "%1 wants to use your microphone. Allow it?");
    case TPermission::Camera:
        return QT_TRANSLATE_NOOP("TMainWindowFrm", "%1 wants to use your camera. Allow it?");
    case TPermission::CameraAndMicrophone:
        return QT_TRANSLATE_NOOP("TMainWindowFrm", "%1 wants to use your camera and microphone. Allow it?");
    case TPermission::ScreenCapture:
        return QT_TRANSLATE_NOOP("TMainWindowFrm", "%1 wants to capture your screen. Allow it?");
    case TPermission::ScreenAndAudioCapture:
        return QT_TRANSLATE_NOOP("TMainWindowFrm", "%1 wants to capture your screen and its sound. Allow it?");
    case TPermission::ClipboardRead:
        return QT_TRANSLATE_NOOP("TMainWindowFrm", "%1 wants to read your clipboard. Allow it?");
    case TPermission::PointerLock:
    default:
        return QT_TRANSLATE_NOOP("TMainWindowFrm", "%1 wants to take over your mouse pointer. Allow it?");
    }
}

// A button of the question: the window speaks Persian, so the Persian stands first, with the
// language installed beside it where that is another.
QString answerCaption(const char *sourceText)
{
    const QString persian = UiLanguage::persianText("TMainWindowFrm", sourceText);
    if (UiLanguage::persian())
        return persian;
    return persian + QStringLiteral(" (") + TMainWindowFrm::tr(sourceText) + QLatin1Char(')');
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
    connect(m_browser, &TWebBrowser::OnRenderProcessTerminated, this, &TMainWindowFrm::onRenderProcessTerminated);
    // A page loading again (by the panel's button, a shortcut or the page's own controls) has a
    // renderer again.
    connect(m_browser, &TWebBrowser::OnLoadingStateChange, this, [this](int browserId, bool isLoading) {
        if (isLoading)
            delete m_pageGonePanels.take(browserId);
    });
    connect(m_browser, &TWebBrowser::OnPermissionRequest, this, &TMainWindowFrm::onPermissionRequest);
    // A page that no longer waits (it went, or withdrew what it asked): its question closes
    // unanswered if it shows, and is not asked if it waits its turn.
    connect(m_browser, &TWebBrowser::OnPermissionRequestCanceled, this, [this](int requestId) {
        m_permissionQueue.removeIf([requestId](const PendingPermission &p) { return p.requestId == requestId; });
        if (requestId != m_shownPermission)
            return;
        m_shownPermission = 0;
        if (m_permissionBox)
            m_permissionBox->reject();
    });
}

void TMainWindowFrm::onRenderProcessTerminated(int browserId, TRenderProcessEnd status, int exitCode)
{
    const QString why = whyStopped(status, exitCode);
    ShowStatusText(tr("%1 Reload it to show it again.").arg(why));
    QWidget *view = m_browser->BrowserWidget(browserId);
    if (!view)
        return;
    delete m_pageGonePanels.take(browserId);
    auto *panel = new TPageGonePanel(why, view);
    m_pageGonePanels.insert(browserId, panel);
    connect(panel, &TPageGonePanel::reloadClicked, this, [this, browserId] { m_browser->ReloadBrowser(browserId); });
}

void TMainWindowFrm::onPermissionRequest(int, int requestId, const QUrl &origin, TPermission permission)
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
            m_browser->ContinuePermission(request.requestId, allow);
    }
    m_askingPermission = false;
}

bool TMainWindowFrm::askPermission(const PendingPermission &request, bool &allow)
{
    const char *question = questionFor(request.permission);
    const QString site = siteName(request.origin);
    // The site's name is isolated so that its Latin letters do not reorder the Persian sentence.
    const QString persian =
        UiLanguage::persianText("TMainWindowFrm", question).arg(QChar(0x2068) + site + QChar(0x2069));
    // Asked in Persian, as the window speaks, and beneath it in the language installed.
    const QString text = UiLanguage::persian() ? persian : persian + QLatin1Char('\n') + tr(question).arg(site);
    QMessageBox box(QMessageBox::Question, ErrorDisplay::applicationTitle(), text, QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("PermissionBox"));
    box.setLayoutDirection(Qt::RightToLeft);
    QPushButton *allowButton = box.addButton(answerCaption(QT_TRANSLATE_NOOP("TMainWindowFrm", "Allow")),
                                             QMessageBox::AcceptRole);
    QPushButton *deny = box.addButton(answerCaption(QT_TRANSLATE_NOOP("TMainWindowFrm", "Don't allow")),
                                      QMessageBox::RejectRole);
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
