// The tools menu: developer tools, local files, printing, PDF, zoom, preferences, host names. It
// drops down under ConfigBtn; F10 drops it down at the same place, since that button is hidden.
#include "ui/main/TMainWindowFrm.h"

#include "engine/TChromium.h"
#include "engine/UiLanguage.h"
#include "ui/ErrorDisplay.h"
#include "ui/TKeyRouter.h"
#include "ui/TSaveDialog.h"
#include "ui/main/SiteUrls.h"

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
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(addItem(PopupMenu1, "DevTools1", tr("DevTools")), &QAction::triggered, this,
            &TMainWindowFrm::toggleDevTools);
    PopupMenu1->addSeparator();
    connect(addItem(PopupMenu1, "Openfile1", tr("Open file...")), &QAction::triggered, this,
            &TMainWindowFrm::Openfile1Click);
    PopupMenu1->addSeparator();
    connect(addItem(PopupMenu1, "Print1", tr("Print")), &QAction::triggered, Chromium1, &TChromium::Print);
    connect(addItem(PopupMenu1, "PrintinPDF1", tr("Print to PDF")), &QAction::triggered, this,
            &TMainWindowFrm::PrintinPDF1Click);
    PopupMenu1->addSeparator();
    QMenu *zoom = PopupMenu1->addMenu(tr("Zoom"));
    zoom->setObjectName(QStringLiteral("Zoom1"));
    connect(addItem(zoom, "Inczoom1", tr("Inc zoom")), &QAction::triggered, Chromium1,
            &TChromium::IncZoomStep);
    connect(addItem(zoom, "Deczoom1", tr("Dec zoom")), &QAction::triggered, Chromium1,
            &TChromium::DecZoomStep);
    connect(addItem(zoom, "Resetzoom1", tr("Reset zoom")), &QAction::triggered, Chromium1,
            &TChromium::ResetZoomStep);
    PopupMenu1->addSeparator();
    connect(addItem(PopupMenu1, "Preferences1", tr("Preferences...")), &QAction::triggered, this,
            &TMainWindowFrm::Preferences1Click);
    connect(addItem(PopupMenu1, "Resolvehost1", tr("Resolve host...")), &QAction::triggered, this,
            &TMainWindowFrm::Resolvehost1Click);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TMainWindowFrm::PopupMenu1Popup);
    connect(ConfigBtn, &QPushButton::clicked, this, &TMainWindowFrm::ConfigBtnClick);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setFilter(
        tr("HTML files|*.htm;*.html|Text files|*.txt|PDF files|*.pdf|Image files|*.jpg;*.jpeg;*.png;*.bmp;*.gif"));

    // Both arrive inside the engine's callbacks; their message boxes wait for the queue.
    connect(Chromium1, &TChromium::OnPdfPrintFinished, this, &TMainWindowFrm::Chromium1PdfPrintFinished,
            Qt::QueuedConnection);
    connect(Chromium1, &TChromium::OnResolvedHostAvailable, this, &TMainWindowFrm::Chromium1ResolvedHostAvailable,
            Qt::QueuedConnection);
    connect(Chromium1, &TChromium::OnProxyCredentialsRefused, this,
            &TMainWindowFrm::Chromium1ProxyCredentialsRefused, Qt::QueuedConnection);

    // The menu key of desktop programs; the window has no other visible way to the tools.
    KeyRouter1->bind(Qt::Key_F10, TKeyRouter::Reach::WindowBeforePage, [this] {
        ConfigBtnClick();
        return true;
    });
}

void TMainWindowFrm::ConfigBtnClick()
{
    // Under the button's left edge. The button's panel is hidden: where it would stand, docked
    // on the right of the window, is worked out from the window's own width.
    const QPoint inPanel(ConfigBtn->x(), ConfigBtn->y() + ConfigBtn->height());
    const QPoint panel = ConfigPnl->isVisible() ? ConfigPnl->pos() : QPoint(width() - ConfigPnl->width(), 0);
    PopupMenu1->popup(mapToGlobal(panel + inPanel));
}

void TMainWindowFrm::PopupMenu1Popup()
{
    PopupMenu1->findChild<QAction *>(QStringLiteral("DevTools1"))
        ->setText(DevTools->isVisible() ? tr("Hide DevTools") : tr("Show DevTools"));
}

void TMainWindowFrm::Openfile1Click()
{
    // The address made from the path: '#', '?' and '%' in a name are the file's, not an anchor,
    // a query or an escape.
    if (OpenDialog1->Execute())
        Chromium1->LoadURL(QUrl::fromLocalFile(OpenDialog1->FileName()).toString(QUrl::FullyEncoded));
}

void TMainWindowFrm::PrintinPDF1Click()
{
    SaveDialog1->setDefaultExt(QStringLiteral("pdf"));
    SaveDialog1->setFilter(tr("PDF files (*.pdf)|*.PDF"));
    if (!SaveDialog1->Execute())
        return;
    const QString address = Chromium1->DocumentURL();
    Chromium1->PrintToPDF(SaveDialog1->FileName(), address, address);
}

void TMainWindowFrm::Chromium1PdfPrintFinished(bool aResultOK)
{
    ErrorDisplay::showMessage(aResultOK ? tr("The PDF file was generated successfully")
                                        : tr("There was a problem generating the PDF file."));
}

void TMainWindowFrm::Resolvehost1Click()
{
    bool confirmed = false;
    const QString answer = QInputDialog::getText(this, tr("Resolve host"), tr("URL :"), QLineEdit::Normal,
                                                 QString::fromLatin1(HomeSiteUrl), &confirmed);
    // Cancel means no: the default text is not an answer the user gave.
    if (confirmed && !answer.isEmpty())
        Chromium1->ResolveHost(answer);
}

void TMainWindowFrm::Chromium1ResolvedHostAvailable(int result, const QStringList &resolvedIps)
{
    if (result != 0)
        ErrorDisplay::showMessage(tr("There was a problem resolving the host.\r\nError code : %1")
                                      .arg(UiLanguage::number(result)));
    else
        ErrorDisplay::showMessage(tr("Resolved IPs : %1").arg(resolvedIps.join(QLatin1Char(','))));
}
