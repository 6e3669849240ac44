// Script in a browser's main frame, the main page's HTML and text, snapshots of the view, and the
// print dialog a page's window.print() asks for.
#include "engine/TChromium.h"
#include "engine/TChromiumBrowser.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>

#include <memory>

void TChromium::setUpPageCommands(int id)
{
    // window.print() arrives inside the engine's callback; the modal dialog waits for the queue.
    connect(browserById(id)->page, &QWebEnginePage::printRequested, this,
            [this, id] { QMetaObject::invokeMethod(this, [this, id] { printPage(id); }, Qt::QueuedConnection); });
}

void TChromium::ExecuteJavaScript(int browserId, const QString &code, const QString &, int)
{
    if (Browser *browser = browserById(browserId))
        browser->page->runJavaScript(code);
}

void TChromium::RetrieveHTML()
{
    retrieveMainFrame(true);
}

void TChromium::RetrieveText()
{
    retrieveMainFrame(false);
}

void TChromium::retrieveMainFrame(bool html)
{
    if (!Initialized())
        return;
    Browser *browser = mainBrowser();
    // A page that goes away answers its pending requests with empty text; that is no result.
    auto deliver = [self = QPointer<TChromium>(this), id = browser->id](const QString &text) {
        if (self && self->browserById(id))
            emit self->OnTextResultAvailable(text);
    };
    if (html)
        browser->page->toHtml(deliver);
    else
        browser->page->toPlainText(deliver);
}

bool TChromium::TakeSnapshot(QImage &bitmap)
{
    if (!Initialized() || !mainBrowser()->view)
        return false;
    const QImage image = mainBrowser()->view->grab().toImage();
    if (image.isNull())
        return false;
    bitmap = image;
    return true;
}

void TChromium::printPage(int browserId)
{
    Browser *browser = browserById(browserId);
    if (!browser || !browser->view)
        return;
    QPointer<QWebEngineView> view = browser->view;
    // 300 dpi is what a printer needs: at the high-resolution mode's 1200 the engine spent most of
    // a minute rasterising one page.
    auto printer = std::make_shared<QPrinter>();
    printer->setResolution(PrintResolution);
    // On the heap: a pop-up closed by its page takes the dialog with it.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), view);
    dialog->setObjectName(QStringLiteral("PrintDialog"));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog;
    if (!accepted || !view)
        return;
    // The engine prints on a thread of its own after print() has returned, and goes on if the
    // view is closed meanwhile: the printer lives until the view reports the end, or with the
    // application.
    auto *job = new QObject(QCoreApplication::instance());
    connect(view, &QWebEngineView::printFinished, job, [job, printer] { job->deleteLater(); });
    view->print(printer.get());
}
