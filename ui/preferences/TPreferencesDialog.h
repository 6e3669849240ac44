#pragma once
// The proxy and custom-header dialog. Made once by the main window and reused for every showing; it
// keeps no state of its own between showings. UI thread.

#include "engine/network/TProxySettings.h"
#include "ui_TPreferencesDialog.h"

#include <QDialog>

#include <optional>

class TPreferencesDialog : public QDialog, private Ui::TPreferencesDialog
{
    Q_OBJECT
public:
    // What the dialog edits. The port is the port field's text, which the caller judges: proxy.port
    // is neither shown nor read.
    struct Values {
        TProxySettings proxy;
        QString port;
        TCustomHeader header;
    };

    explicit TPreferencesDialog(QWidget *parent = nullptr);

    // Shows current, modal, until the user confirms or cancels; what was confirmed, nothing when
    // cancelled. The password is not left in the hidden dialog's field.
    std::optional<Values> edit(const Values &current);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
