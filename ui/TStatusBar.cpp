#include "ui/TStatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setAutoFillBackground(true);
}

QString TStatusBar::panelWidths() const
{
    QStringList widths;
    for (const QLabel *panel : m_panels)
        widths << QString::number(panel->width());
    return widths.join(QLatin1Char(','));
}

void TStatusBar::setPanelWidths(const QString &widths)
{
    qDeleteAll(m_panels);
    m_panels.clear();
    for (const QString &width : widths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        auto *panel = new QLabel(this);
        panel->setTextFormat(Qt::PlainText); // page texts are shown, never interpreted
        panel->setFixedWidth(width.trimmed().toInt());
        panel->setObjectName(QStringLiteral("panel%1").arg(m_panels.size()));
        addWidget(panel);
        m_panels << panel;
    }
    describePanels();
}

void TStatusBar::setPanelDescriptions(const QString &descriptions)
{
    m_descriptions = descriptions.split(QLatin1Char('|'));
    describePanels();
}

void TStatusBar::describePanels()
{
    for (int i = 0; i < m_panels.size(); ++i)
        m_panels.at(i)->setAccessibleDescription(m_descriptions.value(i));
}

QString TStatusBar::panelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels.at(index)->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString &text)
{
    if (index >= 0 && index < m_panels.size())
        m_panels.at(index)->setText(text);
}
