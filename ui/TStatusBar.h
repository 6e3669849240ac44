#pragma once
// A status bar of fixed-width text panels, set up from the "panelWidths" property
// ("100,500": panel 0 is 100 pixels wide, panel 1 500). UI thread.

#include <QList>
#include <QStatusBar>

class QLabel;

class TStatusBar : public QStatusBar
{
    Q_OBJECT
    Q_PROPERTY(QString panelWidths READ panelWidths WRITE setPanelWidths)
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    QString panelWidths() const;
    void setPanelWidths(const QString &widths);

    int panelCount() const { return int(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

private:
    QList<QLabel *> m_panels;
};
