#pragma once
// A status bar of fixed-width text panels, set up from the "panelWidths" property
// ("100,500": panel 0 is 100 pixels wide, panel 1 500). "panelDescriptions" ("Loading state|Status")
// tells assistive technologies what each panel shows; a panel's text is its accessible name, and
// each change is announced to them. A text may name a part of itself that can give way: where the
// whole does not fit its panel, that part is shortened in its middle, so the rest of the text and
// both ends of the part stay in view; the panel's text stays the whole one. UI thread.

#include <QList>
#include <QStatusBar>
#include <QStringList>

class TStatusPanel;

class TStatusBar : public QStatusBar
{
    Q_OBJECT
    Q_PROPERTY(QString panelWidths READ panelWidths WRITE setPanelWidths)
    Q_PROPERTY(QString panelDescriptions READ panelDescriptions WRITE setPanelDescriptions)
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    QString panelWidths() const;
    void setPanelWidths(const QString &widths);

    QString panelDescriptions() const { return m_descriptions.join(QLatin1Char('|')); }
    void setPanelDescriptions(const QString &descriptions);

    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    // The first occurrence of elidable in text is what gives way when text is too wide.
    void setPanelText(int index, const QString &text, const QString &elidable);

private:
    void describePanels();

    QList<TStatusPanel *> m_panels;
    QStringList m_descriptions;
};
