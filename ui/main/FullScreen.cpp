// A page takes the window to full screen (a video player) and back.
#include "ui/main/TMainWindowFrm.h"

#include "engine/TChromium.h"

#include <QWindow>

void TMainWindowFrm::Chromium1FullScreenModeChange(int, bool fullscreen)
{
    if (fullscreen) {
        NavControlPnl->hide();
        StatusBar1->hide();
        if (isMaximized())
            showNormal();
        setFramed(false);
        showMaximized();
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
