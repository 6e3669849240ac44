// E-tickets: a PDF served inline shows in the engine's viewer (the page, a frame) while one sent as
// an attachment is saved into Documents; a ticket pop-up that prints and closes itself gets its
// print dialog first.
#include "ModalAnswers.h"
#include "PageDriver.h"
#include "TestEnvironment.h"
#include "Wait.h"
#include "WindowFixture.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/testing/TWebBrowserProbe.h"
#include "ui/mainwindow/SiteUrls.h"
#include "ui/mainwindow/TMainWindow.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A one-page ticket, as the agency's server sends it.
QByteArray ticketPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("ticket"));
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("THR - KIH 0815"));
    // Ending the painter completes the PDF in the buffer. Bytes read before this would lack the
    // end of the file.
    painter.end();
    return buffer.data();
}

} // namespace

// The routes and the ticket's bytes are made once for the whole run, while every test row gets a
// fresh home folder and window. So a file found in Documents can only come from the row that is
// running.
class TestPdfPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inlinePdfShowsInTheViewer_data();
    void inlinePdfShowsInTheViewer();
    void pagesSeeTheViewer();
    void printThenCloseShowsTheDialogFirst_data();
    void printThenCloseShowsTheDialogFirst();

private:
    QWebEngineView *view() const { return m_window.view(); }
    QList<QWebEngineView *> popups() const { return TWebBrowserProbe::popupViews(*m_window.browser()); }
    // Needs init() to have run, as m_home is null until then.
    QString documents() const { return QDir(m_home->path()).filePath("Documents"); }
    // Takes a bare path on the home site. It is compared with the address's path alone, so one
    // with a query would never match and the wait would run out.
    bool load(const QString &path);

    WindowFixture m_window;
    // Replaced by the next init() and not cleared in cleanup(), so the folder is still there while
    // the window is torn down.
    std::unique_ptr<QTemporaryDir> m_home;
    // Served by both PDF routes; its size also tells when a download is complete.
    QByteArray m_ticket;
};

void TestPdfPrint::initTestCase()
{
    m_ticket = ticketPdf();
    QVERIFY(m_ticket.startsWith("%PDF-"));
    SiteServer &site = TestEnvironment::site();
    const QByteArray home = TestEnvironment::homeHost();
    // With no disposition given, the header is left out altogether, not sent empty.
    auto add = [&](const QByteArray &path, const QByteArray &type, const QByteArray &body,
                   const QByteArray &disposition = {}) {
        Route route;
        route.host = home;
        route.headers = {{"Content-Type", type}};
        if (!disposition.isEmpty())
            route.headers.append({"Content-Disposition", disposition});
        route.body = body;
        site.addRoute(path, route);
    };
    add("/tickets/inline.pdf", "application/pdf", m_ticket, "inline; filename=\"ticket.pdf\"");
    add("/tickets/attached.pdf", "application/pdf", m_ticket, "attachment; filename=\"attached.pdf\"");
    add("/tickets/framed", "text/html; charset=utf-8",
        "<html><head><title>framed</title></head><body>"
        "<iframe id='ticket' src='/tickets/inline.pdf' width='400' height='300'></iframe></body></html>");
    // The handler returns false so that the click opens only the pop-up, and the main view stays
    // on this list instead of following the link.
    add("/tickets/list", "text/html; charset=utf-8",
        "<html><head><title>tickets</title></head><body>"
        "<a id='print' href='/tickets/print' onclick=\"window.open('/tickets/print', 'ticket', "
        "'width=500,height=400'); return false;\">print</a></body></html>");
    // The pattern the sites use: print, then close, in one go, once the ticket has loaded.
    add("/tickets/print", "text/html; charset=utf-8",
        "<html><head><title>print</title><script>window.onload = function () { "
        "setTimeout(function () { print(); close(); }, 0); };"
        "</script></head><body><p>THR - KIH 0815</p></body></html>");
}

void TestPdfPrint::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toLocal8Bit()); // Documents is $HOME/Documents here
    // With this variable set, the lookup of Documents could read a user-dirs file outside the
    // temporary home. Unset, it falls back to .config under HOME, which is new and empty.
    qunsetenv("XDG_CONFIG_HOME");
    m_window.setUp();
}

void TestPdfPrint::cleanup()
{
    m_window.tearDown();
}

bool TestPdfPrint::load(const QString &path)
{
    m_window->browser()->load(QString::fromLatin1(HomeSiteUrl) + path);
    // The address is waited for first, so that the check for a finished load is made on the new
    // page and not on the one shown before.
    return Wait::until([&] { return view()->page()->url().path() == path; }, 20000)
        && PageDriver::waitForLoaded(view()->page());
}

void TestPdfPrint::inlinePdfShowsInTheViewer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("document"); // the script that reaches the PDF's document
    QTest::newRow("page") << "/tickets/inline.pdf" << "document";
    // The frame comes from the same site as its page; for another origin contentDocument would be
    // null and the script would answer 'none'.
    QTest::newRow("frame") << "/tickets/framed" << "document.getElementById('ticket').contentDocument";
}

