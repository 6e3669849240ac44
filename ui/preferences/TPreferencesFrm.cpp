#include "ui/preferences/TPreferencesFrm.h"

#include "ui/TStyleManager.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TPreferencesFrm *PreferencesFrm = nullptr;

TPreferencesFrm::TPreferencesFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    TStyleManager::FitStandInFonts(this);
    setFixedSize(size());
    setModal(true);
    ProxyPortEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), ProxyPortEdt));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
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
