#pragma once
// Looks at another process's windows on the X display, as a user would see them, and asks them to
// close the way a window manager's close button does (WM_DELETE_WINDOW).

#include <QImage>
#include <QList>
#include <QString>

namespace X11Windows {

struct Window {
    quint32 id = 0;
    QString title;
};

// The viewable top-level windows that process pid has on the display.
QList<Window> ofProcess(qint64 pid);
// Sends the window the window manager's close request.
bool requestClose(quint32 window);
// True when the window manager shows the window maximized.
bool isMaximized(quint32 window);
// What the window shows on the screen (a null image when it cannot be read).
QImage grab(quint32 window);
// True when a window manager runs on the display.
bool windowManagerRunning();

// A panel of the given height along the bottom of the screen that the window manager keeps free
// of windows (a task bar), and one of rightWidth down the right edge when given (what is left is
// the work area of a smaller screen), for as long as the object lives.
class ReservedStrip
{
public:
    explicit ReservedStrip(int height, int rightWidth = 0);
    ~ReservedStrip();
    ReservedStrip(const ReservedStrip &) = delete;
    ReservedStrip &operator=(const ReservedStrip &) = delete;

private:
    void *m_connection = nullptr;
    QList<quint32> m_windows;
};

} // namespace X11Windows

