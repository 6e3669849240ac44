#pragma once
// The program's named looks: each is a style sheet in the resources (":/styles/*.qss") whose header
// names it ("@style Name") and gives its palette ("@palette Role #rrggbb"). Activated before any
// window exists so every window is created styled. UI thread.

#include <QString>

class QWidget;

class TStyleManager
{
public:
    // Activates the named style; on failure shows one error box and leaves the default look.
    static bool trySetStyle(const QString &name);
    // Registers the fonts embedded in the resources (":/fonts") and, where the windows' font
    // (Tahoma) is not installed, stands in Vazirmatn UI for it. Before any window exists.
    static void substituteMissingFonts();
    // Where a stand-in with taller lines replaces Tahoma, scales the pixel sizes that the style
    // sheets of window and its children give for Tahoma, so every line keeps the designed
    // height and the fixed-size labels keep their text. Call once the window's controls exist.
    static void fitStandInFonts(QWidget *window);
    // Gives window the style sheet in resource, its sizes for Tahoma fitted as fitStandInFonts
    // fits them. Call before the window's controls exist: one sheet set then costs far less than
    // a sheet on each control set or fitted after they are made.
    static void setWindowSheet(QWidget *window, const QString &resource);
    // The resource holding the named style, or empty when there is none.
    static QString styleResource(const QString &name);
};
