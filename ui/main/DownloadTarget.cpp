#include "ui/main/DownloadTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace DownloadTarget {

QString DocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return folder;
}

QString safeFileName(const QString &suggestedName)
{
    // Only the last part of a path, and none of the characters Windows or Unix forbid in a name.
    QString name = suggestedName.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"|?*\\x00-\\x1f\\x7f]"));
    name.replace(forbidden, QStringLiteral("_"));
    // Windows drops trailing dots and blanks; a name of dots is a folder reference.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    name = name.trimmed();
    if (name.isEmpty())
        return QString::fromLatin1(DefaultFileName);
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    // Long enough for any file system's 255-byte limit, with room for " (99)".
    while (name.toUtf8().size() > 240)
        name.chop(name.back().isLowSurrogate() ? 2 : 1); // never half a character
    return name;
}

QString pathFor(const QString &folder, const QString &suggestedName, const QSet<QString> &taken)
{
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    const QString name = safeFileName(suggestedName);

    // "archive.tar.gz" becomes "archive (1).tar.gz", "report.pdf" "report (1).pdf".
    static const QRegularExpression suffix(QStringLiteral("(\\.tar)?\\.[^.]{1,10}$"));
    const auto match = suffix.match(name);
    const int split = match.hasMatch() && match.capturedStart() > 0 ? match.capturedStart() : name.size();
    const QString stem = name.left(split), extension = name.mid(split);

    QString path = dir.filePath(name);
    for (int n = 1; QFileInfo::exists(path) || taken.contains(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension));
    return path;
}

} // namespace DownloadTarget
