// The developer tools docked on the right, and the F12 key that shows and hides them: on its
// release, in the window's own controls and in the program's pages (KeyRouter1 takes it from where
// it is the program's, and acts once per press).
#include "ui/main/TMainWindowFrm.h"

#include "engine/TChromium.h"
#include "ui/TKeyRouter.h"

#include <climits>

void TMainWindowFrm::connectDevTools()
{
    KeyRouter1->bind(Qt::Key_F12, TKeyRouter::Reach::ControlsAndPagesOnRelease, [this] {
        F12Released();
        return true;
    });
}

void TMainWindowFrm::ShowDevToolsAt(const QPoint &point)
{
    DevTools->setVisible(true);
    DevTools->resize(frameGeometry().width() / 4, DevTools->height());
    Chromium1->ShowDevTools(point, DevTools);
}

void TMainWindowFrm::ShowDevToolsPanel()
{
    ShowDevToolsAt(QPoint(INT_MIN, INT_MIN));
}

void TMainWindowFrm::HideDevToolsPanel()
{
    Chromium1->CloseDevTools(DevTools);
    DevTools->setVisible(false);
    DevTools->resize(0, DevTools->height());
}

void TMainWindowFrm::ShowDevToolsMsg(const TCommandMessage &msg)
{
    ShowDevToolsAt(QPoint(int(msg.wParam() >> 16), int(msg.wParam() & 0xFFFF)));
}

void TMainWindowFrm::DevTools1Click()
{
    if (DevTools->isVisible())
        HideDevToolsPanel();
    else
        ShowDevToolsPanel();
}

void TMainWindowFrm::F12Released()
{
    if (DevTools->isVisible())
        postMessage(MSG_HIDE_DEVTOOLS);
    else
        postMessage(MSG_SHOW_DEVTOOLS, 0);
}
