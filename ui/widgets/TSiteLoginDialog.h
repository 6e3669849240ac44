#pragma once
// The box a site's password question shows in: which site asks and what it calls its protected
// part, the user name and the hidden password, and a word that the last ones were refused when
// they were. Texts translate under its own name. UI thread.

#include <QDialog>

class QLabel;
class QLineEdit;

class TSiteLoginDialog : public QDialog
{
    Q_OBJECT
public:
    // site: the host (and port) that asks; realm as the site sends it.
    TSiteLoginDialog(const QString &site, const QString &realm, bool refused, QWidget *parent = nullptr);

    QString user() const;
    QString password() const;

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
};
