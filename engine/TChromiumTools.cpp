// The tools the window's tools menu offers: printing to PDF, zoom steps, host resolution, the
// page's address.
#include "engine/TChromium.h"
#include "engine/TChromiumBrowser.h"

#include "engine/TCefErrorCode.h"

#include <QHostInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QTimer>
#include <QWebEngineSettings>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

// The zoom steps in per cent; the browser starts at 100.
constexpr int ZoomSteps[] = {25, 33, 50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500};
constexpr int LastZoomStep = int(std::size(ZoomSteps)) - 1;

} // namespace

QString TChromium::DocumentURL() const
{
    return Initialized() ? mainBrowser()->page->url().toString() : QString();
}

void TChromium::Print()
{
    if (Initialized())
        QMetaObject::invokeMethod(this, [this, id = m_mainId] { printPage(id); }, Qt::QueuedConnection);
}

void TChromium::PrintToPDF(const QString &aFilePath, const QString &aTitle, const QString &aURL)
{
    // Title and address would fill the header and footer, which the PDF is printed without.
    Q_UNUSED(aTitle);
    Q_UNUSED(aURL);
    if (!Initialized() || aFilePath.isEmpty())
        return;
    // The engine prints one PDF at a time: the others wait their turn, so each gets its own outcome.
    m_pdfQueue.append(aFilePath);
    if (m_pdfQueue.size() == 1)
        printNextPdf();
}

void TChromium::printNextPdf()
{
    Browser *browser = mainBrowser();
    if (m_pdfQueue.isEmpty())
        return;
    if (!browser) {
        m_pdfQueue.clear();
        return;
    }
    QWebEnginePage *page = browser->page;
    const QString filePath = m_pdfQueue.first();
    // Without backgrounds (the engine's own default; Qt's is with them), for this print only.
    QWebEngineSettings *settings = page->settings();
    const bool backgrounds = settings->testAttribute(QWebEngineSettings::PrintElementBackgrounds);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, false);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(page, &QWebEnginePage::pdfPrintingFinished, this,
                          [this, settings, backgrounds, filePath, connection](const QString &printed, bool success) {
                              if (printed != filePath)
                                  return;
                              disconnect(*connection);
                              settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, backgrounds);
                              if (!m_pdfQueue.isEmpty())
                                  m_pdfQueue.removeFirst();
                              emit OnPdfPrintFinished(success);
                              printNextPdf();
                          });
    // The setting leaves for the page's renderer from a zero-time timer, in a message of its own: a
    // script's round trip after that comes back once the renderer has it. Then the engine's
    // default paper (A4) and margins (1 cm), portrait, scale 100 %, no header or footer.
    QTimer::singleShot(0, page, [page, filePath] {
        page->runJavaScript(QStringLiteral("0"), [page = QPointer<QWebEnginePage>(page), filePath](const QVariant &) {
            if (page)
                page->printToPdf(filePath, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        });
    });
}

double TChromium::ZoomPercent() const
{
    return ZoomSteps[m_zoomStep];
}

void TChromium::IncZoomStep() { setZoomStep(qMin(m_zoomStep + 1, LastZoomStep)); }
void TChromium::DecZoomStep() { setZoomStep(qMax(m_zoomStep - 1, 0)); }
void TChromium::ResetZoomStep() { setZoomStep(DefaultZoomStep); }

void TChromium::setZoomStep(int step)
{
    if (!Initialized())
        return;
    m_zoomStep = step;
    // The engine's zoom level is log1.2 of the factor; Qt takes the factor itself.
    mainBrowser()->page->setZoomFactor(ZoomSteps[step] / 100.0);
}

void TChromium::ResolveHost(const QString &url)
{
    // The system's resolver answers, not the engine's: host rules given to the engine do not apply.
    const QString host = QUrl(url).host();
    if (host.isEmpty()) {
        QMetaObject::invokeMethod(this, [this] { emit OnResolvedHostAvailable(ERR_INVALID_URL, {}); },
                                  Qt::QueuedConnection);
        return;
    }
    QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
        QStringList addresses;
        for (const QHostAddress &address : info.addresses())
            addresses << address.toString();
        int result = 0;
        if (info.error() == QHostInfo::HostNotFound || (info.error() == QHostInfo::NoError && addresses.isEmpty()))
            result = ERR_NAME_NOT_RESOLVED;
        else if (info.error() != QHostInfo::NoError)
            result = ERR_FAILED;
        emit OnResolvedHostAvailable(result, result == 0 ? addresses : QStringList());
    });
}
