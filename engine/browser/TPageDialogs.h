#pragma once
// Inside the engine layer only: the boxes one page's script opens (alert, confirm, prompt, and the
// engine's "leave this page?" for a page that asks it), in the program's language and direction,
// titled with the site that asks. A box
// holds up only its page: the view is disabled while it shows, and it waits in an event loop of its
// own, not as an application-modal dialog, so every window stays usable and closing the main
// window always ends the program. A page that keeps opening boxes is offered a way out: from the
// third box in a row (each one opened within BoxesInARowGapMs of the previous box's answer) the
// box carries a check box to stop them; once chosen, the page's boxes are answered at once, as
// dismissed, until it has a new document. UI thread.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QDialog;
class QWebEnginePage;

class TPageDialogs : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Alert, Confirm, Prompt, Leave };
    struct Answer {
        bool accepted = false;
        QString text; // a prompt's
    };
    static constexpr int BoxesInARowGapMs = 2000;
    static constexpr int BoxesBeforeTheWayOut = 3;

    explicit TPageDialogs(QWebEnginePage *page);

    // Called from the engine's dialog request, for the frame of origin: returns once the box is
    // answered, closed, or gone with its window, or at once while the page's boxes are stopped.
    Answer ask(Kind kind, const QUrl &origin, const QString &message, const QString &defaultText = {});
    // The engine's own text for its leave-this-page question, which it asks as a confirm.
    static bool isLeaveQuestion(const QString &message);
    // True while a box of the page is up (the engine's call has not returned).
    bool isAsking() const { return m_asking; }
    // The box that is up closes unanswered.
    void dismiss();

private:
    void newDocument();

    QWebEnginePage *m_page;
    QPointer<QDialog> m_box;
    QElapsedTimer m_sinceAnswer; // since the page's last box was answered
    int m_inARow = 0;
    bool m_stopped = false;
    bool m_asking = false;
};
