#pragma once
// The program's start-up, shared by the executable and the test runners: settle the process's
// role, run an engine sub-process to its end, or start the engine, the style and the windows.

#include <functional>

class QObject;
class TEngine;
class TMainWindow;

namespace Startup {

// The whole program; returns the process's exit code.
int run(int argc, char **argv);

// The style and the fonts, activated before any window exists so every window is created with them.
void applyLook();

// Start-up up to a running engine, then body() with it, then the engine's shutdown. Sub-processes
// never reach body. beforeEngine runs once the application object exists and before the engine starts
// (the test runners point the agency's hosts at their local server there).
int runWithEngine(int argc, char **argv, const std::function<int(TEngine &engine)> &body,
                  const std::function<void()> &beforeEngine = {});

// The main window's start, the program's and the suites' alike: the main browser is made and asked
// for the home page first, then the window is built around it (not shown) once the page has loaded
// or the site is taking its time, and handed to built, which takes it over. Nothing is built once
// context is gone; the browser goes with it while no window has it.
void startMainWindow(TEngine &engine, QObject *context, const std::function<void(TMainWindow *window)> &built);

} // namespace Startup
