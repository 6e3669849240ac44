#pragma once
// The program's own Chromium switches and where they go: into QTWEBENGINE_CHROMIUM_FLAGS for the
// browser process (Qt WebEngine reads them there) and onto the argv of every sub-process the engine
// starts from this executable. Pure functions; any thread.

#include <QByteArray>
#include <QStringList>
#include <string>
#include <vector>

namespace EngineSwitches {

// True when Chromium's sandbox can run here: not as root (Chromium refuses it) and with user
// namespaces available.
bool sandboxAvailable();

// The switches, in the order they are added; "--no-sandbox" last and only when needed.
QStringList programSwitches(bool sandboxAvailable);

// Splits QTWEBENGINE_CHROMIUM_FLAGS the way the engine does (double quotes group), and joins back:
// a value with blanks is quoted; a switch with a double quote cannot be written so that the engine
// reads it back as one, and is left out. The program reads and writes the variable only so.
QStringList split(const QString &flags);
QString join(const QStringList &switches);
// The switches this process's engine starts with (QTWEBENGINE_CHROMIUM_FLAGS).
QStringList inForce();
// The value of the last "--name=value" among switches: null when the switch is absent, empty for a
// bare "--name", as the engine reads it.
QString value(const QStringList &switches, const QString &name);

// QTWEBENGINE_CHROMIUM_FLAGS with the switches appended; what the user already set is kept, and a
// switch the user set already (by name) is not added again so the user's value wins. A value with
// blanks is quoted, as the engine reads the variable.
QByteArray appendToFlags(const QByteArray &existingFlags, const QStringList &switches);

// The browser process's arguments after --webEngineArgs (Qt WebEngine's place for Chromium
// switches on the command line).
QStringList commandLineSwitches(int argc, const char *const *argv);

// A sub-process's argv with the switches it lacks appended (argv[0] first, order kept).
std::vector<std::string> withSwitches(int argc, const char *const *argv, const QStringList &switches);

// The value of "--type=" in argv, or empty for the browser process.
QByteArray processType(int argc, const char *const *argv);

// The one line the browser process writes on stderr when the engine's renderers will run without
// the sandbox, saying why; empty while they run in it. flags: the switches the engine starts with;
// disabledByEnvironment: QTWEBENGINE_DISABLE_SANDBOX is set.
QByteArray sandboxNotice(const QByteArray &flags, bool disabledByEnvironment, bool root, bool userNamespaces);
// The same for this process, once prepareBrowserProcess has set the engine's switches.
QByteArray sandboxNotice();

} // namespace EngineSwitches
