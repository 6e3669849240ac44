#pragma once
// A menu as its user finds it, whatever its items are: what would look wrong in it.

#include <QStringList>

class QMenu;

namespace MenuCheck {

// An item without a caption or with one cut short, an item that does not answer, the same caption
// twice, a separator shown at an end or beside another; the same for its submenus. Empty when
// none.
QStringList problems(QMenu *menu);

} // namespace MenuCheck
