#include "engine/downloads/TDownloads.h"

#include "engine/downloads/DownloadTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// Follows one accepted download for the component, on the UI thread.
// - The engine raises its signals in bursts (receivedBytesChanged before it updates totalBytes, the
//   state before the bytes), so a burst becomes one report once it is over, and a report that
//   would tell nothing new is not made.
// - Each time the engine resumes an interrupted download it hands out a new request for it (the
//   same id, to be accepted again); the watch moves to that one. The old ones get no more updates,
//   but deleting one before the download has ended would cancel it.
// - An interruption the engine does not mend by itself is a failure: it is reported once, and the
//   partial file handed back to the engine to discard (nothing resumes it once the program ends),
//   which the engine then reports canceled; that is not the user's cancel, so it is not reported.
// - The empty file that claimed the name goes again when the download ends without the engine's
//   file put in its place.
// - Once the download has ended for good, its requests are let go.
class TDownloadWatch : public QObject
{
    Q_OBJECT // so that findChildren<TDownloadWatch *> finds the watches alone
public:
    using Report = std::function<void(const TDownloadItem &)>;

    TDownloadWatch(quint32 id, const QString &path, bool claimed, Report report, QObject *parent)
        : QObject(parent), m_id(id), m_path(path), m_report(std::move(report))
    {
        if (claimed)
            m_placeholder = identityOf(path);
    }
    ~TDownloadWatch() override { removePlaceholder(); }
    quint32 id() const { return m_id; }
    // Where the download goes; the name stays taken until it has ended, although the file may not
    // exist yet.
    QString path() const { return m_path; }
    bool ended() const { return m_ended; }
    // Starts following the download's first request, or the one the engine handed out on resuming it.
    void follow(QWebEngineDownloadRequest *download);
    // The download as it stands; with sizeKnown false, no percentage even when a total is there.
    static TDownloadItem itemOf(const QWebEngineDownloadRequest *download, bool sizeKnown = true);

private:
    struct Identity {
        bool valid = false;
        dev_t device = 0;
        ino_t inode = 0;
    };
    static Identity identityOf(const QString &path);
    void removePlaceholder();
    void schedule();
    void report();
    void fail(QWebEngineDownloadRequest *download);
    void release();
    static TDownloadItem::Failure failureOf(QWebEngineDownloadRequest::DownloadInterruptReason reason);
    static bool tellsMore(const TDownloadItem &last, const TDownloadItem &now);

    quint32 m_id;
    QString m_path;
    Report m_report;
    QList<QPointer<QWebEngineDownloadRequest>> m_requests; // the last one is the live one
    QString m_directory, m_fileName;
    bool m_scheduled = false;
    bool m_started = false;
    bool m_sizeKnown = true;
    bool m_reported = false;
    bool m_ended = false;
    bool m_discarding = false;
    Identity m_placeholder;
    TDownloadItem m_last;
};

TDownloadWatch::Identity TDownloadWatch::identityOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return {true, info.st_dev, info.st_ino};
}

void TDownloadWatch::removePlaceholder()
{
    if (!m_placeholder.valid)
        return;
    m_placeholder.valid = false;
    // Only the very file made for the claim, still empty: the download's own (renamed onto it) or a
    // file someone put there since stays.
    struct stat info;
    const QByteArray path = QFile::encodeName(m_path);
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0
        && info.st_dev == m_placeholder.device && info.st_ino == m_placeholder.inode)
        ::unlink(path.constData());
}

void TDownloadWatch::follow(QWebEngineDownloadRequest *download)
{
    if (m_requests.isEmpty()) {
        m_directory = download->downloadDirectory();
        m_fileName = download->downloadFileName();
    } else {
        // The new request names the engine's default folder, not where the download is going.
        download->setDownloadDirectory(m_directory);
        download->setDownloadFileName(m_fileName);
        if (m_requests.last())
            m_requests.last()->disconnect(this);
    }
    m_requests.append(download);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, &TDownloadWatch::schedule);
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, &TDownloadWatch::schedule);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this, &TDownloadWatch::schedule);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, &TDownloadWatch::schedule);
    schedule();
}

TDownloadItem TDownloadWatch::itemOf(const QWebEngineDownloadRequest *download, bool sizeKnown)
{
    TDownloadItem item;
    const auto state = download->state();
    item.m_inProgress = state == QWebEngineDownloadRequest::DownloadInProgress;
    item.m_complete = state == QWebEngineDownloadRequest::DownloadCompleted;
    item.m_canceled = state == QWebEngineDownloadRequest::DownloadCancelled;
    if (state == QWebEngineDownloadRequest::DownloadInterrupted) {
        item.m_failure = failureOf(download->interruptReason());
        item.m_failureText = download->interruptReasonString();
    }
    item.m_finished = download->isFinished();
    item.m_received = download->receivedBytes();
    // The engine says 0 or -1 for a size it does not know.
    const qint64 total = download->totalBytes();
    item.m_percent = sizeKnown && total > 0 ? int(item.m_received * 100 / total) : -1;
    item.m_fullPath = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    return item;
}

void TDownloadWatch::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &TDownloadWatch::report, Qt::QueuedConnection);
}

