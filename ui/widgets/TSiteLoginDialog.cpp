/*
 * Asks for the user name and password a site wants, laid out from top to bottom: the refusal if
 * there was one, the site, its realm if it gave one, the two fields and the buttons. The
 * constructor builds everything; the buttons only end the dialog as accepted or rejected. What was
 * typed stays in the line edits, where user() and password() read it on each call, so the caller
 * goes by the dialog's result before using either.
 */
#include "ui/widgets/TSiteLoginDialog.h"

#include "ui/widgets/ErrorDisplay.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The window's texts, as every part of the window translates them.
QString windowText(const char *sourceText) { return QCoreApplication::translate("TSiteLoginDialog", sourceText); }

// Only marked for translation here; windowText looks the text up while a dialog is being built, so
// the language installed by then is the one shown.
const char *const RefusedText =
    QT_TRANSLATE_NOOP("TSiteLoginDialog", "The site refused that user name or password. Try again.");
const char *const AskingText = QT_TRANSLATE_NOOP("TSiteLoginDialog", "The site %1 asks for a user name and password.");
const char *const RealmText = QT_TRANSLATE_NOOP("TSiteLoginDialog", "The site says: %1");

// Latin host names and realms isolated, so that they do not reorder a Persian sentence.
QString isolated(const QString &text) { return QChar(0x2068) + text + QChar(0x2069); }

} // namespace

TSiteLoginDialog::TSiteLoginDialog(const QString &site, const QString &realm, bool refused, QWidget *parent)
    : QDialog(parent), m_user(new QLineEdit(this)), m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("SiteLoginBox"));
    setWindowTitle(ErrorDisplay::applicationTitle());
    auto *layout = new QVBoxLayout(this);
    if (refused) {
        auto *refusal = new QLabel(windowText(RefusedText), this);
        refusal->setObjectName(QStringLiteral("SiteLoginRefused"));
        refusal->setWordWrap(true);
        layout->addWidget(refusal);
    }
    auto *question = new QLabel(windowText(AskingText).arg(isolated(site)), this);
    question->setObjectName(QStringLiteral("SiteLoginSite"));
    // The site's name comes from outside: left to guess, a QLabel would render text that looks
    // like HTML as markup. The refusal above is the program's own text and needs no such setting.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    layout->addWidget(question);
    if (!realm.isEmpty()) {
        auto *realmLabel = new QLabel(windowText(RealmText).arg(isolated(realm)), this);
        realmLabel->setObjectName(QStringLiteral("SiteLoginRealm"));
        realmLabel->setTextFormat(Qt::PlainText);
        realmLabel->setWordWrap(true);
        layout->addWidget(realmLabel);
    }
    // Created without a parent; addLayout below hands it to the outer layout, which then owns it.
    auto *fields = new QFormLayout;
    m_user->setObjectName(QStringLiteral("SiteLoginUser"));
    m_password->setObjectName(QStringLiteral("SiteLoginPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    fields->addRow(windowText(QT_TRANSLATE_NOOP("TSiteLoginDialog", "User name:")), m_user);
    fields->addRow(windowText(QT_TRANSLATE_NOOP("TSiteLoginDialog", "Password:")), m_password);
    layout->addLayout(fields);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok =
        buttons->addButton(windowText(QT_TRANSLATE_NOOP("TSiteLoginDialog", "Log in")), QDialogButtonBox::AcceptRole);
    buttons->addButton(windowText(QT_TRANSLATE_NOOP("TSiteLoginDialog", "Cancel")), QDialogButtonBox::RejectRole);
    // Enter in either field presses this button.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_user->setFocus();
    setMinimumWidth(360);
}

QString TSiteLoginDialog::user() const { return m_user->text(); }
QString TSiteLoginDialog::password() const { return m_password->text(); }
