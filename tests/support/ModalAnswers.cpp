#include "ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

ModalAnswers::ModalAnswers()
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::look);
    m_timer.start();
}

void ModalAnswers::thenPress(const QString &button)
{
    then([this, button](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box) {
            ++m_unexpected;
            if (auto *dialog = qobject_cast<QDialog *>(widget))
                dialog->reject();
            return;
        }
        SeenBox seen{box->windowTitle(), box->text(), box->icon(), {}};
        QAbstractButton *press = box->buttons().value(0);
        for (QAbstractButton *b : box->buttons()) {
            seen.buttons << b->text().remove(QLatin1Char('&'));
            if (b->text().remove(QLatin1Char('&')) == button)
                press = b;
        }
        m_boxes << seen;
        if (press)
            press->click();
    });
}

bool ModalAnswers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == m_current) {
        watched->removeEventFilter(this);
        m_current = nullptr;
    }
    return false;
}

void ModalAnswers::look()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == m_current || !modal->isVisible())
        return;
    m_current = modal;
    // The program reuses its dialogs: once this showing ends, the next one is new.
    modal->installEventFilter(this);
    if (m_answers.isEmpty()) {
        ++m_unexpected;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    Answer answer = m_answers.takeFirst();
    // Out of the timer's call: the answer may start a loop of its own.
    QMetaObject::invokeMethod(this, [answer, modal] { answer(modal); }, Qt::QueuedConnection);
}
