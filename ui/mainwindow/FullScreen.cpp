// A page takes the window to full screen (a video player) and back.
#include "ui/mainwindow/TMainWindow.h"

#include "engine/browser/TWebBrowser.h"
#include "ui/widgets/TKeyRouter.h"

#include <QWindow>

void TMainWindow::connectFullScreen()
{
    connect(m_browser, &TWebBrowser::fullScreenModeChanged, this, &TMainWindow::followPageFullScreen);
    // Escape leaves full screen, as in every browser: a page without an exit control of its own
    // must not keep the user in a frameless window. The page is told and the window follows it.
    m_keyRouter->bind(Qt::Key_Escape, TKeyRouter::Reach::WindowBeforePage, [this] {
        if (!isFullScreen())
            return false;
        m_browser->exitFullScreen();
        return true;
    });
}

void TMainWindow::followPageFullScreen(int, bool fullscreen)
{
    if (fullscreen) {
        NavControlPnl->hide();
        StatusBar->hide();
        if (isMaximized())
            showNormal();
        setFramed(false);
        // The whole screen, panels and task bars included, not only the work area.
        showFullScreen();
    } else {
        setFramed(true);
        showNormal();
        NavControlPnl->show();
        StatusBar->show();
    }
}

void TMainWindow::setFramed(bool framed)
{
    // Changed on the native window as it is: setWindowFlags() would hide and re-create it.
    const Qt::WindowFlags flags = framed ? Qt::Window : Qt::Window | Qt::FramelessWindowHint;
    overrideWindowFlags(flags);
    if (QWindow *window = windowHandle())
        window->setFlags(flags);
}
