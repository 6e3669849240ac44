#pragma once
// What the download events hand to the window: a read-only picture of a download at one moment,
// and the callback that lets a download start. UI thread.

#include <QString>
#include <QtGlobal>

class TDownloadItem
{
public:
    bool IsInProgress() const { return m_inProgress; }
    bool IsComplete() const { return m_complete; }
    bool IsCanceled() const { return m_canceled; }
    // Negative while the total size is not known.
    int GetPercentComplete() const { return m_percent; }
    qint64 GetReceivedBytes() const { return m_received; }
    QString GetFullPath() const { return m_fullPath; }
    // Ended for good: complete, canceled, or interrupted with no way left to resume it. Until then
    // the engine may still write to the path, even when it reports the download canceled.
    bool IsFinished() const { return m_finished; }

private:
    friend class TDownloadWatch;
    bool m_inProgress = false;
    bool m_complete = false;
    bool m_canceled = false;
    bool m_finished = false;
    int m_percent = -1;
    qint64 m_received = 0;
    QString m_fullPath;
};

class TBeforeDownloadCallback
{
public:
    // Starts the download into path (folder and file name); without a call it does not start.
    void Continue(const QString &path)
    {
        m_continued = true;
        m_inFolder = false;
        m_path = path;
    }
    // Starts the download into folder, under the suggested name made safe and free: neither on disk
    // nor taken by a download not yet ended (DownloadTarget::pathFor).
    void ContinueIn(const QString &folder)
    {
        m_continued = true;
        m_inFolder = true;
        m_path.clear();
        m_folder = folder;
    }
    bool continued() const { return m_continued; }
    QString path() const { return m_path; }
    bool inFolder() const { return m_inFolder; }
    QString folder() const { return m_folder; }

private:
    bool m_continued = false;
    bool m_inFolder = false;
    QString m_path;
    QString m_folder;
};
