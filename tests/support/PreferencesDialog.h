#pragma once
// The program's preferences dialog as a user meets it: its controls found by their names, text
// typed into its fields, an item of a list chosen with the keys, a button clicked. A step whose
// control is missing, or that leaves the control other than asked, is noted in problems(). UI thread.
//
//   m_window.answers().then([](QWidget *widget) {
//       PreferencesDialog d(widget);
//       d.choose("ProxyTypeCbx", "Fixed servers");
//       d.type("ProxyServerEdt", "proxy.lan");
//       QVERIFY2(d.problems().isEmpty(), qPrintable(d.problems().join('\n')));
//       d.confirm();
//   });

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class PreferencesDialog
{
public:
    // widget: the modal widget that came; problems() says so when it is not the dialog.
    explicit PreferencesDialog(QWidget *widget);
    // The dialog once it was first shown, visible or hidden; null before.
    static QWidget *find();

    QWidget *widget() const { return m_dialog; }
    template <typename T>
    T *child(const char *name) const
    {
        return m_dialog ? m_dialog->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    // Replaces the field's text as a user does: everything selected, then the keys typed; what no
    // key types (a line break, a NUL) is pasted.
    void type(const char *field, const QString &text);
    QString text(const char *field) const;
    // The item with that caption chosen from the list with the arrow keys.
    void choose(const char *list, const QString &caption);
    QString chosen(const char *list) const;
    // Ok and Cancel; where the button cannot be clicked, the modal widget is closed as Cancel does,
    // so that the program goes on.
    void confirm();
    void cancel();

    QStringList problems() const { return m_problems; }

private:
    void click(const char *button);

    QPointer<QWidget> m_modal;
    QPointer<QWidget> m_dialog; // null when the modal widget is not the dialog
    QStringList m_problems;
};
