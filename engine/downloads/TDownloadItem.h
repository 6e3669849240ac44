#pragma once
// What the download events hand to the window: a read-only picture of a download at one moment,
// and what lets a download start. UI thread.

#include <QString>
#include <QtGlobal>

class TDownloadItem
{
public:
    // Why a download failed: what the window names in its own words, or Other with the engine's.
    enum class Failure { None, DiskFull, NoPermission, ServerClosed, Other };

    bool isInProgress() const { return m_inProgress; }
    bool isComplete() const { return m_complete; }
    // Canceled by the user or the page.
    bool isCanceled() const { return m_canceled; }
    // Broken off for good: the engine does not try again by itself, and what it had saved is gone.
    bool isFailed() const { return m_failure != Failure::None; }
    Failure failure() const { return m_failure; }
    // The engine's own words for the failure.
    QString failureText() const { return m_failureText; }
    // Negative while the total size is not known.
    int percentComplete() const { return m_percent; }
    qint64 receivedBytes() const { return m_received; }
    QString fullPath() const { return m_fullPath; }

private:
    friend class TDownloadWatch;
    bool m_inProgress = false;
    bool m_complete = false;
    bool m_canceled = false;
    Failure m_failure = Failure::None;
    QString m_failureText;
    // Ended for good: complete, canceled, or interrupted with no way left to resume it. Until then
    // the engine may still write to the path.
    bool m_finished = false;
    int m_percent = -1;
    qint64 m_received = 0;
    QString m_fullPath;
};

class TDownloadStart
{
public:
    // Starts the download into folder, under the suggested name made safe and free: neither on disk
    // nor taken by a download not yet ended, and claimed there (DownloadTarget::claimPathFor).
    // Without a call it does not start.
    void saveInFolder(const QString &folder)
    {
        m_continued = true;
        m_folder = folder;
    }
    bool continued() const { return m_continued; }
    QString folder() const { return m_folder; }

private:
    bool m_continued = false;
    QString m_folder;
};
