#include "ui/mainwindow/TPageGoneReports.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"
#include "ui/mainwindow/TStatusReports.h"
#include "ui/widgets/TPageGonePanel.h"

namespace {

// What happened to a page's renderer, in a sentence of its own.
QString whyStopped(TRenderProcessEnd status, int exitCode)
{
    const QString code = UiLanguage::number(exitCode);
    switch (status) {
    case TRenderProcessEnd::Killed:
        return TPageGoneReports::tr("The page stopped: its renderer was killed (signal %1).").arg(code);
    case TRenderProcessEnd::Crashed:
        return TPageGoneReports::tr("The page stopped: its renderer crashed (code %1).").arg(code);
    case TRenderProcessEnd::AbnormalTermination:
    default:
        return TPageGoneReports::tr("The page stopped: its renderer ended with code %1.").arg(code);
    }
}

} // namespace

TPageGoneReports::TPageGoneReports(TWebBrowser *browser, TStatusReports *status, QObject *parent)
    : QObject(parent), m_browser(browser), m_status(status)
{
    connect(m_browser, &TWebBrowser::renderProcessTerminated, this, &TPageGoneReports::showPageGone);
    // A page loading again (by the panel's button, a shortcut or the page's own controls) has a
    // renderer again.
    connect(m_browser, &TWebBrowser::loadingStateChanged, this, [this](int browserId, bool isLoading) {
        if (isLoading)
            delete m_panels.take(browserId);
    });
}

void TPageGoneReports::showPageGone(int browserId, TRenderProcessEnd status, int exitCode)
{
    const QString why = whyStopped(status, exitCode);
    m_status->show(TPageGoneReports::tr("%1 Reload it to show it again.").arg(why));
    QWidget *view = m_browser->browserWidget(browserId);
    if (!view)
        return;
    delete m_panels.take(browserId);
    auto *panel = new TPageGonePanel(why, view);
    m_panels.insert(browserId, panel);
    connect(panel, &TPageGonePanel::reloadClicked, this, [this, browserId] { m_browser->reloadBrowser(browserId); });
}
