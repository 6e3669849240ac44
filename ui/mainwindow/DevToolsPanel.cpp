// The developer tools docked on the right, and the F12 key that shows and hides them: on its
// release, in the window's own controls and in the program's pages (m_keyRouter takes it from where
// it is the program's, and acts once per press).
#include "ui/mainwindow/TMainWindowFrm.h"

#include "engine/browser/TWebBrowser.h"
#include "ui/widgets/TKeyRouter.h"

void TMainWindowFrm::connectDevTools()
{
    m_keyRouter->bind(Qt::Key_F12, TKeyRouter::Reach::ControlsAndPagesOnRelease, [this] {
        // Once the key's own event is over: the page's key event may still be on the stack.
        QMetaObject::invokeMethod(this, &TMainWindowFrm::toggleDevTools, Qt::QueuedConnection);
        return true;
    });
}

void TMainWindowFrm::showDevTools(std::optional<QPoint> inspectAt)
{
    DevTools->setVisible(true);
    DevTools->resize(frameGeometry().width() / 4, DevTools->height());
    m_browser->ShowDevTools(inspectAt, DevTools);
}

void TMainWindowFrm::hideDevTools()
{
    m_browser->CloseDevTools(DevTools);
    DevTools->setVisible(false);
    DevTools->resize(0, DevTools->height());
}

void TMainWindowFrm::toggleDevTools()
{
    if (DevTools->isVisible())
        hideDevTools();
    else
        showDevTools();
}
