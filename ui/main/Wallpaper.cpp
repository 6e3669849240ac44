#include "ui/main/Wallpaper.h"

#include "ui/main/TMainWindowFrm.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWallpaper, "tolvaren.wallpaper")

namespace {

// Qt's reader fills the missing rows of a cut-off uncompressed bitmap with whatever memory held;
// such a file is refused by its own header.
bool truncatedBitmap(const QString &path, qint64 fileSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(34);
    if (header.size() < 34 || !header.startsWith("BM"))
        return false; // not for this check to judge
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(header.constData() + at); };
    const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(header.constData() + at); };
    const quint32 compression = u32(30);
    if (compression != 0 && compression != 3) // only uncompressed rows have a known length
        return false;
    const qint64 width = i32(18), height = qAbs(qint64(i32(22)));
    const qint64 bitsPerPixel = qFromLittleEndian<quint16>(header.constData() + 28);
    const qint64 stride = (width * bitsPerPixel + 31) / 32 * 4;
    return qint64(u32(10)) + stride * height > fileSize;
}

} // namespace

bool TWallpaper::Stamp::operator==(const Stamp &other) const
{
    return exists == other.exists && size == other.size && modified == other.modified
        && changed == other.changed && path == other.path;
}

TWallpaper::TWallpaper(const QString &fileName) : m_fileName(fileName) {}

TWallpaper::Stamp TWallpaper::stampNow() const
{
    // The current directory may change while the program runs; the name is resolved each time.
    QFileInfo info(QDir::current(), m_fileName);
    info.setCaching(false);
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

void TWallpaper::decode(const Stamp &stamp)
{
    m_image = QImage();
    m_scaled = QPixmap();
    m_error.clear();
    if (!stamp.exists) {
        m_error = QStringLiteral("%1 was not found").arg(stamp.path);
    } else {
        QImageReader reader(stamp.path, "bmp");
        reader.setAutoDetectImageFormat(false);
        const QSize size = reader.size();
        if (!size.isValid())
            m_error = QStringLiteral("%1 is not a Windows bitmap (%2)").arg(stamp.path, reader.errorString());
        else if (qint64(size.width()) * size.height() > MaxPixels)
            m_error = QStringLiteral("%1 is too large (%2 x %3 pixels)")
                          .arg(stamp.path).arg(size.width()).arg(size.height());
        else if (truncatedBitmap(stamp.path, stamp.size))
            m_error = QStringLiteral("%1 is cut off").arg(stamp.path);
        else if (!reader.read(&m_image))
            m_error = QStringLiteral("%1 could not be read (%2)").arg(stamp.path, reader.errorString());
    }
    if (!m_error.isEmpty())
        qCWarning(lcWallpaper).noquote() << m_error;
}

const QPixmap &TWallpaper::scaledTo(const QSize &size)
{
    const Stamp stamp = stampNow();
    if (!m_looked || !(stamp == m_stamp)) {
        m_looked = true;
        m_stamp = stamp;
        decode(stamp);
    }
    if (!m_image.isNull() && m_scaled.size() != size) {
        QImage scaled = m_image;
        TMainWindowFrm::ResizeBitmap(scaled, size.width(), size.height());
        m_scaled = QPixmap::fromImage(std::move(scaled));
    }
    return m_scaled;
}
