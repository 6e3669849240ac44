#pragma once
// A key as the window's key checks see it: the message a Windows message loop carries for it
// (WM_KEYDOWN or WM_KEYUP, wParam the virtual-key code). Any thread; no state.

#include <QtGlobal>

class QEvent;

struct TNativeKeyMessage {
    static constexpr quint32 KeyDown = 0x0100; // WM_KEYDOWN
    static constexpr quint32 KeyUp = 0x0101;   // WM_KEYUP
    static constexpr quint32 VK_F12 = 123;

    quint32 message = 0;
    quint32 wParam = 0;
    quint32 lParam = 0;

    // The message for a key press or release; false for anything else and for auto-repeated
    // releases (holding a key down repeats key-downs only, as on Windows).
    static bool fromEvent(const QEvent *event, TNativeKeyMessage &message);
};
