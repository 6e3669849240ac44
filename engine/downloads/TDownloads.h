#pragma once
// The profile's downloads, every browser's alike: the one handler TWebBrowser's window sets decides
// where each goes (or that it does not start): a folder where a free name is picked against what is
// on disk and the downloads not yet ended, which are kept here alone, and claimed on disk. The
// downloads it let start are followed until they end (TDownloadWatch). UI thread.

#include "engine/downloads/TDownloadQuestion.h"

#include <QObject>
#include <QSet>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

class TDownloads : public QObject
{
    Q_OBJECT
public:
    explicit TDownloads(QObject *parent = nullptr);

    // Decides where each download goes; without it none starts.
    using BeforeDownloadHandler = TBeforeDownloadHandler;
    BeforeDownloadHandler &handler() { return m_handler; }

    // Takes the profile's download requests from now on (once however often it is called).
    void watch(QWebEngineProfile *profile);
    // The browser the downloads are reported for: Qt 6.4 cannot say which one started a download.
    void setBrowserId(int id) { m_browserId = id; }
    // The paths of the downloads not yet ended: the one record of them.
    QSet<QString> runningPaths() const;

signals:
    void updated(int browserId, const TDownloadItem &item);

private:
    void requested(QWebEngineDownloadRequest *download);

    BeforeDownloadHandler m_handler;
    int m_browserId = 0;
};
