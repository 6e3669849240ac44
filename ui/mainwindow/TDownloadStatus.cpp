#include "ui/mainwindow/TDownloadStatus.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/downloads/DownloadTarget.h"
#include "engine/language/UiLanguage.h"
#include "engine/notifications/TDesktopNotifications.h"
#include "ui/mainwindow/TStatusReports.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

TDownloadStatus::TDownloadStatus(TWebBrowser *browser, TStatusReports *status, QObject *parent)
    : QObject(parent), m_status(status), m_notifications(browser->desktopNotifications())
{
    browser->setBeforeDownloadHandler(this, [](int, const TDownloadItem &, const QString &,
                                               TDownloadStart &start) {
        start.saveInFolder(DownloadTarget::documentsFolder());
    });
    connect(browser, &TWebBrowser::downloadUpdated, this, &TDownloadStatus::onDownloadUpdated);
    connect(m_notifications, &TDesktopNotifications::actionInvoked, this, [this](quint64 id, const QString &key) {
        const auto finished = m_finished.constFind(id);
        if (finished == m_finished.cend() || key != QLatin1String("default"))
            return;
        // The desktop's application for the file; the program hands over the path it saved, nothing else.
        QDesktopServices::openUrl(QUrl::fromLocalFile(*finished));
        m_notifications->close(id);
        m_finished.remove(id);
    });
    for (auto gone : {&TDesktopNotifications::closed, &TDesktopNotifications::failed})
        connect(m_notifications, gone, this, [this](quint64 id) { m_finished.remove(id); });
}

void TDownloadStatus::notifyFinished(const QString &path)
{
    const QFileInfo file(path);
    TDesktopNotification notification;
    notification.summary = TDownloadStatus::tr("Download finished");
    notification.body =
        TDownloadStatus::tr("%1 was saved in %2").arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
    notification.actions = {QStringLiteral("default"), TDownloadStatus::tr("Open")};
    m_finished.insert(m_notifications->show(notification), path);
}

QString TDownloadStatus::failureText(const TDownloadItem &downloadItem)
{
    switch (downloadItem.failure()) {
    case TDownloadItem::Failure::DiskFull:
        return TDownloadStatus::tr("disk full");
    case TDownloadItem::Failure::NoPermission:
        return TDownloadStatus::tr("no permission to write");
    case TDownloadItem::Failure::ServerClosed:
        return TDownloadStatus::tr("the server closed the connection");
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
        m_status->show(TDownloadStatus::tr("%1 completed").arg(path), path);
        // The status bar says it where it shows; otherwise nothing on screen would.
        if (!m_status->isShown())
            notifyFinished(path);
    } else if (downloadItem.isFailed()) {
        m_status->show(TDownloadStatus::tr("%1 failed: %2").arg(path, failureText(downloadItem)), path);
    } else if (downloadItem.isCanceled()) {
        m_status->show(TDownloadStatus::tr("%1 canceled").arg(path), path);
    } else if (downloadItem.isInProgress() && downloadItem.percentComplete() < 0) {
        m_status->show(TDownloadStatus::tr("%1 : %2 bytes received")
                           .arg(path, UiLanguage::number(downloadItem.receivedBytes())),
                       path);
    } else if (downloadItem.isInProgress()) {
        m_status->show(
            TDownloadStatus::tr("%1 : %2%").arg(path, UiLanguage::number(downloadItem.percentComplete())), path);
    }
}
