#include "engine/browser/TBrowser.h"

#include "engine/browser/TBrowserLoad.h"
#include "engine/browser/TBrowserView.h"
#include "engine/base/TBrowserHost.h"
#include "engine/browser/TClipboardAccess.h"
#include "engine/browser/TPageDialogs.h"
#include "engine/browser/TPagePermissions.h"
#include "engine/devtools/TDevToolsHost.h"
#include "engine/downloads/DownloadTarget.h"
#include "engine/browser/TPopupWindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <memory>
#include <utility>

namespace {

// Hands the engine's pop-up requests to whoever makes browsers, so pop-ups become browsers of their
// own, and the page's script boxes to its TPageDialogs; its clipboard is written after a user's
// action only (TClipboardAccess).
class TBrowserPage : public QWebEnginePage
{
public:
    TBrowserPage(QWebEngineProfile *profile, TBrowser::PopupFactory popups, QObject *parent)
        : QWebEnginePage(profile, parent), m_popups(std::move(popups)), m_dialogs(new TPageDialogs(this))
    {
        new TClipboardAccess(this);
    }
    TPageDialogs *dialogs() const { return m_dialogs; }

protected:
    QWebEnginePage *createWindow(WebWindowType) override { return m_popups(); }
    void javaScriptAlert(const QUrl &origin, const QString &message) override
    {
        m_dialogs->ask(TPageDialogs::Kind::Alert, origin, message);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &message) override
    {
        // The engine asks its leave-this-page question through here too.
        const auto kind = TPageDialogs::isLeaveQuestion(message) ? TPageDialogs::Kind::Leave : TPageDialogs::Kind::Confirm;
        return m_dialogs->ask(kind, origin, message).accepted;
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                          QString *result) override
    {
        const TPageDialogs::Answer answer = m_dialogs->ask(TPageDialogs::Kind::Prompt, origin, message, defaultValue);
        if (result)
            *result = answer.text;
        return answer.accepted;
    }

