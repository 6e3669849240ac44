// The developer tools docked on the right, and the F12 key.
//
// Keys: the browser views hand keys to the page first; what the page does not consume comes back
// as Chromium1's OnKeyEvent (the engine's key event after the page; nothing is needed before the
// page, as every unconsumed key comes back). Keys for the window's own controls come through
// ApplicationEvents1, which leaves alone everything inside a browser host (the browser's keys come
// through OnKeyEvent, the developer tools' keys are theirs) and every other window (pop-ups report
// through OnKeyEvent too). So each F12 is seen once.
#include "ui/main/TMainWindowFrm.h"

#include "engine/TChromium.h"
#include "ui/TApplicationEvents.h"

#include <climits>

void TMainWindowFrm::connectDevTools()
{
    Chromium1->setKeyEventHandler(this, &TMainWindowFrm::Chromium1KeyEvent);
    ApplicationEvents1 = new TApplicationEvents(this);
    ApplicationEvents1->setObjectName(QStringLiteral("ApplicationEvents1"));
    ApplicationEvents1->setOnMessage([this](QWidget *receiver, const TNativeKeyMessage &Msg, bool &Handled) {
        ApplicationEvents1Message(receiver, Msg, Handled);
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

void TMainWindowFrm::HideDevToolsMsg()
{
    HideDevToolsPanel();
}

void TMainWindowFrm::DevTools1Click()
{
    if (DevTools->isVisible())
        HideDevToolsPanel();
    else
        ShowDevToolsPanel();
}

void TMainWindowFrm::Chromium1KeyEvent(int, const TNativeKeyMessage &osEvent, bool &Result)
{
    Result = false;
    if (osEvent.message == TNativeKeyMessage::KeyDown)
        HandleF12Down(osEvent, Result);
    else if (osEvent.message == TNativeKeyMessage::KeyUp)
        HandleF12Up(osEvent, Result);
}

void TMainWindowFrm::ApplicationEvents1Message(QWidget *receiver, const TNativeKeyMessage &Msg, bool &Handled)
{
    if (receiver != this && !isAncestorOf(receiver))
        return;
    for (QWidget *widget = receiver; widget && widget != this; widget = widget->parentWidget())
        if (qobject_cast<TCEFWindowParent *>(widget))
            return;
    if (Msg.message == TNativeKeyMessage::KeyDown)
        HandleF12Down(Msg, Handled);
    else if (Msg.message == TNativeKeyMessage::KeyUp)
        HandleF12Up(Msg, Handled);
}

void TMainWindowFrm::HandleF12Down(const TNativeKeyMessage &msg, bool &handled)
{
    if ((msg.wParam & 0xFFFF) == TNativeKeyMessage::VK_F12)
        handled = true;
}

void TMainWindowFrm::HandleF12Up(const TNativeKeyMessage &msg, bool &handled)
{
    if ((msg.wParam & 0xFFFF) != TNativeKeyMessage::VK_F12)
        return;
    handled = true;
    if (DevTools->isVisible())
        postMessage(MSG_HIDE_DEVTOOLS);
    else
        postMessage(MSG_SHOW_DEVTOOLS, 0);
}
