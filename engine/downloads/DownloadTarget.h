#pragma once
// Where a download is saved: the one decision for every download. The page suggests a name; it is
// reduced to a plain file name (it can never leave the folder nor hide its extension behind invisible
// characters, and a long one is shortened before its extension), and a name already used on disk or
// by a download not yet ended gets the next free "name (1).ext". A name counts as used on disk when
// its file or the engine's file for it while it downloads ("NAME.download") is there, a link
// included, dangling or not. UI thread.

#include <QSet>
#include <QString>

namespace DownloadTarget {

// The name used when a page suggests none (or nothing of it is usable).
inline constexpr char DefaultFileName[] = "DownloadedFile";

// The user's Documents folder, created when missing; empty when there is none to be had.
QString documentsFolder();

// suggestedName reduced to a file name safe on every file system.
QString safeFileName(const QString &suggestedName);

// The name the engine writes a download to until it has all of it, then renames to path.
QString partialPath(const QString &path);

// The full path for a download into folder (the current directory when folder is empty) that is
// neither used on disk nor in taken.
QString pathFor(const QString &folder, const QString &suggestedName, const QSet<QString> &taken);

// A path the download may have to itself, however many programs download into folder at once: the
// first free one of pathFor's, claimed by creating it empty there, exclusively (an existing one,
// even a link, is never opened). A path that cannot be created for another reason (a read-only or
// missing folder) is returned unclaimed, for the engine to find out and say why. Touches the disk.
struct Claim {
    QString path;
    bool claimed = false; // an empty file of ours now stands at path
};
Claim claimPathFor(const QString &folder, const QString &suggestedName, const QSet<QString> &taken);

} // namespace DownloadTarget
