#pragma once
// A file system with no room left, for the tables of writes that must fail whole: filled by one file
// (the one the program is about to replace, or another), then looked at whole afterwards.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace FullFileSystem {

// Writes path until its file system has no room left; what the file then holds (empty when nothing
// could be written).
QByteArray fill(const QString &path);

// Every entry of dir, hidden ones too (a temporary file left behind shows), sorted by name.
QStringList entries(const QString &dir);

// The file's bytes; empty when it cannot be read.
QByteArray contents(const QString &path);

} // namespace FullFileSystem
