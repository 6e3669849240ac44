#pragma once
// What the context-menu events hand to the window: the parameters of one right-click and the menu
// being built for it. UI thread; both live only while the event that carries them runs.

#include <QPoint>
#include <QString>

#include <functional>

class QMenu;

enum TCefContextMenuMediaType {
    CM_MEDIATYPE_NONE,
    CM_MEDIATYPE_IMAGE,
    CM_MEDIATYPE_VIDEO,
    CM_MEDIATYPE_AUDIO,
    CM_MEDIATYPE_FILE,
    CM_MEDIATYPE_PLUGIN,
};

class TContextMenuParams
{
public:
    // The click point in the browser view's coordinates.
    int GetXCoord() const { return m_point.x(); }
    int GetYCoord() const { return m_point.y(); }
    QString GetLinkUrl() const { return m_linkUrl; }
    TCefContextMenuMediaType GetMediaType() const { return m_mediaType; }
    QString GetSelectionText() const { return m_selectionText; }
    bool IsEditable() const { return m_editable; }

private:
    friend class TBrowser;
    QPoint m_point;
    QString m_linkUrl;
    TCefContextMenuMediaType m_mediaType = CM_MEDIATYPE_NONE;
    QString m_selectionText;
    bool m_editable = false;
};

// The engine's menu for one right-click, already holding the engine's own items.
class TMenuModel
{
public:
    // Both append to the end of the menu.
    void AddSeparator();
    void AddItem(int commandId, const QString &caption);

private:
    friend class TBrowser;
    TMenuModel(QMenu *menu, std::function<void(int commandId)> chosen)
        : m_menu(menu), m_chosen(std::move(chosen))
    {
    }
    QMenu *m_menu;
    std::function<void(int commandId)> m_chosen;
};
