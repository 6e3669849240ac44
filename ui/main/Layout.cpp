// Centring of the main panel and the wallpaper behind it.
#include "ui/main/TMainWindowFrm.h"

#include <QPainter>
#include <QPaintEvent>

void TMainWindowFrm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TMainWindowFrm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    FormPaint(painter);
}

void TMainWindowFrm::FormResize()
{
    // By the outer size (frame included), as the window was designed; C++ division truncates
    // towards zero like the design's div, so narrow windows give -1 for both 990 and 989.
    const QRect outer = frameGeometry();
    pnlmain->setGeometry((outer.width() - pnlmain->width()) / 2, pnlmain->y(), pnlmain->width(),
                         outer.height());
}

void TMainWindowFrm::FormPaint(QPainter &painter)
{
    // Until the picture is ready the window's own colour shows; while a new size is being made the
    // picture of the old size is stretched over it.
    const QSize size = frameGeometry().size();
    const QPixmap &wallpaper = m_wallpaper->scaledTo(size);
    if (!wallpaper.isNull())
        painter.drawPixmap(QRect(QPoint(), size), wallpaper);
}

void TMainWindowFrm::ResizeBitmap(QImage &Bitmap, int NewWidth, int NewHeight)
{
    if (NewWidth <= 0 || NewHeight <= 0) {
        Bitmap = QImage();
        return;
    }
    Bitmap = Bitmap.scaled(NewWidth, NewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
