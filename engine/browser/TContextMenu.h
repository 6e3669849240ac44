#pragma once
// What the context-menu events hand to the window: the parameters of one right-click and the menu
// being built for it. UI thread; both live only while the event that carries them runs.

#include <QPoint>
#include <QString>

#include <functional>

class QMenu;
class QObject;

class TContextMenuParams
{
public:
    // The click point in the browser view's coordinates.
    QPoint point() const { return m_point; }

private:
    friend class TBrowser;
    QPoint m_point;
};

// The engine's menu for one right-click, already holding the engine's own items.
class TMenuModel
{
public:
    // Both append to the end of the menu. A chosen item's action runs on receiver once the menu
    // has closed and the engine's menu event has returned, so it may open a dialog; not at all
    // when receiver or the menu's browser is gone by then.
    void addSeparator();
    void addItem(const QString &caption, QObject *receiver, std::function<void()> action);

private:
    friend class TBrowser;
    TMenuModel(QMenu *menu, std::function<bool()> browserAlive)
        : m_menu(menu), m_browserAlive(std::move(browserAlive))
    {
    }
    QMenu *m_menu;
    std::function<bool()> m_browserAlive;
};
