// The page context menu: the engine's own menu for the click, the window's items appended to it.
#include "engine/TChromium.h"
#include "engine/TChromiumBrowser.h"

#include "engine/TBrowserView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineContextMenuRequest>

void TMenuModel::AddSeparator()
{
    m_menu->addSeparator();
}

void TMenuModel::AddItem(int commandId, const QString &caption)
{
    QAction *action = m_menu->addAction(caption);
    action->setData(commandId);
    QObject::connect(action, &QAction::triggered, m_menu, [chosen = m_chosen, commandId] { chosen(commandId); });
}

namespace {

TCefContextMenuMediaType mediaTypeOf(QWebEngineContextMenuRequest::MediaType type)
{
    switch (type) {
    case QWebEngineContextMenuRequest::MediaTypeImage:
    case QWebEngineContextMenuRequest::MediaTypeCanvas:
        return CM_MEDIATYPE_IMAGE;
    case QWebEngineContextMenuRequest::MediaTypeVideo:
        return CM_MEDIATYPE_VIDEO;
    case QWebEngineContextMenuRequest::MediaTypeAudio:
        return CM_MEDIATYPE_AUDIO;
    case QWebEngineContextMenuRequest::MediaTypeFile:
        return CM_MEDIATYPE_FILE;
    case QWebEngineContextMenuRequest::MediaTypePlugin:
        return CM_MEDIATYPE_PLUGIN;
    default:
        return CM_MEDIATYPE_NONE;
    }
}

} // namespace

void TChromium::showContextMenu(int browserId, QContextMenuEvent *event)
{
    Browser *browser = browserById(browserId);
    if (!browser || !browser->view)
        return;
    QWebEngineView *view = browser->view;
    TContextMenuParams params;
    if (QWebEngineContextMenuRequest *request = view->lastContextMenuRequest()) {
        params.m_point = request->position();
        params.m_linkUrl = request->linkUrl().toString();
        params.m_sourceUrl = request->mediaUrl().toString();
        params.m_mediaType = mediaTypeOf(request->mediaType());
        params.m_selectionText = request->selectedText();
        params.m_editable = request->isContentEditable();
    } else {
        params.m_point = event->pos();
    }

    QMenu *menu = view->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The engine offers "Inspect" whenever the page has a DevTools page, which the protocol channel
    // always gives it; "Show DevTools" opens them at the clicked element already.
    menu->removeAction(view->pageAction(QWebEnginePage::InspectElement));
    // The menu may outlive its browser (a pop-up closed by its page while the menu is open).
    TMenuModel model(menu, [this, browserId, params](int commandId) {
        if (browserById(browserId))
            emit OnContextMenuCommand(browserId, params, commandId);
    });
    emit OnBeforeContextMenu(browserId, params, model);
    menu->popup(event->globalPos());
}
