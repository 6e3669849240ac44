// What the context menu's commands do once the menu has closed: the clipboard copies, the last
// server response, the preferences file and the snapshot.
#include "ui/mainwindow/TMainWindowFrm.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"
#include "ui/widgets/ErrorDisplay.h"
#include "ui/widgets/TSaveDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>

void TMainWindowFrm::connectCommands()
{
    m_saveDialog = new TSaveDialog(this);
    m_saveDialog->setObjectName(QStringLiteral("SaveDialog"));
    connect(m_browser, &TWebBrowser::OnTextResultAvailable, this, &TMainWindowFrm::onTextResultAvailable);
    connect(m_browser, &TWebBrowser::OnResourceResponse, this, &TMainWindowFrm::onResourceResponse);
    connect(m_browser, &TWebBrowser::OnPrefsAvailable, this, &TMainWindowFrm::onPrefsAvailable);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_clipboardChanges; });
}

std::function<bool()> TMainWindowFrm::copyStillWanted()
{
    const int request = ++m_copyRequests;
    const int changes = m_clipboardChanges;
    return [self = QPointer<TMainWindowFrm>(this), request, changes] {
        return self && self->m_copyRequests == request && self->m_clipboardChanges == changes;
    };
}

void TMainWindowFrm::onTextResultAvailable(const QString &aText)
{
    QGuiApplication::clipboard()->setText(aText);
}

void TMainWindowFrm::onResourceResponse(int, const TResourceResponse &response)
{
    // The engine layer raises only the main frame's responses, on the UI thread: no lock needed.
    const QString status = UiLanguage::number(response.status);
    if (response.postDataElements >= 0)
        m_lastResponse = tr("URL : %1\r\nStatus : %2\r\nMimeType : %3\r\nPost data elements : %4")
                        .arg(response.url, status, response.mimeType, UiLanguage::number(response.postDataElements));
    else
        m_lastResponse = tr("URL : %1\r\nStatus : %2\r\nMimeType : %3").arg(response.url, status, response.mimeType);
}

void TMainWindowFrm::showLastResponse()
{
    if (m_lastResponse.isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, tr("Information"), m_lastResponse, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // addresses and types come from sites: never markup
    box.exec();
}

void TMainWindowFrm::copyFrameIds()
{
    m_browser->GetFrameIdentifiers([wanted = copyStillWanted()](bool ok, const QList<qint64> &ids) {
        if (!wanted() || !ok || ids.isEmpty())
            return;
        QString text;
        for (qint64 id : ids)
            text += QString::number(id) + QStringLiteral("\r\n");
        QGuiApplication::clipboard()->setText(text);
    });
}

void TMainWindowFrm::copyFrameNames()
{
    m_browser->GetFrameNames([wanted = copyStillWanted()](bool ok, const QStringList &names) {
        if (!wanted() || !ok)
            return;
        QString text;
        for (const QString &name : names)
            text += name + QStringLiteral("\r\n");
        QGuiApplication::clipboard()->setText(text);
    });
}

void TMainWindowFrm::savePreferences()
{
    m_saveDialog->setDefaultExt(QStringLiteral("txt"));
    m_saveDialog->setFilter(tr("Text files (*.txt)|*.TXT"));
    if (m_saveDialog->Execute())
        m_browser->SavePreferences(m_saveDialog->FileName());
}

void TMainWindowFrm::onPrefsAvailable(bool aResultOK)
{
    ErrorDisplay::showMessage(aResultOK ? tr("The preferences file was generated successfully")
                                        : tr("There was a problem generating the preferences file."));
}

void TMainWindowFrm::takeSnapshot()
{
    m_saveDialog->setDefaultExt(QStringLiteral("bmp"));
    m_saveDialog->setFilter(tr("Bitmap files (*.bmp)|*.BMP"));
    if (!m_saveDialog->Execute())
        return;
    QImage bitmap;
    if (!m_browser->TakeSnapshot(bitmap))
        return;
    // A file that cannot be written is an error like any other: the default error display shows it.
    const QString fileName = m_saveDialog->FileName();
    if (!bitmap.save(fileName, "BMP"))
        ErrorDisplay::showError(tr("Cannot create file \"%1\"").arg(fileName));
}
