/*
 * Translates a Qt key event into the message, key code and flag bits of a Windows key message.
 */
#include "engine/TNativeKeyMessage.h"

#include <QKeyEvent>

namespace {

quint32 virtualKeyCode(const QKeyEvent *event)
{
#ifdef Q_OS_WIN
    return event->nativeVirtualKey();
#else
    const int key = event->key();
    // F12 gives 0x70 + 11 = 0x7B, which is 123, the value of VK_F12.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + quint32(key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return quint32(key); // the same codes as the virtual keys
    // Other keys have no code here, so checks on wParam do not recognise them.
    return 0;
#endif
}

} // namespace

bool TNativeKeyMessage::fromEvent(const QEvent *event, TNativeKeyMessage &message)
{
    // When the result is false, message keeps its earlier content.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->type() == QEvent::KeyRelease && key->isAutoRepeat())
        return false;
    message.message = key->type() == QEvent::KeyPress ? KeyDown : KeyUp;
    message.wParam = virtualKeyCode(key);
    // Bit 30: the key was down before (a repeat); bit 31: released.
    message.lParam = (key->isAutoRepeat() ? 1u << 30 : 0) | (key->type() == QEvent::KeyRelease ? 3u << 30 : 0);
    return true;
}
