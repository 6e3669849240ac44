#include "ui/widgets/TPanel.h"

#include <QPainter>

TPanel::TPanel(QWidget *parent) : QFrame(parent)
{
    // Opaque, so the window's wallpaper shows only beside the panels.
    setAutoFillBackground(true);
    setBevelOuter(m_bevel);
}

void TPanel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TPanel::setShowCaption(bool show)
{
    m_showCaption = show;
    update();
}

void TPanel::setBevelOuter(const QString &bevel)
{
    m_bevel = bevel;
    if (bevel == QLatin1String("raised")) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void TPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_showCaption || m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}
