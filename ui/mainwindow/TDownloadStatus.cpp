#include "ui/mainwindow/TDownloadStatus.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/downloads/DownloadTarget.h"
#include "engine/language/UiLanguage.h"
#include "ui/mainwindow/TMainWindow.h"
#include "ui/mainwindow/TStatusReports.h"

TDownloadStatus::TDownloadStatus(TWebBrowser *browser, TStatusReports *status, QObject *parent)
    : QObject(parent), m_status(status)
{
    browser->setBeforeDownloadHandler(this, [](int, const TDownloadItem &, const QString &,
                                               TDownloadStart &start) {
        start.saveInFolder(DownloadTarget::documentsFolder());
    });
    connect(browser, &TWebBrowser::downloadUpdated, this, &TDownloadStatus::onDownloadUpdated);
}

QString TDownloadStatus::failureText(const TDownloadItem &downloadItem)
{
    switch (downloadItem.failure()) {
    case TDownloadItem::Failure::DiskFull:
        return TMainWindow::tr("disk full");
    case TDownloadItem::Failure::NoPermission:
        return TMainWindow::tr("no permission to write");
    case TDownloadItem::Failure::ServerClosed:
        return TMainWindow::tr("the server closed the connection");
    case TDownloadItem::Failure::None:
    case TDownloadItem::Failure::Other:
        break;
    }
    return downloadItem.failureText();
}

void TDownloadStatus::onDownloadUpdated(int, const TDownloadItem &downloadItem)
{
    const QString path = downloadItem.fullPath();
    // A long path gives way in its middle: the file's name and the figure after it stay in view.
    if (downloadItem.isComplete()) {
        m_status->show(TMainWindow::tr("%1 completed").arg(path), path);
    } else if (downloadItem.isFailed()) {
        m_status->show(TMainWindow::tr("%1 failed: %2").arg(path, failureText(downloadItem)), path);
    } else if (downloadItem.isCanceled()) {
        m_status->show(TMainWindow::tr("%1 canceled").arg(path), path);
    } else if (downloadItem.isInProgress() && downloadItem.percentComplete() < 0) {
        m_status->show(TMainWindow::tr("%1 : %2 bytes received")
                           .arg(path, UiLanguage::number(downloadItem.receivedBytes())),
                       path);
    } else if (downloadItem.isInProgress()) {
        m_status->show(
            TMainWindow::tr("%1 : %2%").arg(path, UiLanguage::number(downloadItem.percentComplete())), path);
    }
}
