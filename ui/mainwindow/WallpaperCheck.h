#pragma once
// What a wallpaper file's header says before any decoding: whether it is a Windows bitmap, and
// whether it is one the window may decode (not too many pixels, not cut off). Pure; any thread.

#include <QByteArray>
#include <QImageReader>

namespace WallpaperCheck {

// The most pixels a wallpaper may have; larger ones are refused before decoding.
inline constexpr qint64 MaxPixels = 64LL * 1024 * 1024;
// How much of the file's start check() needs.
inline constexpr int HeaderBytes = 34;

enum class Verdict { Readable, NotABitmap, TooLarge, CutOff };

// reader, made on the file, reads it as a bitmap with an allocation limit that fits MaxPixels.
void prepare(QImageReader &reader);
// The verdict on a bitmap file of fileSize bytes whose first HeaderBytes bytes (or fewer, for a
// shorter file) are header; reader is the prepared one made on the same file.
Verdict check(QImageReader &reader, const QByteArray &header, qint64 fileSize);

} // namespace WallpaperCheck
