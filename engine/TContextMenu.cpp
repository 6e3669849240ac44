/*
 * Appends entries to the menu it was given; triggering an item calls a copy of m_chosen with its
 * command id.
 */
#include "engine/TContextMenu.h"

#include <QAction>
#include <QMenu>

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
