// The preferences dialog behind the tools menu: filled from the browser component on every showing,
// written back on OK and applied to the browser.
#include "ui/main/TMainWindowFrm.h"

#include "engine/TCefApplication.h"
#include "engine/ProxySwitches.h"
#include "engine/TChromium.h"
#include "ui/ErrorDisplay.h"
#include "ui/main/PortText.h"
#include "ui/preferences/TPreferencesFrm.h"

#include <QMessageBox>

void TMainWindowFrm::Preferences1Click()
{
    TPreferencesFrm *dialog = PreferencesFrm;
    if (!dialog)
        return;
    dialog->ProxySchemeCb->setCurrentIndex(Chromium1->ProxyScheme() == psSOCKS4   ? 1
                                           : Chromium1->ProxyScheme() == psSOCKS5 ? 2
                                                                                  : 0);
    dialog->ProxyTypeCbx->setCurrentIndex(Chromium1->ProxyType());
    dialog->ProxyServerEdt->setText(Chromium1->ProxyServer());
    dialog->ProxyPortEdt->setText(QString::number(Chromium1->ProxyPort()));
    dialog->ProxyUsernameEdt->setText(Chromium1->ProxyUsername());
    dialog->ProxyPasswordEdt->setText(Chromium1->ProxyPassword());
    dialog->ProxyScriptURLEdt->setText(Chromium1->ProxyScriptURL());
    dialog->ProxyByPassListEdt->setText(Chromium1->ProxyByPassList());
    dialog->HeaderNameEdt->setText(Chromium1->CustomHeaderName());
    dialog->HeaderValueEdt->setText(Chromium1->CustomHeaderValue());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The password stays in the component only, not in a hidden dialog's field.
    const QString password = dialog->ProxyPasswordEdt->text();
    dialog->ProxyPasswordEdt->clear();
    if (!accepted)
        return;

    // Written in the dialog's order; a field that cannot be used stops there with its message,
    // the fields before it written, nothing applied.
    const int type = dialog->ProxyTypeCbx->currentIndex();
    Chromium1->setProxyType(type);
    QString problem = ProxySwitches::serverProblem(dialog->ProxyServerEdt->text(), type == ptFixedServers);
    if (!problem.isEmpty())
        return ErrorDisplay::showError(problem);
    Chromium1->setProxyServer(dialog->ProxyServerEdt->text());
    const std::optional<int> port = PortText::portFromText(dialog->ProxyPortEdt->text(), &problem);
    if (!port)
        return ErrorDisplay::showError(problem);
    Chromium1->setProxyPort(*port);
    Chromium1->setProxyUsername(dialog->ProxyUsernameEdt->text());
    Chromium1->setProxyPassword(password);
    problem = ProxySwitches::scriptUrlProblem(dialog->ProxyScriptURLEdt->text(), type == ptPacScript);
    if (!problem.isEmpty())
        return ErrorDisplay::showError(problem);
    Chromium1->setProxyScriptURL(dialog->ProxyScriptURLEdt->text());
    problem = ProxySwitches::byPassListProblem(dialog->ProxyByPassListEdt->text());
    if (!problem.isEmpty())
        return ErrorDisplay::showError(problem);
    Chromium1->setProxyByPassList(dialog->ProxyByPassListEdt->text());
    // A header that would corrupt the request is refused, never sent.
    problem = TChromium::CustomHeaderProblem(dialog->HeaderNameEdt->text(), dialog->HeaderValueEdt->text());
    if (!problem.isEmpty())
        return ErrorDisplay::showError(problem);
    Chromium1->setCustomHeaderName(dialog->HeaderNameEdt->text());
    Chromium1->setCustomHeaderValue(dialog->HeaderValueEdt->text());
    const int scheme = dialog->ProxySchemeCb->currentIndex();
    Chromium1->setProxyScheme(scheme == 1 ? psSOCKS4 : scheme == 2 ? psSOCKS5 : psHTTP);

    if (Chromium1->UpdatePreferences() != TChromium::TProxyUpdate::NeedsRestart)
        return;
    // The engine takes this proxy only when it starts; the dialog never claims it is in force.
    QMessageBox question(QMessageBox::Question, windowTitle(),
                         tr("This proxy takes effect only when Tolvaren starts again. Restart now?\n\n"
                            "The pages you have open, their cookies and log-ins are lost. A proxy "
                            "user name and password are not carried over: enter them here again "
                            "after the restart."),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("RestartQuestion"));
    if (question.exec() != QMessageBox::Yes || !EngineApp) {
        Chromium1->RevertProxyToInForce();
        return;
    }
    // This program goes on until the new one runs, and goes on for good if it cannot.
    EngineApp->Restart(Chromium1->RestartState(), [this](bool ok, const QString &error) {
        if (ok) {
            close();
            return;
        }
        Chromium1->RevertProxyToInForce();
        ErrorDisplay::showMessage(tr("Tolvaren could not start again (%1). It goes on with the proxy it had.")
                                      .arg(error));
    });
}

void TMainWindowFrm::Chromium1ProxyCredentialsRefused(const QString &proxyHost)
{
    ErrorDisplay::showMessage(
        tr("The proxy %1 refused the user name and password. Enter them again under Preferences.").arg(proxyHost));
}
