#include "engine/browser/TPageDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// The way out, offered from the third box in a row.
QCheckBox *stopCheckBox()
{
    return new QCheckBox(
        QCoreApplication::translate("TPageDialogs", "Prevent this page from creating additional dialogs"));
}

// A prompt: the message, a line to answer on, OK and Cancel, and the way out when offered.
class PromptBox : public QDialog
{
public:
    PromptBox(QWidget *parent, const QString &message, const QString &defaultText, QCheckBox *stop)
        : QDialog(parent)
    {
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(message, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        layout->addWidget(label);
        m_edit = new QLineEdit(defaultText, this);
        layout->addWidget(m_edit);
        if (stop)
            layout->addWidget(stop);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    QString text() const { return m_edit->text(); }

private:
    QLineEdit *m_edit;
};

// "www.example.com says", in the program's words: the site as the user knows it, its port when not
// the usual one.
QString titleFor(const QUrl &origin)
{
    QString site = origin.host().isEmpty() ? origin.toString() : origin.host();
    if (origin.port() != -1)
        site += QLatin1Char(':') + QString::number(origin.port());
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        // A right-to-left title starting with Latin letters would be laid out left to right.
        site = QChar(0x2068) + site + QChar(0x2069);
        return QChar(0x200F) + QCoreApplication::translate("TPageDialogs", "%1 says").arg(site);
    }
    return QCoreApplication::translate("TPageDialogs", "%1 says").arg(site);
}

} // namespace

bool TPageDialogs::isLeaveQuestion(const QString &message)
{
    // What the engine asks with before a page that wants it is left, as the engine translates it
    // (its text, not one of the program's).
    static const char *const context = "QWebEnginePage";
    static const char *const question =
        "Are you sure you want to leave this page? Changes that you made may not be saved.";
    return message == QCoreApplication::translate(context, question);
}

TPageDialogs::TPageDialogs(QWebEnginePage *page) : QObject(page), m_page(page)
{
    // A main-frame load takes the page to a new document, whose boxes start afresh: from the load's
    // start, since the new document may ask before the engine says the load has ended (a reloaded
    // page's boxes during its load, at the same address). The engine drops a box whose page
    // navigates.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        dismiss();
        newDocument();
    });
}

void TPageDialogs::newDocument()
{
    m_stopped = false;
    m_inARow = 0;
    m_sinceAnswer.invalidate();
}

TPageDialogs::Answer TPageDialogs::ask(Kind kind, const QUrl &origin, const QString &message,
                                       const QString &defaultText)
{
    // Another frame's box while one is up is dismissed, as a stopped page's are.
    if (m_stopped || m_asking)
        return {};
    const bool inARow = m_sinceAnswer.isValid() && m_sinceAnswer.elapsed() <= BoxesInARowGapMs;
    m_inARow = inARow ? m_inARow + 1 : 1;

    const QString title = titleFor(origin.isEmpty() ? m_page->url() : origin);
    const QString text = kind == Kind::Leave
        ? QCoreApplication::translate("TPageDialogs", "Leave this page? Changes you made may not be saved.")
        : message;
    const QPointer<QWebEngineView> view = QWebEngineView::forPage(m_page);
    QWidget *parent = view ? view->window() : nullptr;
    QCheckBox *stop = m_inARow >= BoxesBeforeTheWayOut ? stopCheckBox() : nullptr;

    QAbstractButton *ok = nullptr;
    PromptBox *prompt = nullptr;
    if (kind == Kind::Prompt) {
        prompt = new PromptBox(parent, text, defaultText, stop);
        m_box = prompt;
    } else {
        auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
        box->setTextFormat(Qt::PlainText);
        ok = box->addButton(QMessageBox::Ok);
        if (kind == Kind::Confirm || kind == Kind::Leave)
            box->setEscapeButton(box->addButton(QMessageBox::Cancel));
        else
            box->setEscapeButton(ok);
        if (stop)
            box->setCheckBox(stop);
        m_box = box;
    }
    QDialog *box = m_box;
    box->setObjectName(QStringLiteral("PageDialog"));
    box->setWindowTitle(title);
    // The program's direction, not the window's: the page's words are in the program's language.
    box->setLayoutDirection(QGuiApplication::layoutDirection());
    // Not modal: a modal box would block the main window, whose close Qt then ignores.
    box->setWindowModality(Qt::NonModal);
    if (view)
        view->setEnabled(false);

    QEventLoop loop;
    connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(box, &QObject::destroyed, &loop, &QEventLoop::quit); // with its window
    m_asking = true;
    box->show();
    // Returns at once when the program is ending (quit ends every loop, and this one too).
    loop.exec();
    m_asking = false;

    Answer answer;
    if (m_box) {
        if (prompt) {
            answer.accepted = prompt->result() == QDialog::Accepted;
            if (answer.accepted)
                answer.text = prompt->text();
        } else {
            answer.accepted = static_cast<QMessageBox *>(box)->clickedButton() == ok;
        }
        if (stop && stop->isChecked())
            m_stopped = true;
        delete m_box.data();
    }
    if (view)
        view->setEnabled(true);
    m_sinceAnswer.start();
    return answer;
}

void TPageDialogs::dismiss()
{
    if (m_box)
        m_box->reject();
}
