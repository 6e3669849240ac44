#include "ui/main/WallpaperCheck.h"

#include <QtEndian>

namespace WallpaperCheck {

namespace {

// Qt's reader fills the missing rows of a cut-off uncompressed bitmap with whatever memory held;
// such a file is refused by its own header.
bool truncatedBitmap(const QByteArray &header, qint64 fileSize)
{
    if (header.size() < HeaderBytes || !header.startsWith("BM"))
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

void prepare(QImageReader &reader)
{
    reader.setFormat("bmp");
    reader.setAutoDetectImageFormat(false);
    // Qt's default limit (128 MiB) would refuse pictures that MaxPixels allows at 32 bits a pixel.
    reader.setAllocationLimit(int(MaxPixels * 4 / (1024 * 1024)));
}

Verdict check(QImageReader &reader, const QByteArray &header, qint64 fileSize)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return Verdict::NotABitmap;
    if (qint64(size.width()) * size.height() > MaxPixels)
        return Verdict::TooLarge;
    if (truncatedBitmap(header, fileSize))
        return Verdict::CutOff;
    return Verdict::Readable;
}

} // namespace WallpaperCheck
