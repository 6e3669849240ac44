#pragma once
// The check made before the engine starts: its resource files and locales are where Qt WebEngine
// will look for them, and the Qt WebEngine found at run time is the one this program was built
// against or a newer one of the same major version (an older one lacks what the program calls).
// A failure here would otherwise surface as a blank or crashing browser later.

#include <QString>

namespace EngineFiles {

struct Location {
    QString resources; // folder of the .pak files
    QString locales;   // folder of the per-language .pak files
};

// Where Qt WebEngine looks first: QTWEBENGINE_RESOURCES_PATH / QTWEBENGINE_LOCALES_PATH when set and
// not empty, otherwise Qt's data and translations folders.
Location expectedLocation();

// Whether a program built against builtVersion runs on runtimeVersion.
bool versionSupported(const QString &runtimeVersion, const QString &builtVersion);

// An explanation for the user, or empty when the engine can start.
QString problem(const Location &location, const QString &runtimeVersion, const QString &builtVersion);

// problem() for this installation.
QString problemHere();

} // namespace EngineFiles
