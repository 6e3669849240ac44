#pragma once
// Sites' password questions, each in a box over the window of the browser whose page asks (the main
// window, a pop-up's own). The engine waits inside its call for the answer, so the box runs its own
// event loop there; a page that goes away meanwhile closes its box unanswered. UI thread.

#include <QObject>
#include <QPointer>

class QWidget;
class TSiteLoginDialog;
class TWebBrowser;
struct TSiteLoginAnswer;
struct TSiteLoginQuestion;

class TSiteLoginQuestions : public QObject
{
    Q_OBJECT
public:
    // window: the boxes' parent for a browser that has no window of its own.
    TSiteLoginQuestions(TWebBrowser *browser, QWidget *window);

private:
    void ask(int browserId, const TSiteLoginQuestion &question, TSiteLoginAnswer &answer);

    TWebBrowser *m_browser;
    QWidget *m_window;
    // The box showing for each browser: questions may nest, one in another's event loop.
    QList<QPair<int, QPointer<TSiteLoginDialog>>> m_shown;
};
