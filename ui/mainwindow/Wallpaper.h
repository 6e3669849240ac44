#pragma once
// The window's wallpaper: a Windows bitmap file named relative to the current directory, or, when
// the current directory has none, found in one of the fallback folders (the installed program's
// own copy); looked at on every paint (one stat a place). A new or changed file is decoded and scaled to the window on a worker
// thread, so no paint waits for a large file: until the picture is ready the window shows its own
// colour, then pictureChanged() asks for a repaint. Only the picture scaled to the window is kept.
// A missing, unreadable or hostile file (a header claiming gigapixels) gives no picture and one
// warning per change of the file, not one per paint.
// Lives on the UI thread; only decode() runs on a worker.

#include "ui/mainwindow/WallpaperCheck.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

class TWallpaper : public QObject
{
    Q_OBJECT
public:
    explicit TWallpaper(const QString &fileName, const QStringList &fallbackFolders = {},
                        QObject *parent = nullptr);
    ~TWallpaper() override;

    // Where the installed program keeps its data (share/tolvaren beside the executable's folder),
    // so the program started from a menu, in the user's home, still finds its wallpaper.
    static QString installedFolder();

    // The picture for a window of size: scaled to it, or to an earlier size while the new one is
    // being made, or null while there is none (yet). Starts the decoding the file needs.
    const QPixmap &scaledTo(const QSize &size);
    // Starts making the picture for a window of size ahead of the first paint, when the file is
    // there; a missing file is left for the paint to report.
    void prefetch(const QSize &size);
    // A picture for the file as last seen is still being made.
    bool isDecoding() const { return m_decoding; }

    // picture stretched to size, smoothly; null for an empty size. Any thread.
    static QImage stretched(const QImage &picture, const QSize &size);

    // The most pixels a wallpaper may have; larger ones are refused before decoding.
    static constexpr qint64 MaxPixels = WallpaperCheck::MaxPixels;

signals:
    // The decoding for the file as last seen has ended, with a picture or without; paint again.
    void pictureChanged();

private:
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        QString path;
        bool operator==(const Stamp &other) const;
    };
    struct Job {
        quint64 generation = 0;
        QString path;
        qint64 fileSize = 0;
        QSize size;
    };
    struct Result {
        QImage image;
        QString error;
    };

    Stamp stampNow() const;
    const QPixmap &scaledTo(const QSize &size, const Stamp &stamp);
    void request(const QSize &size);
    void start(const Job &job);
    void finished();
    static Result decode(const Job &job);

    QString m_fileName;
    QStringList m_fallbackFolders;
    Stamp m_stamp;
    bool m_looked = false;
    bool m_usable = false;   // the file as last seen gave a picture, or may still give one
    bool m_reported = false; // its failure was warned about
    bool m_decoding = false;
    bool m_busy = false;     // a worker is decoding m_running
    quint64 m_generation = 0; // of the newest request; older results are dropped
    QSize m_requested;        // the size of the newest request
    QPixmap m_picture;
    Job m_running;
    std::optional<Job> m_pending; // one decoding at a time; only the newest waiting request is kept
    QFutureWatcher<Result> m_watcher;
};