    // The engine's own chooser starts in the working folder; an upload starts in Documents.
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override
    {
        if (mode != FileSelectOpen && mode != FileSelectOpenMultiple)
            return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
        const QPointer<QWebEngineView> view = QWebEngineView::forPage(this);
        QFileDialog dialog(view ? view->window() : nullptr, QString(), DownloadTarget::documentsFolder());
        dialog.setObjectName(QStringLiteral("PageFileDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(mode == FileSelectOpen ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
        dialog.setNameFilters(nameFiltersFor(acceptedMimeTypes));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }

private:
    // The page's accept list (".pdf", "image/png", "image/*") as the dialog's filters, all files last.
    static QStringList nameFiltersFor(const QStringList &accepted)
    {
        QStringList patterns;
        const QMimeDatabase mimeTypes;
        for (const QString &type : accepted) {
            if (type.startsWith(QLatin1Char('.')))
                patterns << QLatin1Char('*') + type;
            else if (const QMimeType mime = mimeTypes.mimeTypeForName(type); mime.isValid())
                patterns << mime.globPatterns();
        }
        patterns.removeDuplicates();
        QStringList filters;
        if (!patterns.isEmpty())
            filters << QCoreApplication::translate("TBrowser", "Accepted files (%1)")
                           .arg(patterns.join(QLatin1Char(' ')));
        filters << QCoreApplication::translate("TBrowser", "All files (*)");
        return filters;
    }

    TBrowser::PopupFactory m_popups;
    TPageDialogs *m_dialogs;
};

TRenderProcessEnd statusOf(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::KilledTerminationStatus:
        return TRenderProcessEnd::Killed;
    case QWebEnginePage::CrashedTerminationStatus:
        return TRenderProcessEnd::Crashed;
    default:
        return TRenderProcessEnd::AbnormalTermination;
    }
}

} // namespace

TBrowser::TBrowser(int id, bool popup, QWebEngineProfile *profile, Questions questions, QObject *parent)
    : QObject(parent), m_id(id), m_popup(popup), m_questions(std::move(questions))
{
    m_page = new TBrowserPage(profile, m_questions.popup, this);
    m_view = new TBrowserView([this](QContextMenuEvent *event) { showContextMenu(event); });
    m_view->setPage(m_page);
    m_permissions = new TPagePermissions(m_page, this);
    connect(m_permissions, &TPagePermissions::asked, this, &TBrowser::permissionRequest);
    connect(m_permissions, &TPagePermissions::withdrawn, this, &TBrowser::permissionRequestCanceled);
    if (m_popup) {
        auto *window = new TPopupWindow;
        window->resize(800, 600);
        window->setHostedWindow(m_view);
        window->installEventFilter(this);
        m_window = window;
        setUpPopupWindow();
        listenForKeys();
    }
    m_load = new TBrowserLoad(m_page, m_popup, this);
    connect(m_load, &TBrowserLoad::loadingStateChanged, this, &TBrowser::loadingStateChanged);
    connect(m_load, &TBrowserLoad::resourceResponse, this, &TBrowser::resourceResponse);
    connect(m_load, &TBrowserLoad::loadError, this, &TBrowser::loadError);
    connect(m_load, &TBrowserLoad::firstPageLoaded, this, &TBrowser::ensureDevTools, Qt::QueuedConnection);
    connectPage();
}

void TBrowser::setHost(TBrowserHost *host)
{
    if (m_popup || m_keyReceiver || !m_view || !host)
        return;
    host->setHostedWindow(m_view);
    listenForKeys();
}

void TBrowser::listenForKeys()
{
    // Qt WebEngine sends the keys the page did not consume to the view's parent widget: the main
    // browser's host, a pop-up's window.
    m_keyReceiver = m_view->parentWidget();
    m_keyReceiver->installEventFilter(this);
}

TBrowser::~TBrowser()
{
    release();
}

void TBrowser::setUpPopupWindow()
{
    QWidget *window = m_window;
    connect(m_page, &QWebEnginePage::titleChanged, window, &QWidget::setWindowTitle);
    connect(m_page, &QWebEnginePage::geometryChangeRequested, window, [window](const QRect &geometry) {
        // The page asks for its content size; the window frame comes on top of it.
        window->resize(geometry.size().expandedTo(QSize(100, 100)));
        if (geometry.topLeft() != QPoint(0, 0))
            window->move(geometry.topLeft());
    });
    // print() returns to the page before the engine asks for the dialog: a page that prints and
    // closes itself would take the dialog along. Its close waits for the answer.
    connect(m_page, &QWebEnginePage::windowCloseRequested, window, [this, window] {
        if (m_printsPending > 0)
            m_closeAfterPrint = true;
        else
            window->close();
    });
}

void TBrowser::connectPage()
{
    connect(m_page, &QWebEnginePage::linkHovered, this, &TBrowser::statusMessage);
    connect(m_page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        emit fullScreenModeChanged(request.toggleOn());
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                // A renderer that exits cleanly was let go by the engine (the page moved to another
                // process); nothing is lost.
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                // Its document went with it, and so did what it asked.
                m_permissions->withdrawAll();
                emit renderProcessTerminated(statusOf(status), exitCode);
            });
    // window.print() arrives inside the engine's callback; the modal dialog waits for the queue.
    connect(m_page, &QWebEnginePage::printRequested, this, &TBrowser::printLater);
}

void TBrowser::applyPreferences(bool restrictWebRtc)
{
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, restrictWebRtc);
    // Off: Chromium's own blocking then opens a pop-up only for a user's action, one per action.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // An e-ticket served inline shows in the page (frames too), not saved unseen into Documents.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
}

bool TBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && m_popup && event->type() == QEvent::Close)
        emit windowClosed();
    if (watched != m_keyReceiver || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    bool result = false;
    m_questions.unconsumedKey(*static_cast<const QKeyEvent *>(event), result);
    return result;
}

void TBrowser::closeViewPopups()
{
    if (!m_view)
        return;
    // An open <select> list is a pop-up window of the view's own; it would stay behind at the old
    // place. Other pop-ups (the program's menus) are not the engine's to close.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->windowType() != Qt::Popup || !window->isVisible())
            continue;
        for (QObject *owner = window->parent(); owner; owner = owner->parent()) {
            if (owner == m_view) {
                window->close();
                break;
            }
        }
    }
}

// The engine's own menu for the click, the window's items appended to it.
void TBrowser::showContextMenu(QContextMenuEvent *event)
{
    if (!m_view)
        return;
    QWebEngineView *view = m_view;
    TContextMenuParams params;
    const QWebEngineContextMenuRequest *request = view->lastContextMenuRequest();
    params.m_point = request ? request->position() : event->pos();

    QMenu *menu = view->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The engine offers "Inspect" whenever the page has a DevTools page, which the protocol channel
    // always gives it; "Show DevTools" opens them at the clicked element already.
    menu->removeAction(view->pageAction(QWebEnginePage::InspectElement));
    // The menu may outlive its browser (a pop-up closed by its page while the menu is open).
    TMenuModel model(menu, [self = QPointer<TBrowser>(this)] { return self && !self->m_released; });
    m_questions.fillMenu(params, model);
    menu->popup(event->globalPos());
}

