#include "ui/widgets/TStatusBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

// One panel: shows its text, shortened where it was given a part that may give way.
class TStatusPanel : public QLabel
{
public:
    explicit TStatusPanel(QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText); // page texts are shown, never interpreted
    }

    QString fullText() const { return m_text; }

    void setFullText(const QString &text, const QString &elidable)
    {
        m_text = text;
        m_elidable = elidable;
        refresh();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }

    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            refresh();
    }

private:
    int textWidth() const
    {
        int width = contentsRect().width() - 2 * margin();
        if (indent() > 0)
            width -= indent();
        else if (indent() < 0 && frameWidth() > 0)
            width -= fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2; // QLabel's own default indent
        return width;
    }

    QString shown() const
    {
        const qsizetype at = m_elidable.isEmpty() ? -1 : m_text.indexOf(m_elidable);
        const QFontMetrics metrics = fontMetrics();
        const int width = textWidth();
        if (at < 0 || metrics.horizontalAdvance(m_text) <= width)
            return m_text;
        const QString before = m_text.left(at);
        const QString after = m_text.mid(at + m_elidable.size());
        // Measured as a whole: shaping and the direction of the runs can make the parts' widths
        // differ from their sum.
        int room = width - metrics.horizontalAdvance(before + after);
        QString text;
        for (;;) {
            text = before + metrics.elidedText(m_elidable, Qt::ElideMiddle, qMax(room, 0)) + after;
            const int excess = metrics.horizontalAdvance(text) - width;
            if (excess <= 0 || room <= 0)
                return text;
            room -= excess;
        }
    }

    void refresh()
    {
        const QString text = shown();
        // Assistive technologies get the whole text, not what the panel had room for.
        const QString name = text == m_text ? QString() : m_text;
        if (name != accessibleName())
            setAccessibleName(name);
        if (text != QLabel::text())
            QLabel::setText(text);
    }

    QString m_text;
    QString m_elidable;
};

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
        auto *panel = new TStatusPanel(this);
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
    return index >= 0 && index < m_panels.size() ? m_panels.at(index)->fullText() : QString();
}

void TStatusBar::setPanelText(int index, const QString &text)
{
    setPanelText(index, text, QString());
}

void TStatusBar::setPanelText(int index, const QString &text, const QString &elidable)
{
    if (index >= 0 && index < m_panels.size())
        m_panels.at(index)->setFullText(text, elidable);
}
