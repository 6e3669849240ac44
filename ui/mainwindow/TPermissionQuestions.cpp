#include "ui/mainwindow/TPermissionQuestions.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"
#include "ui/widgets/ErrorDisplay.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// The question for what the site (%1) wants.
const char *questionFor(TPermission permission)
{
    switch (permission) {
    case TPermission::Geolocation:
        return QT_TRANSLATE_NOOP("TPermissionQuestions", "%1 wants to know your location. Allow it?");
    case TPermission::Notifications:
        return QT_TRANSLATE_NOOP("TPermissionQuestions", "%1 wants to show you notifications. Allow it?");
    case TPermission::Microphone:
        return QT_TRANSLATE_NOOP("TPermissionQuestions", "%1 wants to use your microphone. Allow it?");
    case TPermission::Camera:
        return QT_TRANSLATE_NOOP("TPermissionQuestions", "%1 wants to use your camera. Allow it?");
    case TPermission::CameraAndMicrophone:
        return QT_TRANSLATE_NOOP("TPermissionQuestions", "%1 wants to use your camera and microphone. Allow it?");
    case TPermission::ScreenCapture:
        return QT_TRANSLATE_NOOP("TPermissionQuestions", "%1 wants to capture your screen. Allow it?");
    case TPermission::ScreenAndAudioCapture:
        return QT_TRANSLATE_NOOP("TPermissionQuestions", "%1 wants to capture your screen and its sound. Allow it?");
    case TPermission::ClipboardRead:
        return QT_TRANSLATE_NOOP("TPermissionQuestions", "%1 wants to read your clipboard. Allow it?");
    case TPermission::PointerLock:
    default:
        return QT_TRANSLATE_NOOP("TPermissionQuestions", "%1 wants to take over your mouse pointer. Allow it?");
    }
}

// A button of the question: the window speaks Persian, so the Persian stands first, with the
// language installed beside it where that is another.
QString answerCaption(const char *sourceText)
{
    const QString persian = UiLanguage::persianText("TPermissionQuestions", sourceText);
    if (UiLanguage::persian())
        return persian;
    return persian + QStringLiteral(" (") + TPermissionQuestions::tr(sourceText) + QLatin1Char(')');
}

// The site as the user knows it: its host, and its port when it is not the usual one.
QString siteName(const QUrl &origin)
{
    const QString host = origin.host().isEmpty() ? origin.toString() : origin.host();
    return origin.port() == -1 ? host : host + QLatin1Char(':') + QString::number(origin.port());
}

} // namespace

TPermissionQuestions::TPermissionQuestions(TWebBrowser *browser, QWidget *window)
    : QObject(window), m_browser(browser), m_window(window)
{
    connect(m_browser, &TWebBrowser::permissionRequested, this, [this] {
        // Never inside the engine's call: the question is a modal box.
        QMetaObject::invokeMethod(this, &TPermissionQuestions::askWaiting, Qt::QueuedConnection);
    });
    // A page that no longer waits (it went, or withdrew what it asked): the engine forgets the
    // question, and if it shows it closes unanswered.
    connect(m_browser, &TWebBrowser::permissionRequestCanceled, this, [this](int requestId) {
        if (requestId != m_shown)
            return;
        m_shown = 0;
        if (m_box)
            m_box->reject();
    });
}

void TPermissionQuestions::askWaiting()
{
    if (m_asking)
        return; // the box already open asks the rest when it closes
    m_asking = true;
    // An answered or withdrawn question is no longer the engine's, so each turn takes the next.
    while (const std::optional<TPermissionRequest> request = m_browser->nextPermissionRequest()) {
        bool allow = false;
        if (ask(*request, allow))
            m_browser->continuePermission(request->requestId, allow);
    }
    m_asking = false;
}

bool TPermissionQuestions::ask(const TPermissionRequest &request, bool &allow)
{
    const char *question = questionFor(request.permission);
    const QString site = siteName(request.origin);
    // The site's name is isolated so that its Latin letters do not reorder the Persian sentence.
    const QString persian =
        UiLanguage::persianText("TPermissionQuestions", question).arg(QChar(0x2068) + site + QChar(0x2069));
    // Asked in Persian, as the window speaks, and beneath it in the language installed.
    const QString text =
        UiLanguage::persian() ? persian : persian + QLatin1Char('\n') + TPermissionQuestions::tr(question).arg(site);
    QMessageBox box(QMessageBox::Question, ErrorDisplay::applicationTitle(), text, QMessageBox::NoButton, m_window);
    box.setObjectName(QStringLiteral("PermissionBox"));
    box.setLayoutDirection(Qt::RightToLeft);
    QPushButton *allowButton = box.addButton(answerCaption(QT_TRANSLATE_NOOP("TPermissionQuestions", "Allow")),
                                             QMessageBox::AcceptRole);
    QPushButton *deny = box.addButton(answerCaption(QT_TRANSLATE_NOOP("TPermissionQuestions", "Don't allow")),
                                      QMessageBox::RejectRole);
    box.setDefaultButton(deny);
    box.setEscapeButton(deny);
    m_shown = request.requestId;
    m_box = &box;
    box.exec();
    // Withdrawn while it showed: nobody waits for the answer.
    const bool answered = m_shown == request.requestId;
    m_shown = 0;
    allow = box.clickedButton() == allowButton;
    return answered;
}
