// The tools menu: developer tools, local files, printing, PDF, zoom, preferences, host names. It
// drops down under ConfigBtn; F10 drops it down at the same place, since that button is hidden.
#include "ui/mainwindow/TMainWindowFrm.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"
#include "ui/widgets/ErrorDisplay.h"
#include "ui/widgets/TKeyRouter.h"
#include "ui/widgets/TSaveDialog.h"
#include "ui/mainwindow/SiteUrls.h"

#include <QInputDialog>
#include <QMenu>
#include <QUrl>

namespace {

QAction *addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

void TMainWindowFrm::connectToolsMenu()
{
    m_toolsMenu = new QMenu(this);
    m_toolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
    connect(addItem(m_toolsMenu, "DevToolsAction", tr("DevTools")), &QAction::triggered, this,
            &TMainWindowFrm::toggleDevTools);
    m_toolsMenu->addSeparator();
    connect(addItem(m_toolsMenu, "OpenFileAction", tr("Open file...")), &QAction::triggered, this,
            &TMainWindowFrm::openFile);
    m_toolsMenu->addSeparator();
    connect(addItem(m_toolsMenu, "PrintAction", tr("Print")), &QAction::triggered, m_browser, &TWebBrowser::Print);
    connect(addItem(m_toolsMenu, "PrintToPdfAction", tr("Print to PDF")), &QAction::triggered, this,
            &TMainWindowFrm::printToPdf);
    m_toolsMenu->addSeparator();
    QMenu *zoom = m_toolsMenu->addMenu(tr("Zoom"));
    zoom->setObjectName(QStringLiteral("ZoomMenu"));
    connect(addItem(zoom, "Inczoom1", tr("Inc zoom")), &QAction::triggered, m_browser,
            &TWebBrowser::IncZoomStep);
    connect(addItem(zoom, "Deczoom1", tr("Dec zoom")), &QAction::triggered, m_browser,
            &TWebBrowser::DecZoomStep);
    connect(addItem(zoom, "Resetzoom1", tr("Reset zoom")), &QAction::triggered, m_browser,
            &TWebBrowser::ResetZoomStep);
    m_toolsMenu->addSeparator();
    connect(addItem(m_toolsMenu, "PreferencesAction", tr("Preferences...")), &QAction::triggered, this,
            &TMainWindowFrm::editPreferences);
    connect(addItem(m_toolsMenu, "ResolveHostAction", tr("Resolve host...")), &QAction::triggered, this,
            &TMainWindowFrm::resolveHost);
    connect(m_toolsMenu, &QMenu::aboutToShow, this, &TMainWindowFrm::prepareToolsMenu);
    connect(ConfigBtn, &QPushButton::clicked, this, &TMainWindowFrm::showToolsMenu);

    m_openDialog = new TOpenDialog(this);
    m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
    m_openDialog->setFilter(
        tr("HTML files|*.htm;*.html|Text files|*.txt|PDF files|*.pdf|Image files|*.jpg;*.jpeg;*.png;*.bmp;*.gif"));

    // Both arrive inside the engine's callbacks; their message boxes wait for the queue.
    connect(m_browser, &TWebBrowser::OnPdfPrintFinished, this, &TMainWindowFrm::onPdfPrintFinished,
            Qt::QueuedConnection);
    connect(m_browser, &TWebBrowser::OnResolvedHostAvailable, this, &TMainWindowFrm::onResolvedHostAvailable,
            Qt::QueuedConnection);
    connect(m_browser, &TWebBrowser::OnProxyCredentialsRefused, this,
            &TMainWindowFrm::onProxyCredentialsRefused, Qt::QueuedConnection);

    // The menu key of desktop programs; the window has no other visible way to the tools.
    m_keyRouter->bind(Qt::Key_F10, TKeyRouter::Reach::WindowBeforePage, [this] {
        showToolsMenu();
        return true;
    });
}

void TMainWindowFrm::showToolsMenu()
{
    // Under the button's left edge. The button's panel is hidden: where it would stand, docked
    // on the right of the window, is worked out from the window's own width.
    const QPoint inPanel(ConfigBtn->x(), ConfigBtn->y() + ConfigBtn->height());
    const QPoint panel = ConfigPnl->isVisible() ? ConfigPnl->pos() : QPoint(width() - ConfigPnl->width(), 0);
    m_toolsMenu->popup(mapToGlobal(panel + inPanel));
}

void TMainWindowFrm::prepareToolsMenu()
{
    m_toolsMenu->findChild<QAction *>(QStringLiteral("DevToolsAction"))
        ->setText(DevTools->isVisible() ? tr("Hide DevTools") : tr("Show DevTools"));
}

void TMainWindowFrm::openFile()
{
    // The address made from the path: '#', '?' and '%' in a name are the file's, not an anchor,
    // a query or an escape.
    if (m_openDialog->Execute())
        m_browser->LoadURL(QUrl::fromLocalFile(m_openDialog->FileName()).toString(QUrl::FullyEncoded));
}

void TMainWindowFrm::printToPdf()
{
    m_saveDialog->setDefaultExt(QStringLiteral("pdf"));
    m_saveDialog->setFilter(tr("PDF files (*.pdf)|*.PDF"));
    if (!m_saveDialog->Execute())
        return;
    const QString address = m_browser->DocumentURL();
    m_browser->PrintToPDF(m_saveDialog->FileName(), address, address);
}

void TMainWindowFrm::onPdfPrintFinished(bool aResultOK)
{
    ErrorDisplay::showMessage(aResultOK ? tr("The PDF file was generated successfully")
                                        : tr("There was a problem generating the PDF file."));
}

void TMainWindowFrm::resolveHost()
{
    bool confirmed = false;
    const QString answer = QInputDialog::getText(this, tr("Resolve host"), tr("URL :"), QLineEdit::Normal,
                                                 QString::fromLatin1(HomeSiteUrl), &confirmed);
    // Cancel means no: the default text is not an answer the user gave.
    if (confirmed && !answer.isEmpty())
        m_browser->ResolveHost(answer);
}

void TMainWindowFrm::onResolvedHostAvailable(int result, const QStringList &resolvedIps)
{
    if (result != 0)
        ErrorDisplay::showMessage(tr("There was a problem resolving the host.\r\nError code : %1")
                                      .arg(UiLanguage::number(result)));
    else
        ErrorDisplay::showMessage(tr("Resolved IPs : %1").arg(resolvedIps.join(QLatin1Char(','))));
}
