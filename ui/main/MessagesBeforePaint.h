#pragma once
// Hands a window the command messages of the given kinds that wait in the queue before the window
// paints after being exposed, as the message queue the window was designed for does (a posted
// message comes before a paint). At start this lets the browser-created message, posted while the
// window is being shown, start the home page before the first paint of the whole window, which
// holds the UI thread, and the engine's navigation steps on it, for a while. Only for messages
// whose handlers neither paint nor open dialogs. UI thread.

#include <QList>
#include <QObject>

class QWidget;

class TMessagesBeforePaint : public QObject
{
public:
    TMessagesBeforePaint(QWidget *window, const QList<int> &types);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QList<int> m_types;
};
