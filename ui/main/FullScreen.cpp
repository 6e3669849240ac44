// A page takes the window to full screen (a video player) and back.
#include "ui/main/TMainWindowFrm.h"

#include "engine/TChromium.h"
#include "ui/TKeyRouter.h"

#include <QWindow>

void TMainWindowFrm::connectFullScreen()
{
    connect(Chromium1, &TChromium::OnFullScreenModeChange, this, &TMainWindowFrm::Chromium1FullScreenModeChange);
    // Escape leaves full screen, as in every browser: a page without an exit control of its own
    // must not keep the user in a frameless window. The page is told and the window follows it.
    KeyRouter1->bind(Qt::Key_Escape, TKeyRouter::Reach::WindowBeforePage, [this] {
        if (!isFullScreen())
            return false;
        Chromium1->ExitFullScreen();
        return true;
    });
}

void TMainWindowFrm::Chromium1FullScreenModeChange(int, bool fullscreen)
{
    if (fullscreen) {
        NavControlPnl->hide();
        StatusBar1->hide();
        if (isMaximized())
            showNormal();
        setFramed(false);
        // The whole screen, panels and task bars included, not only the work area.
        showFullScreen();
    } else {
        setFramed(true);
        showNormal();
        NavControlPnl->show();
        StatusBar1->show();
    }
}

void TMainWindowFrm::setFramed(bool framed)
{
    // Changed on the native window as it is: setWindowFlags() would hide and re-create it.
    const Qt::WindowFlags flags = framed ? Qt::Window : Qt::Window | Qt::FramelessWindowHint;
    overrideWindowFlags(flags);
    if (QWindow *window = windowHandle())
        window->setFlags(flags);
}
