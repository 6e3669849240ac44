// The wallpaper's header check on any bytes: the verdict is the reader's size judged against the
// pixel limit and the rows the file holds; what it lets through is decoded as the window would.
#include "ui/mainwindow/WallpaperCheck.h"

#include "FuzzCheck.h"

#include <QBuffer>
#include <QImage>

#include <cstddef>
#include <cstdio>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Qt warns about every odd header (QBuffer::seek ...); the log would grow by megabytes a minute.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    QImageReader reader(&file);
    WallpaperCheck::prepare(reader);
    using WallpaperCheck::Verdict;
    const Verdict verdict = WallpaperCheck::check(reader, bytes.left(WallpaperCheck::HeaderBytes), bytes.size());
    const QSize imageSize = reader.size();
    const qint64 pixels = qint64(imageSize.width()) * imageSize.height();
    if (verdict != Verdict::NotABitmap)
        FUZZ_CHECK(imageSize.isValid(), QStringLiteral("verdict %1").arg(int(verdict)));
    if (verdict == Verdict::Readable || verdict == Verdict::CutOff)
        FUZZ_CHECK(pixels <= WallpaperCheck::MaxPixels, QStringLiteral("%1 pixels").arg(pixels));
    // Large pictures would only slow the run down: their decoding is Qt's, not ours.
    if (verdict == Verdict::Readable && pixels <= 1024 * 1024) {
        QImage image;
        if (reader.read(&image))
            FUZZ_CHECK(image.size() == imageSize, QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()));
    }
    return 0;
}
