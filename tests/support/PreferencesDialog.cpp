#include "PreferencesDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString DialogName = QStringLiteral("TPreferencesDialog");

bool typable(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget *widget) : m_modal(widget)
{
    if (widget && widget->objectName() == DialogName)
        m_dialog = widget;
    else
        m_problems << QStringLiteral("not the preferences dialog: %1")
                          .arg(widget ? QString::fromLatin1(widget->metaObject()->className())
                                      : QStringLiteral("none"));
}

QWidget *PreferencesDialog::find()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == DialogName)
            return widget;
    return nullptr;
}

void PreferencesDialog::type(const char *field, const QString &text)
{
    auto *edit = child<QLineEdit>(field);
    if (!edit) {
        m_problems << QStringLiteral("no field %1").arg(QLatin1String(field));
        return;
    }
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else if (typable(text)) {
        QTest::keyClicks(edit, text);
    } else {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    if (edit->text() != text)
        m_problems << QStringLiteral("%1 shows '%2' where '%3' was typed")
                          .arg(QLatin1String(field), edit->text(), text);
}

QString PreferencesDialog::text(const char *field) const
{
    const auto *edit = child<QLineEdit>(field);
    return edit ? edit->text() : QString();
}

void PreferencesDialog::choose(const char *list, const QString &caption)
{
    auto *combo = child<QComboBox>(list);
    const int index = combo ? combo->findText(caption) : -1;
    if (index < 0) {
        m_problems << QStringLiteral("no item '%1' in %2").arg(caption, QLatin1String(list));
        return;
    }
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    if (combo->currentText() != caption)
        m_problems << QStringLiteral("%1 shows '%2' where '%3' was chosen")
                          .arg(QLatin1String(list), combo->currentText(), caption);
}

QString PreferencesDialog::chosen(const char *list) const
{
    const auto *combo = child<QComboBox>(list);
    return combo ? combo->currentText() : QString();
}

void PreferencesDialog::confirm()
{
    click("OkBtn");
}

void PreferencesDialog::cancel()
{
    click("CancelBtn");
}

void PreferencesDialog::click(const char *button)
{
    auto *push = child<QPushButton>(button);
    if (push)
        QTest::mouseClick(push, Qt::LeftButton);
    else
        m_problems << QStringLiteral("no button %1").arg(QLatin1String(button));
    if (auto *modal = qobject_cast<QDialog *>(m_modal.data()); modal && modal->isVisible() && !push)
        QMetaObject::invokeMethod(modal, &QDialog::reject, Qt::QueuedConnection);
}
