#pragma once
// The program's start-up, shared by the executable and the test runners: settle the process's
// role, run an engine sub-process to its end, or start the engine, the style and the windows.

#include <functional>

class TEngine;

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

} // namespace Startup
