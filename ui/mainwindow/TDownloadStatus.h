#pragma once
// Downloads: saved without asking into the Documents folder, progress in the status bar, and how
// each ended (completed, canceled, or failed and why). The engine picks the free name there and
// keeps the paths of the downloads not yet ended. UI thread.

#include "engine/downloads/TDownloadItem.h"

#include <QObject>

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

    TStatusReports *m_status;
};
