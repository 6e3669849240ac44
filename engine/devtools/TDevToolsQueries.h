#pragma once
// Inside the engine layer only: what the program asks of the inspected page through its session
// (TDevToolsPageSession, up): its frames, what it shows, the element at a point. done runs once,
// later; ok false when a command fails or times out, or the session goes meanwhile. UI thread.

#include "engine/devtools/TDevToolsMessages.h"

#include <QList>

#include <functional>

class QImage;
class QPoint;
class TDevToolsPageSession;

namespace DevToolsQueries {

// Every frame of the inspected page from the frame trees of its targets: main frame first, each
// frame followed by the frames inside it (those of other processes after those of its own).
void frames(TDevToolsPageSession *session,
            std::function<void(bool ok, const QList<DevToolsMessages::FrameEntry> &frames)> done);
// What the page's compositor shows now, as the view shows it (its device pixels).
void screenshot(TDevToolsPageSession *session, std::function<void(bool ok, const QImage &image)> done);
// Shows the element at point (the inspected view's coordinates, at the page's zoom factor) in the
// front end's Elements panel.
void inspectAt(TDevToolsPageSession *session, const QPoint &point, double zoomFactor);
// A full garbage collection in the page's renderer; nobody waits for it.
void collectGarbage(TDevToolsPageSession *session);

} // namespace DevToolsQueries
