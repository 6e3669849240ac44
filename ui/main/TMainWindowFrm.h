#pragma once
// The main window: the branded right-to-left window with its greeting panel, page shortcuts and the
// browser. Its component tree is uMainWindow.ui; this class holds the non-visual components and the
// handlers. The handlers are grouped by source file:
//   TMainWindowFrm.cpp   construction, command-message dispatch, ShowStatusText
//   Layout.cpp           FormResize, FormPaint, ResizeBitmap (centring and wallpaper)
//   BrowserCreation.cpp  FormShow, Timer1Timer, browser created, window move and menu-loop notices
// Everything here runs on the UI thread; engine events reach it as signals of Chromium1, and what
// must wait for the message queue is posted as a TCommandMessage.

#include "Messages.h"
#include "Wallpaper.h"
#include "ui_uMainWindow.h"

#include <QWidget>

class QTimer;
class TChromium;

class TMainWindowFrm : public QWidget, private Ui::TMainWindowFrm
{
    Q_OBJECT
public:
    explicit TMainWindowFrm(QWidget *parent = nullptr);
    ~TMainWindowFrm() override;

    // Sets the status bar's second panel.
    void ShowStatusText(const QString &aText);
    // Scales Bitmap in place to NewWidth x NewHeight pixels.
    static void ResizeBitmap(QImage &Bitmap, int NewWidth, int NewHeight);

    TChromium *browser() const { return Chromium1; }

signals:
    // The window was closed by the user or the system; the application ends its UI loop.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void customEvent(QEvent *event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#endif

private:
    void postMessage(TCommandMessageId id, quint32 wParam = 0);

    // Layout.cpp
    void FormResize();
    void FormPaint(QPainter &painter);

    // BrowserCreation.cpp
    void FormShow();
    void Timer1Timer();
    void Chromium1AfterCreated(int browserId);
    void BrowserCreatedMsg();

    TChromium *Chromium1;
    QTimer *Timer1;
    TWallpaper m_wallpaper;
    bool m_shown = false;
};

extern TMainWindowFrm *MainWindowFrm;
