#pragma once
// What pages ask to be allowed: one question at a time, every time (an answer holds for that request
// alone), in the order asked. The questions waiting are the engine's (TWebBrowser::
// nextPermissionRequest); this class keeps only the one that shows. A question the page withdraws
// closes unanswered if it shows, and is not asked if it waits its turn. UI thread.

#include <QObject>
#include <QPointer>

class QMessageBox;
class QWidget;
class TWebBrowser;
struct TPermissionRequest;

class TPermissionQuestions : public QObject
{
    Q_OBJECT
public:
    // window: the questions' parent.
    TPermissionQuestions(TWebBrowser *browser, QWidget *window);

private:
    void askWaiting();
    // The user's answer in allow; false when the page withdrew the question while it showed.
    bool ask(const TPermissionRequest &request, bool &allow);

    TWebBrowser *m_browser;
    QWidget *m_window;
    bool m_asking = false;
    int m_shown = 0;              // the request whose question shows
    QPointer<QMessageBox> m_box;  // that question
};
