#include "ui/mainwindow/TDownloadStatus.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/downloads/DownloadTarget.h"
#include "engine/language/UiLanguage.h"
#include "ui/mainwindow/TMainWindowFrm.h"
#include "ui/mainwindow/TStatusReports.h"

TDownloadStatus::TDownloadStatus(TWebBrowser *browser, TStatusReports *status, QObject *parent)
    : QObject(parent), m_status(status)
{
    browser->setBeforeDownloadHandler(this, [](int, const TDownloadItem &, const QString &,
                                               TBeforeDownloadCallback &callback) {
        callback.ContinueIn(DownloadTarget::DocumentsFolder());
    });
    connect(browser, &TWebBrowser::downloadUpdated, this, &TDownloadStatus::onDownloadUpdated);
}

void TDownloadStatus::onDownloadUpdated(int, const TDownloadItem &downloadItem)
{
    const QString path = downloadItem.GetFullPath();
    // A long path gives way in its middle: the file's name and the figure after it stay in view.
    if (downloadItem.IsComplete()) {
        m_status->show(TMainWindowFrm::tr("%1 completed").arg(path), path);
    } else if (downloadItem.IsCanceled()) {
        m_status->show(TMainWindowFrm::tr("%1 canceled").arg(path), path);
    } else if (downloadItem.IsInProgress() && downloadItem.GetPercentComplete() < 0) {
        m_status->show(TMainWindowFrm::tr("%1 : %2 bytes received")
                           .arg(path, UiLanguage::number(downloadItem.GetReceivedBytes())),
                       path);
    } else if (downloadItem.IsInProgress()) {
        m_status->show(
            TMainWindowFrm::tr("%1 : %2%").arg(path, UiLanguage::number(downloadItem.GetPercentComplete())), path);
    }
}
