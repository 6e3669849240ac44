#pragma once
// The tools the window's tools menu offers that keep state of their own beyond one browser: the
// zoom step (it stays as the main browser changes), the queue of PDFs to print, and host
// resolution. TWebBrowser hands them the main browser's page. UI thread.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWebEnginePage;
class TFileWriter;

class TPageTools : public QObject
{
    Q_OBJECT
public:
    explicit TPageTools(QObject *parent = nullptr);

    // A PDF of page into filePath; pdfPrinted follows, once for each call, in the order of the calls.
    void printToPdf(QWebEnginePage *page, const QString &filePath);

    // Along the zoom steps, 25 to 500 per cent; the browser starts at 100.
    // By steps up (positive) or down (negative), as far as the ends.
    void stepZoom(QWebEnginePage *page, int steps);
    void resetZoom(QWebEnginePage *page);
    // The same for a page without a step of its own (a pop-up's): from the step nearest its factor;
    // 0 steps puts it back to 100 per cent.
    void stepZoomFromFactor(QWebEnginePage *page, int steps);

    // Resolves url's host with the system's resolver; hostResolved follows, never inside the call.
    void resolveHost(const QString &url);

signals:
    // false when the PDF could not be printed or its file not written whole.
    void pdfPrinted(bool ok);
    // 0 or the engine's negative error number, and the addresses.
    void hostResolved(int result, const QStringList &addresses);

private:
    struct Pdf {
        QPointer<QWebEnginePage> page;
        QString filePath;
    };
    void printNextPdf();
    // The first PDF's bytes (empty: the engine could not print it) to its file, then the next.
    void writePdf(const QByteArray &pdf);
    void setZoomStep(QWebEnginePage *page, int step);

    QList<Pdf> m_pdfQueue; // the one printing first
    TFileWriter *m_writer = nullptr;
    int m_zoomStep;
};
