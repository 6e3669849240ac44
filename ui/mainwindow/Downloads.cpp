// Downloads: saved without asking into the Documents folder, progress in the status bar.
#include "ui/mainwindow/TMainWindowFrm.h"

#include "engine/downloads/DownloadTarget.h"
#include "engine/browser/TWebBrowser.h"
#include "engine/language/UiLanguage.h"

void TMainWindowFrm::connectDownloads()
{
    m_browser->setBeforeDownloadHandler(this, &TMainWindowFrm::onBeforeDownload);
    connect(m_browser, &TWebBrowser::OnDownloadUpdated, this, &TMainWindowFrm::onDownloadUpdated);
}

void TMainWindowFrm::onBeforeDownload(int, const TDownloadItem &, const QString &suggestedName,
                                             TBeforeDownloadCallback &callback)
{
    const QString path =
        DownloadTarget::pathFor(DownloadTarget::DocumentsFolder(), suggestedName, m_downloadTargets);
    // Until it ends, the name is taken even though the file may not exist yet.
    m_downloadTargets.insert(path);
    callback.Continue(path);
}

void TMainWindowFrm::onDownloadUpdated(int, const TDownloadItem &downloadItem)
{
    const QString path = downloadItem.GetFullPath();
    // An interrupted download reads as canceled, yet the engine may resume it into the same file.
    if (downloadItem.IsFinished())
        m_downloadTargets.remove(path);
    // A long path gives way in its middle: the file's name and the figure after it stay in view.
    if (downloadItem.IsComplete()) {
        ShowStatusText(tr("%1 completed").arg(path), path);
    } else if (downloadItem.IsCanceled()) {
        ShowStatusText(tr("%1 canceled").arg(path), path);
    } else if (downloadItem.IsInProgress() && downloadItem.GetPercentComplete() < 0) {
        ShowStatusText(tr("%1 : %2 bytes received").arg(path, UiLanguage::number(downloadItem.GetReceivedBytes())),
                       path);
    } else if (downloadItem.IsInProgress()) {
        ShowStatusText(tr("%1 : %2%").arg(path, UiLanguage::number(downloadItem.GetPercentComplete())), path);
    }
}
