#include "ui/TAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Windows whose most derived class Qt knows only as QWidget: the main window and the pop-ups'
// windows. Dialogs, message boxes and menus have interfaces of their own in Qt.
const char *const PlainWindows[] = {"TMainWindowFrm", "TPopupWindow"};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (widget->isWindow()) {
        for (const char *name : PlainWindows)
            if (className == QLatin1String(name))
                return new QAccessibleWidget(widget, QAccessible::Window);
    }
    // Qt reads a QFrame as a frame, which screen readers announce like a window; a panel only
    // groups controls.
    if (className == QLatin1String("TPanel"))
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
