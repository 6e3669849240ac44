#pragma once
// What TBrowserList asks the window for every browser alike, each answered by one handler: the
// menu to fill on a right-click, and whether to swallow a key the page did not consume.

#include "engine/base/TOwnedHandler.h"
#include "engine/browser/TContextMenu.h"

class QKeyEvent;

// A right-click in a browser: the engine's own menu is in the model; the handler may append to it.
using TContextMenuHandler = TOwnedHandler<int, const TContextMenuParams &, TMenuModel &>;
// A key the page of a browser did not consume; setting the bool true swallows it.
using TKeyEventHandler = TOwnedHandler<int, const QKeyEvent &, bool &>;
