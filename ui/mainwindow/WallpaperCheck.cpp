#include "ui/mainwindow/WallpaperCheck.h"


namespace WallpaperCheck {

namespace {

// Qt's reader fills the missing rows of a cut-off uncompressed bitmap with whatever memory held;
// such a file is refused by its own header. size is the reader's (at most MaxPixels), which also
// tells the header's layout: Qt reads the 16-bit fields of the old OS/2 header for any header size
// it does not know, whatever the size field says.
bool truncatedBitmap(const QByteArray &header, const QSize &size, qint64 fileSize)
{
    if (header.size() < 26 || !header.startsWith("BM"))
        return false; // not for this check to judge
    // Byte by byte: GCC 14 cannot see that the size checks keep an unaligned read in bounds.
    const auto byte = [&](int at) { return quint32(quint8(header.at(at))); };
    const auto u16 = [&](int at) { return qint64(byte(at) | byte(at + 1) << 8); };
    const auto u32 = [&](int at) { return quint32(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24); };
    const auto i32 = [&](int at) { return qint64(qint32(u32(at))); };
    const qint64 width = size.width(), height = size.height();
    qint64 bitsPerPixel = 0;
    if (header.size() >= HeaderBytes && i32(14) >= 40 && i32(18) == width && qAbs(i32(22)) == height) {
        const qint64 compression = i32(30);
        if (compression != 0 && compression != 3) // only uncompressed rows have a known length
            return false;
        bitsPerPixel = u16(28);
    } else if (u16(18) == width && u16(20) == height) {
        bitsPerPixel = u16(24); // never compressed
    } else {
        return false; // a layout this check does not know
    }
    // No overflow: width * height is at most MaxPixels, and a pixel at most 65535 bits.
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
    if (truncatedBitmap(header, size, fileSize))
        return Verdict::CutOff;
    return Verdict::Readable;
}

} // namespace WallpaperCheck
