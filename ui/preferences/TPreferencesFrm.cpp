#include "ui/preferences/TPreferencesFrm.h"

#include "ui/TStyleManager.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>

TPreferencesFrm *PreferencesFrm = nullptr;

namespace {

// The controls stand at fixed places, laid out left to right; a right-to-left language reads the
// dialog mirrored.
void mirror(QWidget *container)
{
    for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        child->move(container->width() - child->x() - child->width(), child->y());
        if (qobject_cast<QGroupBox *>(child))
            mirror(child);
    }
}

} // namespace

TPreferencesFrm::TPreferencesFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    TStyleManager::FitStandInFonts(this);
    // Left to right as designed, whatever the main window does; turned only by the language.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        setLayoutDirection(Qt::RightToLeft);
        mirror(this);
    }
    setFixedSize(size());
    setModal(true);
    ProxyPortEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), ProxyPortEdt));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Neither is a default button, so a button ignores Enter and the dialog has none to press:
    // Enter presses the focused button, and does nothing in a field.
    Button1->installEventFilter(this);
    Button2->installEventFilter(this);
}

bool TPreferencesFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPreferencesFrm::keyPressEvent(QKeyEvent *event)
{
    // Neither button is a cancel button: Escape leaves the dialog open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }

    QDialog::keyPressEvent(event);
}
