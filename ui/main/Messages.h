#pragma once
// The main window's command messages: what engine events, keys and menus ask the window to do,
// posted to it and carried out when the UI thread takes them from the queue. The context menu's
// commands (ContextMenu.cpp) say there what their messages do. Each carries a wParam (only
// MSG_SHOW_DEVTOOLS uses it: x in the high 16 bits, y in the low 16 bits).

#include <QEvent>
#include <QtGlobal>

enum TCommandMessageId : int {
    MSG_SHOW_DEVTOOLS = 0x8101,
    MSG_HIDE_DEVTOOLS = 0x8102,
    MSG_COPY_HTML = 0x8103,
    MSG_SHOW_RESPONSE = 0x8104,
    MSG_COPY_FRAME_IDS = 0x8105,
    MSG_COPY_FRAME_NAMES = 0x8106,
    MSG_SAVE_PREFERENCES = 0x8107,
    MSG_COPY_ALL_TEXT = 0x8108,
    MSG_TAKE_SNAPSHOT = 0x8109,
    MSG_BROWSER_CREATED = 0x8A03,
};
static_assert(int(MSG_SHOW_DEVTOOLS) > int(QEvent::User) && int(MSG_BROWSER_CREATED) < int(QEvent::MaxUser),
              "command messages live in Qt's user event range");

class TCommandMessage : public QEvent
{
public:
    explicit TCommandMessage(TCommandMessageId id, quint32 wParam = 0)
        : QEvent(QEvent::Type(id)), m_wParam(wParam)
    {
    }
    TCommandMessageId id() const { return TCommandMessageId(type()); }
    quint32 wParam() const { return m_wParam; }

private:
    quint32 m_wParam;
};
