#pragma once
// The proxy and custom-header dialog. Created hidden at start-up and reused for every showing; it
// keeps no state of its own between showings. UI thread.

#include "ui_uPreferences.h"

#include <QDialog>

class TPreferencesFrm : public QDialog, public Ui::TPreferencesFrm
{
    Q_OBJECT
public:
    explicit TPreferencesFrm(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TPreferencesFrm *PreferencesFrm;
