// What the context menu's commands do once the menu has closed: the clipboard copies, the last
// server response, the preferences file and the snapshot.
#include "ui/main/TMainWindowFrm.h"

#include "engine/TChromium.h"
#include "engine/UiLanguage.h"
#include "ui/ErrorDisplay.h"
#include "ui/TSaveDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>

void TMainWindowFrm::connectCommands()
{
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    connect(Chromium1, &TChromium::OnTextResultAvailable, this, &TMainWindowFrm::Chromium1TextResultAvailable);
    connect(Chromium1, &TChromium::OnResourceResponse, this, &TMainWindowFrm::Chromium1ResourceResponse);
    connect(Chromium1, &TChromium::OnPrefsAvailable, this, &TMainWindowFrm::Chromium1PrefsAvailable);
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

void TMainWindowFrm::Chromium1TextResultAvailable(const QString &aText)
{
    QGuiApplication::clipboard()->setText(aText);
}

void TMainWindowFrm::Chromium1ResourceResponse(int, const TResourceResponse &response)
{
    // The engine layer raises only the main frame's responses, on the UI thread: no lock needed.
    const QString status = UiLanguage::number(response.status);
    if (response.postDataElements >= 0)
        FResponse = tr("URL : %1\r\nStatus : %2\r\nMimeType : %3\r\nPost data elements : %4")
                        .arg(response.url, status, response.mimeType, UiLanguage::number(response.postDataElements));
    else
        FResponse = tr("URL : %1\r\nStatus : %2\r\nMimeType : %3").arg(response.url, status, response.mimeType);
}

void TMainWindowFrm::showLastResponse()
{
    if (FResponse.isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, tr("Information"), FResponse, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // addresses and types come from sites: never markup
    box.exec();
}

void TMainWindowFrm::copyFrameIds()
{
    Chromium1->GetFrameIdentifiers([wanted = copyStillWanted()](bool ok, const QList<qint64> &ids) {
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
    Chromium1->GetFrameNames([wanted = copyStillWanted()](bool ok, const QStringList &names) {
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
    SaveDialog1->setDefaultExt(QStringLiteral("txt"));
    SaveDialog1->setFilter(tr("Text files (*.txt)|*.TXT"));
    if (SaveDialog1->Execute())
        Chromium1->SavePreferences(SaveDialog1->FileName());
}

void TMainWindowFrm::Chromium1PrefsAvailable(bool aResultOK)
{
    ErrorDisplay::showMessage(aResultOK ? tr("The preferences file was generated successfully")
                                        : tr("There was a problem generating the preferences file."));
}

void TMainWindowFrm::takeSnapshot()
{
    SaveDialog1->setDefaultExt(QStringLiteral("bmp"));
    SaveDialog1->setFilter(tr("Bitmap files (*.bmp)|*.BMP"));
    if (!SaveDialog1->Execute())
        return;
    QImage bitmap;
    if (!Chromium1->TakeSnapshot(bitmap))
        return;
    // A file that cannot be written is an error like any other: the default error display shows it.
    const QString fileName = SaveDialog1->FileName();
    if (!bitmap.save(fileName, "BMP"))
        ErrorDisplay::showError(tr("Cannot create file \"%1\"").arg(fileName));
}