void TestPdfPrint::inlinePdfShowsInTheViewer()
{
    QFETCH(QString, path);
    QFETCH(QString, document);
    QVERIFY(m_window.showAndSettle());
    QVERIFY(load(path));
    // Gives the document's type, a space, then the embed's type. A PDF document whose embed is not
    // there yet gives "application/pdf no embed", and a missing document or body gives 'none', so
    // neither can pass for the viewer.
    const QString shown = QStringLiteral("(function () { const d = %1; if (!d || !d.body) return 'none'; "
                                         "const e = d.querySelector('embed'); "
                                         "return d.contentType + ' ' + (e ? e.type : 'no embed'); })()")
                              .arg(document);
    // The script runs anew on each try, since the viewer may still be building its document.
    TRY_COMPARE_WITH_TIMEOUT(PageDriver::evaluate(view()->page(), shown).toString(),
                             QStringLiteral("application/pdf application/pdf"), 20000);

    // A later download landing proves the engine is past the inline one: none came for it.
    view()->page()->download(QUrl(QString::fromLatin1(HomeSiteUrl) + "/tickets/attached.pdf"));
    const QString attached = QDir(documents()).filePath("attached.pdf");
    // A missing file has size 0, so this waits both for the file to appear and for its last byte.
    TRY_VERIFY_WITH_TIMEOUT(QFileInfo(attached).size() == m_ticket.size(), 30000);
    // Hidden entries count too: a ticket.pdf or a leftover partial file would fail the comparison.
    QCOMPARE(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"attached.pdf"});
}

void TestPdfPrint::pagesSeeTheViewer()
{
    QVERIFY(m_window.showAndSettle());
    QVERIFY(load("/tickets/list"));
    QCOMPARE(PageDriver::evaluate(view()->page(), "navigator.pdfViewerEnabled"), QVariant(true));
    // Compared inside the script so that a plain boolean comes back, not an engine object.
    QCOMPARE(PageDriver::evaluate(view()->page(), "navigator.mimeTypes['application/pdf'] !== undefined"),
             QVariant(true));
}

void TestPdfPrint::printThenCloseShowsTheDialogFirst_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("canceled") << false;
    QTest::newRow("printed") << true;
}

// The answer is queued before the click, because the dialog comes up while the test is still
// waiting. A failed check inside the handler leaves only the handler; openWhileAsked then stays
// false and fails the test below.
void TestPdfPrint::printThenCloseShowsTheDialogFirst()
{
    QFETCH(bool, print);
    QTemporaryDir out;
    const QString printed = out.filePath("ticket.pdf");
    bool openWhileAsked = false;
    m_window.answers().then([&](QWidget *widget) {
        QPointer<QPrintDialog> dialog = qobject_cast<QPrintDialog *>(widget);
        QVERIFY(dialog);
        const QList<QWebEngineView *> views = popups();
        QCOMPARE(views.size(), 1);
        // A round trip to the pop-up's page: its close() has reached the program by the answer.
        QPointer<QWebEnginePage> page = views.first()->page();
        bool answered = false;
        page->runJavaScript(QStringLiteral("document.title"), [&answered](const QVariant &) { answered = true; });
        // Ends early if the page or the dialog goes, so a pop-up closed too soon shows as a false
        // openWhileAsked instead of a timeout.
        QVERIFY(Wait::until([&] { return answered || !page || !dialog; }, 10000));
        QVERIFY(Wait::throughQueue());
        // The size is checked before first(), which must not be called on an empty list.
        openWhileAsked = dialog && dialog->isVisible() && popups().size() == 1 && popups().first()->window()->isVisible();
        if (!dialog)
            return;
        // A file printer set behind the dialog's back: its own accept() would take its fields.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(printed);
        dialog->done(print ? QDialog::Accepted : QDialog::Rejected);
    });
    QVERIFY(m_window.showAndSettle());
    QVERIFY(load("/tickets/list"));
    QVERIFY(PageDriver::click(view(), "print"));
    TRY_VERIFY_WITH_TIMEOUT(!popups().isEmpty(), 20000);
    // Held weakly, as the window may be deleted once its page's close goes through.
    QPointer<QWidget> popup = popups().first()->window();

    TRY_VERIFY_WITH_TIMEOUT(m_window.answers().seen().contains("QPrintDialog"), 20000);
    QVERIFY(openWhileAsked);
    // Answered: the page's close goes through.
    TRY_VERIFY_WITH_TIMEOUT(popup.isNull() || !popup->isVisible(), 20000);
    TRY_VERIFY(popups().isEmpty());
    // The whole list is compared, so a second print dialog or another box would fail here.
    QCOMPARE(m_window.answers().seen(), QStringList{"QPrintDialog"});
    QCOMPARE(m_window.answers().unexpected(), 0);
    if (!print)
        return;
    QByteArray content;
    // The file is reopened on each try until it ends with the PDF's end marker, since it may be
    // absent or half written at first. Trimming allows for a line break after the marker, and
    // content keeps the bytes of the last try for the check below.
    TRY_VERIFY_WITH_TIMEOUT([&] {
        QFile pdf(printed);
        return pdf.open(QIODevice::ReadOnly) && (content = pdf.readAll()).trimmed().endsWith("%%EOF");
    }(), 30000);
    QVERIFY(content.startsWith("%PDF-"));
}

TOLVAREN_TEST_MAIN(TestPdfPrint)

#include "tst_pdfprint.moc"
