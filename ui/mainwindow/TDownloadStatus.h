#pragma once
// Downloads: saved without asking into the Documents folder, progress in the status bar, and how
// each ended (completed, canceled, or failed and why). While the status bar is hidden a finished
// download is told by a desktop notification, which opens the file. The engine picks the free name
// there and keeps the paths of the downloads not yet ended. UI thread.

#include "engine/downloads/TDownloadItem.h"

#include <QHash>
#include <QObject>

class TDesktopNotifications;
class TStatusReports;
class TWebBrowser;

class TDownloadStatus : public QObject
{
    Q_OBJECT
public:
    TDownloadStatus(TWebBrowser *browser, TStatusReports *status, QObject *parent);

private:
    // Why it failed, in the window's words.
    static QString failureText(const TDownloadItem &downloadItem);
    void onDownloadUpdated(int browserId, const TDownloadItem &downloadItem);
    void notifyFinished(const QString &path);

    TStatusReports *m_status;
    TDesktopNotifications *m_notifications;
    QHash<quint64, QString> m_finished; // the files the notifications still on screen open
};
