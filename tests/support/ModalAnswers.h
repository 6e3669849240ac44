#pragma once
// Plays the user in front of the program's modal dialogs and message boxes: each one that opens is
// handed to the next answer in line, which fills it in and closes it. The program's own exec()
// loops run its timer, so the answers come while the program waits for them. The one way the
// suites answer a modal widget, and a page's script boxes (the "PageDialog" boxes, which are not
// modal and wait in a loop of their own). UI thread.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QFileDialog;

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // captions, without mnemonics
    Qt::TextFormat format = Qt::AutoText;
    QString checkBox; // the check box's caption, empty when it has none
};

struct SeenFileDialog {
    QString name; // the object's name: the program's m_saveDialog, m_openDialog
    QString defaultSuffix;
    QString selectedFilter;
    QStringList filters;
};

class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget *dialog)>;
    ModalAnswers();

    // The next modal widget goes to answer.
    void then(Answer answer) { m_answers << std::move(answer); }
    // The next modal widget is a message box: its first (or named) button pressed.
    void thenPress(const QString &button = {});
    // The next modal widget is a file dialog: path typed into its name field and confirmed.
    void thenChooseFile(const QString &path);
    // The next modal widget is closed with reject(), as its Cancel button does.
    void thenCancel();

    // Every message box that came, answered or not, in order.
    QList<SeenBox> boxes() const { return m_boxes; }
    // Every file dialog that came, answered or not, in order.
    QList<SeenFileDialog> fileDialogs() const { return m_fileDialogs; }
    // The class name of every modal widget that came, in order.
    QStringList seen() const { return m_seen; }
    int pending() const { return int(m_answers.size()); }
    // Modal widgets that came when no answer was waiting, or were not of the kind the answer was
    // for (each closed with reject()).
    int unexpected() const { return m_unexpected; }

    // Types path into the dialog's name field and confirms it, as a user does: selectFile() races
    // with the dialog's loading of the folder, and leaves a focused field as it is.
    static bool typePath(QFileDialog *dialog, const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void look();
    void record(QWidget *modal);
    void refuse(QWidget *modal);

    QTimer m_timer;
    QList<Answer> m_answers;
    QList<SeenBox> m_boxes;
    QList<SeenFileDialog> m_fileDialogs;
    QStringList m_seen;
    QPointer<QWidget> m_current;
    int m_unexpected = 0;
};
