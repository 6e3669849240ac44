#pragma once
// Inside the engine layer only: the view of every browser (main and pop-ups). It hands the
// engine's context-menu requests to its TBrowser instead of showing Qt's menu. UI thread.

#include <QWebEngineView>

#include <functional>

class TBrowserView : public QWebEngineView
{
public:
    using ContextMenuHandler = std::function<void(QContextMenuEvent *event)>;
    explicit TBrowserView(ContextMenuHandler onContextMenu, QWidget *parent = nullptr)
        : QWebEngineView(parent), m_onContextMenu(std::move(onContextMenu))
    {
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override { m_onContextMenu(event); }

private:
    ContextMenuHandler m_onContextMenu;
};
