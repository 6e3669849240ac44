#pragma once
// The window's wallpaper: a Windows bitmap file named relative to the current directory, looked at
// on every paint. Decoding and scaling happen only when the file or the target size changes, so a
// repaint costs one stat() and one pixmap blit. A missing, unreadable or hostile file (a header
// claiming gigapixels) gives no picture and one warning per change of the file, not one per paint.
// UI thread.

#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QString>

class TWallpaper
{
public:
    explicit TWallpaper(const QString &fileName);

    // The picture stretched to size, or a null pixmap when there is no usable picture.
    const QPixmap &scaledTo(const QSize &size);
    // Why the last look at the file gave no picture (empty when it did).
    QString error() const { return m_error; }

    // The most pixels a wallpaper may have; larger ones are refused before decoding.
    static constexpr qint64 MaxPixels = 64LL * 1024 * 1024;

private:
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        QString path;
        bool operator==(const Stamp &other) const;
    };
    Stamp stampNow() const;
    void decode(const Stamp &stamp);

    QString m_fileName;
    Stamp m_stamp;
    bool m_looked = false;
    QImage m_image;
    QPixmap m_scaled;
    QString m_error;
};
