#pragma once
// Brings the main window up as a user sees it at start: shown, its browser created and the home
// site loaded. UI thread.

class TMainWindowFrm;

namespace MainWindowDriver {

// Shows the window and waits until its browser shows the loaded home site; false after timeoutMs.
bool showAndWaitForHome(TMainWindowFrm *window, int timeoutMs = 20000);

} // namespace MainWindowDriver
