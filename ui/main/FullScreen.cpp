// A page takes the window to full screen (a video player) and back.
#include "ui/main/TMainWindowFrm.h"

#include "engine/TChromium.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {

// Escape leaves full screen wherever the focus is, as in every browser: a page without an exit
// control of its own must not keep the user in a frameless window.
class TFullScreenEscape : public QObject
{
public:
    TFullScreenEscape(QWidget *window, TChromium *chromium) : QObject(window), m_window(window), m_chromium(chromium) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && m_window->isFullScreen()) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
                m_chromium->ExitFullScreen();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    TChromium *m_chromium;
};

} // namespace

void TMainWindowFrm::connectFullScreen()
{
    connect(Chromium1, &TChromium::OnFullScreenModeChange, this, &TMainWindowFrm::Chromium1FullScreenModeChange);
    qApp->installEventFilter(new TFullScreenEscape(this, Chromium1));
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
