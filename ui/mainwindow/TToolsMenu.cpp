#include "ui/mainwindow/TToolsMenu.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TDevToolsDock.h"
#include "ui/mainwindow/TPreferencesFlow.h"
#include "ui/widgets/ErrorDisplay.h"
#include "ui/widgets/TKeyRouter.h"
#include "ui/widgets/TSaveDialog.h"

#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

namespace {

QAction *addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

TToolsMenu::TToolsMenu(TWebBrowser *browser, const Parts &parts, QPushButton *button, QWidget *panel, QWidget *window)
    : QObject(window), m_browser(browser), m_parts(parts), m_button(button), m_panel(panel), m_window(window),
      m_menu(new QMenu(window)), m_openDialog(new TOpenDialog(window))
{
    m_menu->setObjectName(QStringLiteral("ToolsMenu"));
    connect(addItem(m_menu, "DevToolsAction", TToolsMenu::tr("DevTools")), &QAction::triggered,
            m_parts.devTools, &TDevToolsDock::toggleDevTools);
    m_menu->addSeparator();
    connect(addItem(m_menu, "OpenFileAction", TToolsMenu::tr("Open file...")), &QAction::triggered, this,
            &TToolsMenu::openFile);
    m_menu->addSeparator();
    connect(addItem(m_menu, "PrintAction", TToolsMenu::tr("Print")), &QAction::triggered, m_browser,
            &TWebBrowser::print);
    connect(addItem(m_menu, "PrintToPdfAction", TToolsMenu::tr("Print to PDF")), &QAction::triggered, this,
            &TToolsMenu::printToPdf);
    m_menu->addSeparator();
    QMenu *zoom = m_menu->addMenu(TToolsMenu::tr("Zoom"));
    zoom->setObjectName(QStringLiteral("ZoomMenu"));
    connect(addItem(zoom, "ZoomInAction", TToolsMenu::tr("Inc zoom")), &QAction::triggered, m_browser,
            &TWebBrowser::zoomIn);
    connect(addItem(zoom, "ZoomOutAction", TToolsMenu::tr("Dec zoom")), &QAction::triggered, m_browser,
            &TWebBrowser::zoomOut);
    connect(addItem(zoom, "ResetZoomAction", TToolsMenu::tr("Reset zoom")), &QAction::triggered, m_browser,
            &TWebBrowser::resetZoom);
    m_menu->addSeparator();
    connect(addItem(m_menu, "PreferencesAction", TToolsMenu::tr("Preferences...")), &QAction::triggered,
            m_parts.preferences, &TPreferencesFlow::editPreferences);
    connect(addItem(m_menu, "ResolveHostAction", TToolsMenu::tr("Resolve host...")), &QAction::triggered, this,
            &TToolsMenu::resolveHost);
    connect(m_menu, &QMenu::aboutToShow, this, &TToolsMenu::prepareToolsMenu);
    connect(m_button, &QPushButton::clicked, this, &TToolsMenu::showToolsMenu);

    m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
    m_openDialog->setFilter(TToolsMenu::tr(
        "HTML files|*.htm;*.html|Text files|*.txt|PDF files|*.pdf|Image files|*.jpg;*.jpeg;*.png;*.bmp;*.gif"));

    // Either may arrive inside an engine callback (a PDF the engine could not print); their
    // message boxes wait for the queue.
    connect(m_browser, &TWebBrowser::pdfPrinted, this, [](bool ok) {
        ErrorDisplay::showMessage(ok ? TToolsMenu::tr("The PDF file was generated successfully")
                                     : TToolsMenu::tr("There was a problem generating the PDF file."));
    }, Qt::QueuedConnection);
    connect(m_browser, &TWebBrowser::hostResolved, this, &TToolsMenu::showResolvedHost,
            Qt::QueuedConnection);

    // The menu key of desktop programs; the window has no other visible way to the tools.
    m_parts.keys->bind(Qt::Key_F10, TKeyRouter::Reach::WindowBeforePage, [this] {
        showToolsMenu();
        return true;
    });
}

void TToolsMenu::showToolsMenu()
{
    // Under the button's left edge. The button's panel is hidden: where it would stand, docked
    // on the right of the window, is worked out from the window's own width.
    const QPoint inPanel(m_button->x(), m_button->y() + m_button->height());
    const QPoint panel = m_panel->isVisible() ? m_panel->pos() : QPoint(m_window->width() - m_panel->width(), 0);
    m_menu->popup(m_window->mapToGlobal(panel + inPanel));
}

void TToolsMenu::prepareToolsMenu()
{
    m_menu->findChild<QAction *>(QStringLiteral("DevToolsAction"))
        ->setText(m_parts.devTools->isShown() ? TToolsMenu::tr("Hide DevTools")
                                                : TToolsMenu::tr("Show DevTools"));
}

void TToolsMenu::openFile()
{
    // The address made from the path: '#', '?' and '%' in a name are the file's, not an anchor,
    // a query or an escape.
    if (m_openDialog->exec())
        m_browser->load(QUrl::fromLocalFile(m_openDialog->fileName()).toString(QUrl::FullyEncoded));
}

void TToolsMenu::printToPdf()
{
    TSaveDialog *dialog = m_parts.saveDialog;
    dialog->setDefaultExt(QStringLiteral("pdf"));
    dialog->setFilter(TToolsMenu::tr("PDF files (*.pdf)|*.PDF"));
    if (!dialog->exec())
        return;
    m_browser->printToPdf(dialog->fileName());
}

void TToolsMenu::resolveHost()
{
    bool confirmed = false;
    const QString answer =
        QInputDialog::getText(m_window, TToolsMenu::tr("Resolve host"), TToolsMenu::tr("URL :"),
                              QLineEdit::Normal, QString::fromLatin1(HomeSiteUrl), &confirmed);
    // Cancel means no: the default text is not an answer the user gave.
    if (confirmed && !answer.isEmpty())
        m_browser->resolveHost(answer);
}

void TToolsMenu::showResolvedHost(int result, const QStringList &resolvedIps)
{
    if (result != 0)
        ErrorDisplay::showMessage(TToolsMenu::tr("There was a problem resolving the host.\r\nError code : %1")
                                      .arg(UiLanguage::number(result)));
    else
        ErrorDisplay::showMessage(TToolsMenu::tr("Resolved IPs : %1").arg(resolvedIps.join(QLatin1Char(','))));
}
