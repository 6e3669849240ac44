#include "engine/browser/TPageTools.h"

#include "engine/base/TNetError.h"
#include "engine/files/TFileWriter.h"

#include <QHostInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <iterator>

namespace {

// The zoom steps in per cent; the browser starts at 100.
constexpr int ZoomSteps[] = {25, 33, 50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500};
constexpr int DefaultZoomStep = 6;
constexpr int LastZoomStep = int(std::size(ZoomSteps)) - 1;
static_assert(ZoomSteps[DefaultZoomStep] == 100);

} // namespace

TPageTools::TPageTools(QObject *parent) : QObject(parent), m_zoomStep(DefaultZoomStep) {}

void TPageTools::printToPdf(QWebEnginePage *page, const QString &filePath)
{
    // The engine prints one PDF at a time: the others wait their turn, so each gets its own outcome.
    m_pdfQueue.append({page, filePath});
    if (m_pdfQueue.size() == 1)
        printNextPdf();
}

void TPageTools::printNextPdf()
{
    if (m_pdfQueue.isEmpty())
        return;
    QWebEnginePage *page = m_pdfQueue.first().page;
    if (!page) {
        m_pdfQueue.clear();
        return;
    }
    // Without backgrounds (the engine's own default; Qt's is with them), for this print only.
    QWebEngineSettings *settings = page->settings();
    const bool backgrounds = settings->testAttribute(QWebEngineSettings::PrintElementBackgrounds);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, false);
    // The engine hands the PDF's bytes over rather than writing the file itself: it leaves an
    // empty file where the disk is full, and overwrites the one there in place.
    auto printed = [self = QPointer<TPageTools>(this), page = QPointer<QWebEnginePage>(page),
                    backgrounds](const QByteArray &pdf) {
        if (page)
            page->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, backgrounds);
        if (self)
            self->writePdf(pdf);
    };
    // The setting leaves for the page's renderer from a zero-time timer, in a message of its own: a
    // script's round trip after that comes back once the renderer has it. Then the engine's
    // default paper (A4) and margins (1 cm), portrait, scale 100 %, no header or footer.
    // A page that goes meanwhile is a PDF that could not be printed.
    QTimer::singleShot(0, this, [page = QPointer<QWebEnginePage>(page), printed] {
        if (!page) {
            printed({});
            return;
        }
        page->runJavaScript(QStringLiteral("0"), [page, printed](const QVariant &) {
            if (!page) {
                printed({});
                return;
            }
            page->printToPdf(printed, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                  QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        });
    });
}

void TPageTools::writePdf(const QByteArray &pdf)
{
    // An empty answer is the engine's failure: nothing is written.
    auto finished = [this](bool ok) {
        if (!m_pdfQueue.isEmpty())
            m_pdfQueue.removeFirst();
        emit pdfPrinted(ok);
        printNextPdf();
    };
    if (pdf.isEmpty() || m_pdfQueue.isEmpty()) {
        finished(false);
        return;
    }
    if (!m_writer)
        m_writer = new TFileWriter(this);
    m_writer->write(m_pdfQueue.first().filePath, pdf, finished);
}

void TPageTools::stepZoom(QWebEnginePage *page, int steps)
{
    setZoomStep(page, qBound(0, m_zoomStep + steps, LastZoomStep));
}

void TPageTools::resetZoom(QWebEnginePage *page)
{
    setZoomStep(page, DefaultZoomStep);
}

void TPageTools::stepZoomFromFactor(QWebEnginePage *page, int steps)
{
    int nearest = DefaultZoomStep;
    for (int step = 0; step <= LastZoomStep; ++step)
        if (qAbs(ZoomSteps[step] - page->zoomFactor() * 100) < qAbs(ZoomSteps[nearest] - page->zoomFactor() * 100))
            nearest = step;
    const int step = steps == 0 ? DefaultZoomStep : qBound(0, nearest + steps, LastZoomStep);
    page->setZoomFactor(ZoomSteps[step] / 100.0);
}

void TPageTools::setZoomStep(QWebEnginePage *page, int step)
{
    m_zoomStep = step;
    // The engine's zoom level is log1.2 of the factor; Qt takes the factor itself.
    page->setZoomFactor(ZoomSteps[step] / 100.0);
}

void TPageTools::resolveHost(const QString &url)
{
    // The system's resolver answers, not the engine's: host rules given to the engine do not apply.
    const QString host = QUrl(url).host();
    if (host.isEmpty()) {
        QMetaObject::invokeMethod(this, [this] { emit hostResolved(ERR_INVALID_URL, {}); }, Qt::QueuedConnection);
        return;
    }
    QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
        QStringList addresses;
        for (const QHostAddress &address : info.addresses())
            addresses << address.toString();
        int result = ERR_NONE;
        if (info.error() == QHostInfo::HostNotFound || (info.error() == QHostInfo::NoError && addresses.isEmpty()))
            result = ERR_NAME_NOT_RESOLVED;
        else if (info.error() != QHostInfo::NoError)
            result = ERR_FAILED;
        emit hostResolved(result, result == ERR_NONE ? addresses : QStringList());
    });
}
