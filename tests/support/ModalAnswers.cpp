#include "ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QRegularExpression>
#include <QLineEdit>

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
            refuse(widget);
            return;
        }
        QAbstractButton *press = box->buttons().value(0);
        for (QAbstractButton *b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == button)
                press = b;
        if (press)
            press->click();
    });
}

void ModalAnswers::thenChooseFile(const QString &path)
{
    then([this, path](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (!dialog || !typePath(dialog, path))
            refuse(widget);
    });
}

void ModalAnswers::thenCancel()
{
    then([this](QWidget *widget) {
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
        else
            refuse(widget);
    });
}

bool ModalAnswers::typePath(QFileDialog *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name)
        return false;
    name->setText(path);
    // As the dialog's Save or Open button does, once this answer has returned.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    return true;
}

bool ModalAnswers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == m_current) {
        watched->removeEventFilter(this);
        m_current = nullptr;
    }
    return false;
}

void ModalAnswers::record(QWidget *modal)
{
    m_seen << QString::fromLatin1(modal->metaObject()->className());
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        SeenBox seen{box->windowTitle(), box->text(), box->icon(), {}, box->textFormat(),
                     box->checkBox() ? box->checkBox()->text() : QString()};
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        m_boxes << seen;
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        // Qt 6.8 adds each filter's upper-case patterns on Linux ("Bitmap files (*.bmp) (*.BMP)"):
        // the filters as the program gave them, on every Qt.
        static const QRegularExpression upperCaseAdded(QStringLiteral("^(.*\\(([^()]*)\\)) \\(([^()]*)\\)$"));
        const auto asGiven = [](const QString &filter) {
            const QRegularExpressionMatch match = upperCaseAdded.match(filter);
            return match.hasMatch() && match.captured(3) == match.captured(2).toUpper() ? match.captured(1) : filter;
        };
        const QString selected = asGiven(dialog->selectedNameFilter());
        QStringList filters;
        for (const QString &filter : dialog->nameFilters())
            filters << asGiven(filter);
        m_fileDialogs << SeenFileDialog{dialog->objectName(), dialog->defaultSuffix(), selected, filters};
    }
}

void ModalAnswers::refuse(QWidget *modal)
{
    ++m_unexpected;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
}

void ModalAnswers::look()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("PageDialog") && window->isVisible())
                modal = window;
    }
    if (!modal || modal == m_current || !modal->isVisible())
        return;
    m_current = modal;
    // The program reuses its dialogs: once this showing ends, the next one is new.
    modal->installEventFilter(this);
    record(modal);
    if (m_answers.isEmpty()) {
        refuse(modal);
        return;
    }
    Answer answer = m_answers.takeFirst();
    // Out of the timer's call: the answer may start a loop of its own.
    QMetaObject::invokeMethod(this, [answer, modal] { answer(modal); }, Qt::QueuedConnection);
}
