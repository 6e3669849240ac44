#pragma once
// Where a download is saved: the one decision for every download. The page suggests a name; it is
// reduced to a plain file name (it can never leave the folder nor hide its extension behind invisible
// characters, and a long one is shortened before its extension), and a name already used on disk or
// by a download not yet ended gets the next free "name (1).ext". Pure functions; UI thread.

#include <QSet>
#include <QString>

namespace DownloadTarget {

// The name used when a page suggests none (or nothing of it is usable).
inline constexpr char DefaultFileName[] = "DownloadedFile";

// The user's Documents folder, created when missing; empty when there is none to be had.
QString documentsFolder();

// suggestedName reduced to a file name safe on every file system.
QString safeFileName(const QString &suggestedName);

// The full path for a download into folder (the current directory when folder is empty) that
// neither exists nor is in taken.
QString pathFor(const QString &folder, const QString &suggestedName, const QSet<QString> &taken);

} // namespace DownloadTarget
