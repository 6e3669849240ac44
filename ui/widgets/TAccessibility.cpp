#include "ui/widgets/TAccessibility.h"

#include "engine/base/TBrowserHost.h"
#include "ui/widgets/TPanel.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Windows that Qt knows only as QWidget: the main window, and the engine's browser hosts that are
// windows of their own (the pop-ups' windows). Dialogs, message boxes and menus have interfaces of
// their own in Qt.
bool plainWindow(const QWidget *widget)
{
    return widget->isWindow()
        && (qobject_cast<const TMainWindow *>(widget) || qobject_cast<const TBrowserHost *>(widget));
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (plainWindow(widget))
        return new QAccessibleWidget(widget, QAccessible::Window);
    // Qt reads a QFrame as a frame, which screen readers announce like a window; a panel only
    // groups controls.
    if (qobject_cast<const TPanel *>(widget))
        return new QAccessibleWidget(widget, QAccessible::Pane);
    return nullptr;
}

} // namespace

void TAccessibility::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}