void TDownloadWatch::report()
{
    m_scheduled = false;
    QWebEngineDownloadRequest *download = m_requests.last();
    if (!download) // the profile is going
        return;
    if (m_discarding) {
        if (download->isFinished())
            release();
        return;
    }
    // The engine's own retries never read as interrupted once their burst is over: it is already
    // resuming (in progress) by then. One still interrupted here is left to the user, who has no
    // way to resume it.
    if (download->state() == QWebEngineDownloadRequest::DownloadInterrupted) {
        fail(download);
        return;
    }
    if (download->state() == QWebEngineDownloadRequest::DownloadInProgress) {
        const qint64 total = download->totalBytes();
        if (!m_started) {
            // Accepted, but the engine has not said yet what it knows of the size.
            if (download->receivedBytes() == 0 && total <= 0)
                return;
            // A download without a size gets one only as its last byte arrives: it counts bytes to the end.
            m_started = true;
            m_sizeKnown = total > 0;
        } else if (m_sizeKnown && total <= 0) {
            return; // a resumed download's new request learns the size a moment later
        }
    }
    const TDownloadItem item = itemOf(download, m_sizeKnown);
    if (!m_reported || tellsMore(m_last, item)) {
        m_reported = true;
        m_last = item;
        m_report(item);
    }
    if (item.m_finished)
        release();
}

void TDownloadWatch::fail(QWebEngineDownloadRequest *download)
{
    const TDownloadItem item = itemOf(download, m_sizeKnown);
    m_reported = true;
    m_last = item;
    m_report(item);
    if (download->isFinished()) { // the engine has let the file go itself
        release();
        return;
    }
    m_discarding = true;
    download->cancel();
    schedule();
}

TDownloadItem::Failure TDownloadWatch::failureOf(QWebEngineDownloadRequest::DownloadInterruptReason reason)
{
    switch (int(reason)) {
    case QWebEngineDownloadRequest::FileNoSpace:
        return TDownloadItem::Failure::DiskFull;
    case QWebEngineDownloadRequest::FileAccessDenied:
        return TDownloadItem::Failure::NoPermission;
    case QWebEngineDownloadRequest::NetworkFailed:
    case QWebEngineDownloadRequest::NetworkDisconnected:
    case QWebEngineDownloadRequest::NetworkServerDown:
    case 38: // Chromium's SERVER_CONTENT_LENGTH_MISMATCH, which Qt's list leaves out: a body cut short
        return TDownloadItem::Failure::ServerClosed;
    default:
        return TDownloadItem::Failure::Other;
    }
}

void TDownloadWatch::release()
{
    removePlaceholder();
    m_ended = true;
    // The live request first: once it is gone, deleting the old ones touches no download.
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it)
        if (*it)
            (*it)->deleteLater();
    deleteLater();
}

bool TDownloadWatch::tellsMore(const TDownloadItem &last, const TDownloadItem &now)
{
    if (last.m_inProgress != now.m_inProgress || last.m_complete != now.m_complete
        || last.m_canceled != now.m_canceled || last.m_failure != now.m_failure || last.m_finished != now.m_finished)
        return true;
    // Bytes that change while a download stands still (an interrupted one starting over) tell nothing.
    return now.m_inProgress && (last.m_received != now.m_received || last.m_percent != now.m_percent);
}

TDownloads::TDownloads(QObject *parent) : QObject(parent) {}

void TDownloads::watch(QWebEngineProfile *profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &TDownloads::requested, Qt::UniqueConnection);
}

void TDownloads::requested(QWebEngineDownloadRequest *download)
{
    // A download the engine resumes comes back as a new request: it keeps its path and its watch.
    for (TDownloadWatch *watch : findChildren<TDownloadWatch *>(Qt::FindDirectChildrenOnly)) {
        if (watch->id() == download->id()) {
            watch->follow(download);
            download->accept();
            return;
        }
    }
    // Qt 6.4's QWebEngineDownloadRequest::page() crashes for downloads a page starts without
    // navigating (QWebEnginePage::download, <a download>), so a download is not traced to the
    // browser that started it; every browser's downloads are handled alike anyway.
    const int id = m_browserId;
    TDownloadStart start;
    m_handler(id, TDownloadWatch::itemOf(download), download->suggestedFileName(), start);
    if (!start.continued()) {
        download->cancel();
        return;
    }
    // The engine may resume an interrupted download into the same file: its name is free only once
    // its watch has let it go.
    const DownloadTarget::Claim claim =
        DownloadTarget::claimPathFor(start.folder(), download->suggestedFileName(), runningPaths());
    const QString path = claim.path;
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    auto *watch = new TDownloadWatch(download->id(), path, claim.claimed, [this, id](const TDownloadItem &item) {
        emit updated(id, item);
    }, this);
    watch->follow(download);
    download->accept();
}

QSet<QString> TDownloads::runningPaths() const
{
    QSet<QString> paths;
    for (const TDownloadWatch *watch : findChildren<TDownloadWatch *>(Qt::FindDirectChildrenOnly))
        if (!watch->ended())
            paths.insert(watch->path());
    return paths;
}

#include "TDownloads.moc"
