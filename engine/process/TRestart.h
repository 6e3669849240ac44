#pragma once
// Starting the program anew for a proxy the engine takes only when it starts: what the new program
// is started with, and what it carries over from the old one that no switch may carry (the system's
// proxy, the custom header). The carried-over state travels in a file only the user can read, named
// by an environment variable; the new program reads it once at start and deletes it. Never on a
// command line, where every user of the machine can read it.

#include "engine/base/TRestartState.h"

#include <QString>
#include <QStringList>

namespace Restart {

// The environment variable that names the carried-over file.
extern const char *const CarryVariable;

// The new program's arguments: the old one's as it was started (Qt's own options included), less
// every proxy switch after --webEngineArgs.
QStringList arguments(const QStringList &original);
// The new engine's switches: those in force less every proxy switch, then proxySwitches.
QStringList engineSwitches(const QStringList &inForce, const QStringList &proxySwitches);

// Writes carried into a new file of the user's own in the temporary folder; its path, or empty
// (and error set) when it could not be written.
QString writeCarried(const TCarriedOver &carried, QString *error);
// Browser process at start: reads the file the variable names, when it is one writeCarried made
// (in the temporary folder, a plain file of this user's), and unsets the variable so that no
// sub-process sees it. fileName gets the file's path, to be deleted once the engine runs.
TCarriedOver takeCarried(QString *fileName);

} // namespace Restart
