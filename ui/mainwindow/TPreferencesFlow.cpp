#include "ui/mainwindow/TPreferencesFlow.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/network/ProxyEdit.h"
#include "ui/preferences/TPreferencesDialog.h"
#include "ui/widgets/ErrorDisplay.h"

#include <QMessageBox>

TPreferencesFlow::TPreferencesFlow(TWebBrowser *browser, QWidget *window)
    : QObject(window), m_browser(browser), m_window(window)
{
    // Raised inside the engine's callback; the message box waits for the queue.
    connect(m_browser, &TWebBrowser::proxyCredentialsRefused, this, [](const QString &proxyHost) {
        ErrorDisplay::showMessage(
            TPreferencesFlow::tr("The proxy %1 refused the user name and password. Enter them again under Preferences.")
                .arg(proxyHost));
    }, Qt::QueuedConnection);
}

TPreferencesFlow::~TPreferencesFlow() = default;

void TPreferencesFlow::editPreferences()
{
    // A window of its own, not a child of the main one.
    if (!m_dialog)
        m_dialog = std::make_unique<TPreferencesDialog>();
    const TProxySettings shown = m_browser->proxySettings();
    const std::optional<TPreferencesDialog::Values> edited =
        m_dialog->edit({shown, QString::number(shown.port), m_browser->customHeader()});
    if (!edited)
        return;

    // Written in the dialog's order; a field that cannot be used stops there with its message,
    // the fields before it written, nothing applied.
    const TPreferencesEdit edit =
        ProxyEdit::write(m_browser->proxySettings(), edited->proxy, edited->port, edited->header);
    m_browser->setProxySettings(edit.proxy);
    if (!edit.problem.isEmpty()) {
        ErrorDisplay::showError(edit.problem);
        return;
    }
    m_browser->setCustomHeader(edited->header);

    if (m_browser->applyPreferences() != TProxyUpdate::NeedsRestart)
        return;
    // The engine takes this proxy only when it starts; the dialog never claims it is in force.
    QMessageBox question(QMessageBox::Question, m_window->windowTitle(),
                         tr("This proxy takes effect only when Tolvaren starts again. Restart now?\n\n"
                            "The pages you have open, their cookies and log-ins are lost. A proxy "
                            "user name and password are not carried over: enter them here again "
                            "after the restart."),
                         QMessageBox::Yes | QMessageBox::No, m_window);
    question.setObjectName(QStringLiteral("RestartQuestion"));
    if (question.exec() != QMessageBox::Yes) {
        m_browser->revertProxyToInForce();
        return;
    }
    // This program goes on until the new one runs, and goes on for good if it cannot.
    m_browser->restartProgram([this](bool ok, const QString &error) {
        if (ok) {
            m_window->close();
            return;
        }
        m_browser->revertProxyToInForce();
        ErrorDisplay::showMessage(
            TPreferencesFlow::tr("Tolvaren could not start again (%1). It goes on with the proxy it had.").arg(error));
    });
}
