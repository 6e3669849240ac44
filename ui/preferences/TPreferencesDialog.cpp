#include "ui/preferences/TPreferencesDialog.h"

#include "ui/widgets/TStyleManager.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>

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

TPreferencesDialog::TPreferencesDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    // Each item holds its kind: a list's rows follow the kinds' table, not the kinds' values.
    for (const TProxyTypeKind &kind : ProxyKinds::types())
        ProxyTypeCbx->addItem(QCoreApplication::translate("ProxyKinds", kind.caption), int(kind.type));
    for (const TProxySchemeKind &kind : ProxyKinds::schemes())
        ProxySchemeCbx->addItem(QString::fromLatin1(kind.caption), int(kind.scheme));
    TStyleManager::fitStandInFonts(this);
    // Left to right as designed, whatever the main window does; turned only by the language.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        setLayoutDirection(Qt::RightToLeft);
        mirror(this);
    }
    setFixedSize(size());
    setModal(true);
    ProxyPortEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), ProxyPortEdt));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Neither is a default button, so a button ignores Enter and the dialog has none to press:
    // Enter presses the focused button, and does nothing in a field.
    OkBtn->installEventFilter(this);
    CancelBtn->installEventFilter(this);
}

std::optional<TPreferencesDialog::Values> TPreferencesDialog::edit(const Values &current)
{
    ProxySchemeCbx->setCurrentIndex(ProxySchemeCbx->findData(int(current.proxy.scheme)));
    ProxyTypeCbx->setCurrentIndex(ProxyTypeCbx->findData(int(current.proxy.type)));
    ProxyServerEdt->setText(current.proxy.server);
    ProxyPortEdt->setText(current.port);
    ProxyUsernameEdt->setText(current.proxy.username);
    ProxyPasswordEdt->setText(current.proxy.password);
    ProxyScriptURLEdt->setText(current.proxy.scriptUrl);
    ProxyByPassListEdt->setText(current.proxy.byPassList);
    HeaderNameEdt->setText(current.header.name);
    HeaderValueEdt->setText(current.header.value);
    std::optional<Values> edited;
    if (exec() == QDialog::Accepted) {
        edited = current;
        edited->proxy.type = ProxyType(ProxyTypeCbx->currentData().toInt());
        edited->proxy.scheme = ProxyScheme(ProxySchemeCbx->currentData().toInt());
        edited->proxy.server = ProxyServerEdt->text();
        edited->port = ProxyPortEdt->text();
        edited->proxy.username = ProxyUsernameEdt->text();
        edited->proxy.password = ProxyPasswordEdt->text();
        edited->proxy.scriptUrl = ProxyScriptURLEdt->text();
        edited->proxy.byPassList = ProxyByPassListEdt->text();
        edited->header = {HeaderNameEdt->text(), HeaderValueEdt->text()};
    }
    // The password stays with the caller only, not in a hidden dialog's field.
    ProxyPasswordEdt->clear();
    return edited;
}

bool TPreferencesDialog::eventFilter(QObject *watched, QEvent *event)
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

void TPreferencesDialog::keyPressEvent(QKeyEvent *event)
{
    // Neither button is a cancel button: Escape leaves the dialog open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }

    QDialog::keyPressEvent(event);
}
