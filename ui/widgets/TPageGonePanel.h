#pragma once
// What a browser area shows once its page's renderer has ended: a short message in Persian with
// what happened beneath, in the language installed, and a button that loads the page again. It
// covers its parent (the view of the page) and follows its size.

#include <QFrame>

class QLabel;
class QPushButton;

class TPageGonePanel : public QFrame
{
    Q_OBJECT
public:
    // why: the sentence saying what happened, in the language installed.
    TPageGonePanel(const QString &why, QWidget *view);

signals:
    void reloadClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_message;
    QLabel *m_why;
    QPushButton *m_reload;
};
