/*
 * Walks the visible items of a menu once and adds a line of text for each thing a user would find
 * wrong, calling itself for submenus so that their findings join the same list.
 */
#include "MenuCheck.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QSet>

namespace MenuCheck {

QStringList problems(QMenu *menu)
{
    QStringList found;
    QList<QAction *> shown;
    for (QAction *action : menu->actions())
        if (action->isVisible())
            shown << action;
    // Each call has its own set, so a submenu may repeat a caption of its parent.
    QSet<QString> captions;
    const QFontMetrics metrics(menu->font());
    // Positions count visible items only: with A, separator, separator, B shown, the second
    // separator is reported "at 2 of 4".
    for (int i = 0; i < shown.size(); ++i) {
        QAction *action = shown[i];
        if (action->isSeparator()) {
            // A menu that collapses them shows none at its ends and one of several in a row.
            if (!menu->separatorsCollapsible() && (i == 0 || i == shown.size() - 1 || shown[i - 1]->isSeparator()))
                found << QStringLiteral("a separator at %1 of %2").arg(i).arg(shown.size());
            continue;
        }
        const QString caption = action->text();
        if (caption.isEmpty()) {
            found << QStringLiteral("an item without a caption at %1").arg(i);
            continue;
        }
        if (captions.contains(caption))
            found << QStringLiteral("\"%1\" twice").arg(caption);
        captions.insert(caption);
        if (!action->isEnabled())
            found << QStringLiteral("\"%1\" does not answer").arg(caption);
        // The mnemonic mark takes no width on screen: "&Open" is measured as "Open".
        const QString drawn = QString(caption).remove(QLatin1Char('&'));
        if (metrics.horizontalAdvance(drawn) > menu->actionGeometry(action).width())
            found << QStringLiteral("\"%1\" cut short").arg(caption);
        if (QMenu *sub = action->menu()) {
            for (const QString &problem : problems(sub))
                found << caption + QStringLiteral(": ") + problem;
        }
    }
    return found;
}

} // namespace MenuCheck
