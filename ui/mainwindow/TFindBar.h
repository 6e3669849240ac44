#pragma once
// The bar that finds text in the main browser's page: a field for the text and how many matches
// there are, "2 of 3". It floats over the top of the page's area, at the side text starts from.
// Enter goes to the next match, Shift+Enter to the one before; Escape closes it, and the match
// found stays the page's selection. UI thread.

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class TWebBrowser;

class TFindBar : public QWidget
{
    Q_OBJECT
public:
    // pageArea: where the page shows; the bar is a child of its parent, over it.
    TFindBar(TWebBrowser *browser, QWidget *pageArea);

    // Shows the bar with its text selected, ready for new text.
    void openBar();
    void closeBar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void find(bool backward);
    void showCount(int activeMatch, int matches);

    TWebBrowser *m_browser;
    QWidget *m_pageArea;
    QLineEdit *m_field;
    QLabel *m_count;
    QPointer<QWidget> m_focusBefore; // what had the focus before the bar took it
};
