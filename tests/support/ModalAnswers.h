#pragma once
// Plays the user in front of the program's modal dialogs and message boxes: each one that opens is
// handed to the next answer in line, which fills it in and closes it. The program's own exec()
// loops run its timer, so the answers come while the program waits for them. UI thread.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // captions, without mnemonics
};

class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget *dialog)>;
    ModalAnswers();

    // The next modal widget goes to answer.
    void then(Answer answer) { m_answers << std::move(answer); }
    // The next modal widget is a message box: recorded in boxes() and its first (or named) button pressed.
    void thenPress(const QString &button = {});
    // Message boxes answered so far, in order.
    QList<SeenBox> boxes() const { return m_boxes; }
    int pending() const { return int(m_answers.size()); }
    // Modal widgets that came when no answer was waiting (each closed with reject()).
    int unexpected() const { return m_unexpected; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void look();

    QTimer m_timer;
    QList<Answer> m_answers;
    QList<SeenBox> m_boxes;
    QPointer<QWidget> m_current;
    int m_unexpected = 0;
};
