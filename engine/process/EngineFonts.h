#pragma once
// The program's own fonts for the pages it shows. The engine finds fonts through fontconfig, in
// every process of its own, and never sees the fonts registered with Qt; so the folder of the
// program's font files, with a fontconfig configuration that adds it to the system's, is handed
// to the engine before it starts. Browser process, before the application object.

#include <QString>

namespace EngineFonts {

// The family a page gets where it names none (or a generic sans-serif): the bundled face of the
// window's own text, which carries Persian well.
inline constexpr char PageFamily[] = "Vazirmatn UI";

// Where the program's fonts are: in the installed program's data (executable is its path), or else
// in a fonts folder beside it, as the build folder has them; empty when neither is there.
QString folder(const QString &executable);

// Points fontconfig (FONTCONFIG_FILE), for this process and every one it starts, at the
// configuration in folder, unless the user set FONTCONFIG_FILE. False when nothing was changed.
bool useFolder(const QString &folder);

} // namespace EngineFonts
