#pragma once
// The program's named looks: each is a style sheet in the resources (":/styles/*.qss") whose header
// names it ("@style Name") and gives its palette ("@palette Role #rrggbb"). Activated before any
// window exists so every window is created styled. UI thread.

#include <QString>

class TStyleManager
{
public:
    // Activates the named style; on failure shows one error box and leaves the default look.
    static bool TrySetStyle(const QString &name);
    // Where the windows' font (Tahoma) is not installed, stands in faces with the same compact
    // line height for Persian text, so the designed labels keep their lines.
    static void SubstituteMissingFonts();
    // The resource holding the named style, or empty when there is none.
    static QString styleResource(const QString &name);
};
