#pragma once
// Drives a page as a user would: real mouse events on the view, with the page's script asked only
// where an element is.

#include <QPoint>
#include <QString>
#include <QVariant>

class QMenu;
class QWebEngineView;
class QWebEnginePage;

namespace PageDriver {

// The script's result, waiting for the engine's answer (invalid after timeoutMs).
QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 10000);
// Waits until the page's document, not the engine's initial empty one, has finished loading.
bool waitForLoaded(QWebEnginePage *page, int timeoutMs = 20000);
// Waits until the page is laid out for the view's present size and has drawn a frame since.
bool waitForDrawn(QWebEngineView *view);
// The centre of the element with the id, in the view's coordinates (null when absent).
QPoint centreOf(QWebEngineView *view, const QString &elementId);
// A left click there, pressed and released as a user does.
bool click(QWebEngineView *view, const QString &elementId);
// Runs the script in the handler of a real click on the page, as a user's action (a pop-up opens
// only for one): a button over the whole view, removed as it is clicked.
bool clickToRun(QWebEngineView *view, const QString &script);
// Moves the mouse over the element.
bool hover(QWebEngineView *view, const QString &elementId);
// A right-click at the point: the context menu that opened for it (null when none came).
QMenu *rightClick(QWebEngineView *view, const QPoint &at);
// Right-clicks and clicks the item with the caption; false (and a warning saying which step
// failed) when no menu came, the item was not in it, the click chose nothing or the menu stayed
// open. A menu that something else closed before the click is opened once more.
bool chooseFromMenu(QWebEngineView *view, const QPoint &at, const QString &caption);

} // namespace PageDriver
