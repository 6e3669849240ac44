#include "engine/browser/TContextMenu.h"

#include <QAction>
#include <QMenu>

void TMenuModel::addSeparator()
{
    m_menu->addSeparator();
}

void TMenuModel::addItem(const QString &caption, QObject *receiver, std::function<void()> action)
{
    QAction *item = m_menu->addAction(caption);
    QObject::connect(item, &QAction::triggered, receiver,
                     [receiver, alive = m_browserAlive, action = std::move(action)] {
                         QMetaObject::invokeMethod(receiver, [alive, action] {
                             if (alive())
                                 action();
                         }, Qt::QueuedConnection);
                     });
}
