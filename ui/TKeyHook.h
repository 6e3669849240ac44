#pragma once
// Catches one key wherever the keyboard focus is inside a window (the page's view included, before
// the page sees it), for keys the window answers itself: Escape out of full screen, F10 for the
// tools menu. UI thread.

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

class TKeyHook : public QObject
{
public:
    // handler runs on each press (not on auto-repeat) of key without modifiers in a widget of
    // scope's window; it returns true when it used the key, which then goes no further.
    TKeyHook(QWidget *scope, int key, std::function<bool()> handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_scope;
    int m_key;
    std::function<bool()> m_handler;
};
