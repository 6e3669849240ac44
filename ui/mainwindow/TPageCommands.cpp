#include "ui/mainwindow/TPageCommands.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/files/TFileWriter.h"
#include "engine/language/UiLanguage.h"
#include "ui/mainwindow/TDevToolsDock.h"
#include "ui/widgets/ErrorDisplay.h"
#include "ui/widgets/TSaveDialog.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>

namespace {

const char kA4Script[] =
    "var css = '@page {size: A4; margin: 0;} @media print {html, body {width: 210mm; height: 297mm;}}'; "
    "var style = document.createElement('style'); style.type = 'text/css'; "
    "style.appendChild(document.createTextNode(css)); document.head.appendChild(style);";

struct TPageCommand {
    enum Shown { Always, DevToolsHidden, DevToolsShown };
    using Run = void (*)(TPageCommands &commands, int browserId, const TContextMenuParams &params);

    const char *caption; // the source text, translated under this class; none for a separator
    Shown shown;
    Run run; // the menu's browser and the click
};

constexpr TPageCommand separator{nullptr, TPageCommand::Always, nullptr};

} // namespace

TPageCommands::TPageCommands(TWebBrowser *browser, TDevToolsDock *devTools, QWidget *window)
    : QObject(window), m_browser(browser), m_devTools(devTools), m_saveDialog(new TSaveDialog(window))
{
    m_browser->setContextMenuHandler(this, &TPageCommands::appendCommands);
    m_saveDialog->setObjectName(QStringLiteral("SaveDialog"));
    connect(m_browser, &TWebBrowser::textRetrieved, this,
            [](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    connect(m_browser, &TWebBrowser::responseReceived, this, &TPageCommands::keepResponse);
    connect(m_browser, &TWebBrowser::preferencesSaved, this, [](bool ok) {
        ErrorDisplay::showMessage(ok ? TPageCommands::tr("The preferences file was generated successfully")
                                     : TPageCommands::tr("There was a problem generating the preferences file."));
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_clipboardChanges; });
}

void TPageCommands::appendCommands(int browserId, const TContextMenuParams &params, TMenuModel &model)
{
    using C = TPageCommands;
    using P = TContextMenuParams;
    // The window's part of the menu, in menu order.
    static const TPageCommand commands[] = {
        separator,
        {QT_TRANSLATE_NOOP("TPageCommands", "Take snapshot..."), TPageCommand::Always,
         [](C &c, int, const P &) { c.takeSnapshot(); }},
        separator,
        {QT_TRANSLATE_NOOP("TPageCommands", "Copy displayed text to clipboard"), TPageCommand::Always,
         [](C &c, int, const P &) { c.m_browser->retrieveText(); }},
        {QT_TRANSLATE_NOOP("TPageCommands", "Copy HTML to clipboard"), TPageCommand::Always,
         [](C &c, int, const P &) { c.m_browser->retrieveHtml(); }},
        {QT_TRANSLATE_NOOP("TPageCommands", "Copy HTML frame identifiers to clipboard"), TPageCommand::Always,
         [](C &c, int, const P &) { c.copyFrameIds(); }},
        {QT_TRANSLATE_NOOP("TPageCommands", "Copy HTML frame names to clipboard"), TPageCommand::Always,
         [](C &c, int, const P &) { c.copyFrameNames(); }},
        separator,
        {QT_TRANSLATE_NOOP("TPageCommands", "Save preferences as..."), TPageCommand::Always,
         [](C &c, int, const P &) { c.savePreferences(); }},
        separator,
        {QT_TRANSLATE_NOOP("TPageCommands", "Modify HTML document"), TPageCommand::Always,
         [](C &c, int browserId, const P &) { c.runScript(browserId, kA4Script); }},
        {QT_TRANSLATE_NOOP("TPageCommands", "Print using Javascript"), TPageCommand::Always,
         [](C &c, int browserId, const P &) { c.runScript(browserId, "window.print();"); }},
        {QT_TRANSLATE_NOOP("TPageCommands", "Show last server response"), TPageCommand::Always,
         [](C &c, int, const P &) { c.showLastResponse(); }},
        {QT_TRANSLATE_NOOP("TPageCommands", "Hide DevTools"), TPageCommand::DevToolsShown,
         [](C &c, int, const P &) { c.m_devTools->hideDevTools(); }},
        {QT_TRANSLATE_NOOP("TPageCommands", "Show DevTools"), TPageCommand::DevToolsHidden,
         [](C &c, int, const P &params) { c.m_devTools->showDevTools(params.point()); }},
    };
    const bool devToolsShown = m_devTools->isShown();
    for (const TPageCommand &command : commands) {
        if ((command.shown == TPageCommand::DevToolsShown && !devToolsShown)
            || (command.shown == TPageCommand::DevToolsHidden && devToolsShown))
            continue;
        if (!command.caption)
            model.addSeparator();
        else
            model.addItem(TPageCommands::tr(command.caption), this,
                          [this, run = command.run, browserId, params] { run(*this, browserId, params); });
    }
}

void TPageCommands::runScript(int browserId, const char *script)
{
    m_browser->runJavaScript(browserId, QString::fromLatin1(script));
}

std::function<bool()> TPageCommands::copyStillWanted()
{
    const int request = ++m_copyRequests;
    const int changes = m_clipboardChanges;
    return [self = QPointer<TPageCommands>(this), request, changes] {
        return self && self->m_copyRequests == request && self->m_clipboardChanges == changes;
    };
}

void TPageCommands::keepResponse(int, const TResourceResponse &response)
{
    // The engine layer raises only the main frame's responses, on the UI thread: no lock needed.
    const QString status = UiLanguage::number(response.status);
    if (response.postDataElements >= 0)
        m_lastResponse = TPageCommands::tr("URL : %1\r\nStatus : %2\r\nMimeType : %3\r\nPost data elements : %4")
                             .arg(response.url, status, response.mimeType,
                                  UiLanguage::number(response.postDataElements));
    else
        m_lastResponse =
            TPageCommands::tr("URL : %1\r\nStatus : %2\r\nMimeType : %3").arg(response.url, status, response.mimeType);
}

void TPageCommands::showLastResponse()
{
    if (m_lastResponse.isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, TPageCommands::tr("Information"), m_lastResponse, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // addresses and types come from sites: never markup
    box.exec();
}

void TPageCommands::copyFrameIds()
{
    m_browser->frameIdentifiers([wanted = copyStillWanted()](bool ok, const QList<qint64> &ids) {
        if (!wanted() || !ok || ids.isEmpty())
            return;
        QString text;
        for (qint64 id : ids)
            text += QString::number(id) + QStringLiteral("\r\n");
        QGuiApplication::clipboard()->setText(text);
    });
}

void TPageCommands::copyFrameNames()
{
    m_browser->frameNames([wanted = copyStillWanted()](bool ok, const QStringList &names) {
        if (!wanted() || !ok)
            return;
        QString text;
        for (const QString &name : names)
            text += name + QStringLiteral("\r\n");
        QGuiApplication::clipboard()->setText(text);
    });
}

void TPageCommands::savePreferences()
{
    m_saveDialog->setDefaultExt(QStringLiteral("txt"));
    m_saveDialog->setFilter(TPageCommands::tr("Text files (*.txt)|*.TXT"));
    if (m_saveDialog->exec())
        m_browser->savePreferences(m_saveDialog->fileName());
}

void TPageCommands::takeSnapshot()
{
    // The page as it is when chosen; then where it goes. A snapshot that could not be taken writes
    // nothing and says nothing.
    m_browser->takeSnapshot([guard = QPointer<TPageCommands>(this)](bool ok, const QImage &bitmap) {
        if (guard)
            guard->saveSnapshot(ok ? bitmap : QImage());
    });
}

void TPageCommands::saveSnapshot(const QImage &bitmap)
{
    m_saveDialog->setDefaultExt(QStringLiteral("bmp"));
    m_saveDialog->setFilter(TPageCommands::tr("Bitmap files (*.bmp)|*.BMP"));
    if (!m_saveDialog->exec() || bitmap.isNull())
        return;
    // A file that cannot be written whole is an error like any other: the default error display
    // shows it. Encoded first, then written through a temporary file: a full disk leaves no part of
    // a bitmap, nor takes the file that was there.
    const QString fileName = m_saveDialog->fileName();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !bitmap.save(&buffer, "BMP")
        || !TFileWriter::writeNow(fileName, bytes))
        ErrorDisplay::showError(TPageCommands::tr("Cannot create file \"%1\"").arg(fileName));
}
