#include "ui/mainwindow/Wallpaper.h"

#include "ui/mainwindow/WallpaperCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcWallpaper, "tolvaren.wallpaper")

bool TWallpaper::Stamp::operator==(const Stamp &other) const
{
    return exists == other.exists && size == other.size && modified == other.modified
        && changed == other.changed && path == other.path;
}

TWallpaper::TWallpaper(const QString &fileName, const QStringList &fallbackFolders, QObject *parent)
    : QObject(parent), m_fileName(fileName), m_fallbackFolders(fallbackFolders)
{
    connect(&m_watcher, &QFutureWatcher<Result>::finished, this, &TWallpaper::finished);
}

// A decoding still running finishes on its own; its result goes nowhere.
TWallpaper::~TWallpaper() = default;

QString TWallpaper::installedFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" TOLVAREN_DATA_FROM_BIN));
}

TWallpaper::Stamp TWallpaper::stampNow() const
{
    // The current directory may change while the program runs; the name is resolved each time.
    // A new QFileInfo stats the file once and answers the rest from that.
    const QFileInfo here(QDir::current(), m_fileName);
    QFileInfo info = here;
    for (int i = 0; !info.isFile() && i < m_fallbackFolders.size(); ++i)
        info = QFileInfo(QDir(m_fallbackFolders.at(i)), m_fileName);
    if (!info.isFile())
        info = here; // the place a missing file is reported by
    Stamp stamp;
    stamp.path = info.absoluteFilePath();
    stamp.exists = info.isFile();
    if (stamp.exists) {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
        stamp.changed = info.metadataChangeTime();
    }
    return stamp;
}

const QPixmap &TWallpaper::scaledTo(const QSize &size)
{
    return scaledTo(size, stampNow());
}

const QPixmap &TWallpaper::scaledTo(const QSize &size, const Stamp &stamp)
{
    if (!m_looked || !(stamp == m_stamp)) {
        m_looked = true;
        m_stamp = stamp;
        m_picture = QPixmap(); // the window's colour until the new file's picture is ready
        m_reported = false;
        m_pending.reset();
        ++m_generation; // whatever is being decoded now is for an older file
        m_usable = stamp.exists;
        if (m_usable) {
            request(size);
        } else {
            m_decoding = false;
            m_reported = true;
            QString warning = QStringLiteral("%1 was not found").arg(stamp.path);
            for (const QString &folder : m_fallbackFolders)
                warning += QStringLiteral(", nor %1").arg(QDir(folder).absoluteFilePath(m_fileName));
            qCWarning(lcWallpaper).noquote() << warning;
        }
    } else if (m_usable && size != m_requested) {
        request(size); // meanwhile the picture of the earlier size is stretched
    }
    return m_picture;
}

void TWallpaper::prefetch(const QSize &size)
{
    const Stamp stamp = stampNow(); // the file is looked for once
    if (stamp.exists)
        scaledTo(size, stamp);
}

void TWallpaper::request(const QSize &size)
{
    m_requested = size;
    m_decoding = true;
    const Job job{++m_generation, m_stamp.path, m_stamp.size, size};
    if (m_busy)
        m_pending = job;
    else
        start(job);
}

void TWallpaper::start(const Job &job)
{
    m_running = job;
    m_busy = true;
    m_watcher.setFuture(QtConcurrent::run(&TWallpaper::decode, job));
}

void TWallpaper::finished()
{
    Result result = m_watcher.future().takeResult(); // the watcher keeps no copy of the picture
    const quint64 generation = m_running.generation;
    m_busy = false;
    if (m_pending) {
        const Job next = *m_pending;
        m_pending.reset();
        start(next);
    }
    if (generation != m_generation)
        return; // for an older file or size: never shown over the newer one
    m_decoding = false;
    if (result.error.isEmpty()) {
        m_picture = QPixmap::fromImage(std::move(result.image));
    } else {
        m_usable = false;
        m_picture = QPixmap();
        if (!m_reported)
            qCWarning(lcWallpaper).noquote() << result.error;
        m_reported = true;
    }
    emit pictureChanged();
}

TWallpaper::Result TWallpaper::decode(const Job &job)
{
    Result result;
    QImageReader reader(job.path);
    WallpaperCheck::prepare(reader);
    QFile file(job.path);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(WallpaperCheck::HeaderBytes) : QByteArray();
    const WallpaperCheck::Verdict verdict = WallpaperCheck::check(reader, header, job.fileSize);
    const QSize size = reader.size();
    if (verdict == WallpaperCheck::Verdict::NotABitmap)
        result.error = QStringLiteral("%1 is not a Windows bitmap (%2)").arg(job.path, reader.errorString());
    else if (verdict == WallpaperCheck::Verdict::TooLarge)
        result.error = QStringLiteral("%1 is too large (%2 x %3 pixels)")
                           .arg(job.path).arg(size.width()).arg(size.height());
    else if (verdict == WallpaperCheck::Verdict::CutOff)
        result.error = QStringLiteral("%1 is cut off").arg(job.path);
    else if (!reader.read(&result.image))
        result.error = QStringLiteral("%1 could not be read (%2)").arg(job.path, reader.errorString());
    else // only the window-sized copy is kept; the full picture goes with this thread's work
        result.image = stretched(result.image, job.size);
    return result;
}

QImage TWallpaper::stretched(const QImage &picture, const QSize &size)
{
    if (size.isEmpty())
        return {};
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