void TBrowser::snapshot(std::function<void(bool ok, const QImage &bitmap)> done)
{
    const QPointer<TBrowser> self(this);
    const auto fromView = [self, done] {
        const QImage image = self && self->m_view ? self->m_view->grab().toImage() : QImage();
        done(!image.isNull(), image);
    };
    TDevToolsHost *devTools = ensureDevTools();
    if (!devTools) {
        QMetaObject::invokeMethod(this, fromView, Qt::QueuedConnection);
        return;
    }
    devTools->screenshot([self, done, fromView](bool ok, const QImage &image) {
        if (!self)
            return;
        if (ok)
            done(true, image);
        else
            fromView();
    });
}

void TBrowser::retrieveText(bool html)
{
    // A page that goes away answers its pending requests with empty text; that is no result.
    auto deliver = [self = QPointer<TBrowser>(this)](const QString &text) {
        if (self && !self->m_released)
            emit self->textRetrieved(text);
    };
    if (html)
        m_page->toHtml(deliver);
    else
        m_page->toPlainText(deliver);
}

void TBrowser::printLater()
{
    ++m_printsPending;
    QMetaObject::invokeMethod(this, &TBrowser::print, Qt::QueuedConnection);
}

void TBrowser::print()
{
    if (!m_view) {
        printDone();
        return;
    }
    QPointer<TBrowser> self = this;
    QPointer<QWebEngineView> view = m_view;
    // 300 dpi is what a printer needs: at the high-resolution mode's 1200 the engine spent most of
    // a minute rasterising one page.
    auto printer = std::make_shared<QPrinter>();
    printer->setResolution(PrintResolution);
    // On the heap: a pop-up closed by its page takes the dialog with it.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), view);
    dialog->setObjectName(QStringLiteral("PrintDialog"));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog;
    // The browser may have gone with its window while the dialog was up.
    if (!self)
        return;
    if (!accepted || !view) {
        printDone();
        return;
    }
    // The engine prints on a thread of its own after print() has returned, and goes on if the
    // view is closed meanwhile: the printer lives until the view reports the end, or with the
    // application. A page's own close waits for that end: the engine fails on a page closed while
    // it prints.
    auto *job = new QObject(QCoreApplication::instance());
    connect(view, &QWebEngineView::printFinished, job, [job, printer] { job->deleteLater(); });
    connect(view, &QWebEngineView::printFinished, this, &TBrowser::printDone, Qt::SingleShotConnection);
    view->print(printer.get());
}

void TBrowser::printDone()
{
    if (--m_printsPending == 0 && m_closeAfterPrint && m_window)
        m_window->close();
}

TDevToolsHost *TBrowser::ensureDevTools()
{
    if (m_devTools || m_popup || m_released)
        return m_devTools;
    m_devTools = new TDevToolsHost(m_page, this);
    m_load->useDevTools(m_devTools);
    emit devToolsCreated(m_devTools);
    return m_devTools;
}

void TBrowser::useDevTools(TDevToolsHost *host)
{
    if (m_load)
        m_load->useDevTools(host);
}

std::optional<TPermissionRequest> TBrowser::oldestPermissionRequest() const
{
    return m_permissions->oldest();
}

bool TBrowser::continuePermission(int requestId, bool allow)
{
    return m_permissions->answer(requestId, allow);
}

void TBrowser::release()
{
    if (m_released)
        return;
    m_released = true;
    // A box of the page may be up, the engine's call waiting on it below on this thread's stack:
    // the box closes, and the view, its window and the page go once that call has returned.
    auto *page = static_cast<TBrowserPage *>(m_page);
    const bool inDialog = page->dialogs()->isAsking();
    page->dialogs()->dismiss();
    delete std::exchange(m_devTools, nullptr);
    // Views first, then pages: a page must not outlive the profile, and a view must not keep a
    // deleted page.
    if (QWebEngineView *view = m_view) {
        m_view = nullptr;
        if (inDialog) {
            view->hide();
            view->deleteLater();
        } else {
            view->setPage(nullptr);
            delete view;
        }
    }
    if (m_keyReceiver)
        m_keyReceiver->removeEventFilter(this);
    if (inDialog && m_window) {
        m_window->hide();
        m_window->deleteLater();
    } else {
        delete m_window;
    }
    m_permissions->withdrawAll();
    m_page->disconnect(m_permissions);
    // What the page says as it goes is no longer this browser's to report.
    delete std::exchange(m_load, nullptr);
    m_page->disconnect(this);
    if (inDialog) {
        m_page->setParent(nullptr); // this browser goes now
        std::exchange(m_page, nullptr)->deleteLater();
    }
    else
        delete std::exchange(m_page, nullptr);
}
