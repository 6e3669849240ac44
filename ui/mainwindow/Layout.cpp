// Centring of the main panel and the wallpaper behind it.
#include "ui/mainwindow/TMainWindow.h"

#include <QPainter>
#include <QPaintEvent>

void TMainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void TMainWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Until the picture is ready the window's own colour shows; while a new size is being made the
    // picture of the old size is stretched over it.
    const QSize size = frameGeometry().size();
    const QPixmap &wallpaper = m_wallpaper->scaledTo(size);
    if (!wallpaper.isNull())
        painter.drawPixmap(QRect(QPoint(), size), wallpaper);
}

bool TMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The status bar takes its room from the main panel, so its showing, hiding or resizing moves
    // the panel's bottom although the window keeps its size.
    if (watched == StatusBar) {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Resize:
            placeContent();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainWindow::placeContent()
{
    // Centred by the outer width, as the window was designed; C++ division truncates towards zero
    // like the design's div, so narrow windows give -1 for both 990 and 989. The height is the
    // client area's, less the status bar when it shows: the outer height would put the page's
    // bottom under the frame (or off the screen when maximized) and under the status bar.
    const QRect outer = frameGeometry();
    const int bottom = StatusBar->isHidden() ? height() : height() - StatusBar->height();
    MainPnl->setGeometry((outer.width() - MainPnl->width()) / 2, MainPnl->y(), MainPnl->width(),
                         bottom - MainPnl->y());
}
