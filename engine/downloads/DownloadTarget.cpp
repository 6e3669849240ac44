#include "engine/downloads/DownloadTarget.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringView>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DownloadTarget {

namespace {

// Well below any file system's 255-byte limit for a name.
constexpr qsizetype MaxNameBytes = 240;

// Invisible format characters go: bidirectional controls would let "gpj.exe" show as "exe.jpg".
// The zero-width non-joiner stays; Persian words are spelt with it.
QString withoutFormatCharacters(const QString &name)
{
    QString kept;
    kept.reserve(name.size());
    for (const char32_t c : QStringView(name).toUcs4())
        if (QChar::category(c) != QChar::Other_Format || c == 0x200C)
            kept.append(QStringView(QChar::fromUcs4(c)));
    return kept;
}

// "archive.tar.gz" is "archive" + ".tar.gz", "report.pdf" "report" + ".pdf", ".profile" all stem.
std::pair<QString, QString> splitExtension(const QString &name)
{
    static const QRegularExpression suffix(QStringLiteral("(\\.tar)?\\.[^.]{1,10}$"));
    const auto match = suffix.match(name);
    const qsizetype split = match.hasMatch() && match.capturedStart() > 0 ? match.capturedStart() : name.size();
    return {name.left(split), name.mid(split)};
}

// stem + tail, the stem cut at whole characters so that the name fits in MaxNameBytes.
QString fitted(const QString &stem, const QString &tail)
{
    const qsizetype room = MaxNameBytes - tail.toUtf8().size();
    qsizetype bytes = 0, end = 0;
    while (end < stem.size()) {
        const bool pair = stem.at(end).isHighSurrogate() && end + 1 < stem.size() && stem.at(end + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        bytes += QStringView(stem).mid(end, length).toUtf8().size();
        if (bytes > room)
            break;
        end += length;
    }
    return stem.left(end) + tail;
}

// name without what a file name may not end with; the default for a name left empty, and a device's
// name made a plain one.
QString finished(QString name)
{
    // Windows drops trailing dots and blanks; a name of dots is a folder reference.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.back().isSpace()))
        name.chop(1);
    name = name.trimmed();
    if (name.isEmpty())
        return QString::fromLatin1(DefaultFileName);
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    return name;
}

// Something at path, a link too: a dangling link's name is not free, and nothing is written through it.
bool onDisk(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool used(const QString &path, const QSet<QString> &taken)
{
    return taken.contains(path) || onDisk(path) || onDisk(partialPath(path));
}

// The candidates for name in dir, in order: "report.pdf", "report (1).pdf", ...
QString candidate(const QDir &dir, const QString &name, int n)
{
    if (n == 0)
        return dir.filePath(name);
    // A long stem gives way to the number, never the extension.
    const auto [stem, extension] = splitExtension(name);
    return dir.filePath(fitted(stem, QStringLiteral(" (%1)%2").arg(n).arg(extension)));
}

QDir folderOf(const QString &folder) { return QDir(folder.isEmpty() ? QDir::currentPath() : folder); }

} // namespace

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return folder;
}

QString safeFileName(const QString &suggestedName)
{
    // Only the last part of a path, and none of the characters Windows or Unix forbid in a name.
    QString name = withoutFormatCharacters(suggestedName).section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"|?*\\x00-\\x1f\\x7f]"));
    name.replace(forbidden, QStringLiteral("_"));
    name = finished(name);
    const auto [stem, extension] = splitExtension(name);
    const QString cut = fitted(stem, extension);
    // A cut can leave a dot or blank at the end, or leave a device's name; finished again, the
    // shorter name stays within the limit.
    return cut == name ? name : finished(cut);
}

QString partialPath(const QString &path) { return path + QStringLiteral(".download"); }

QString pathFor(const QString &folder, const QString &suggestedName, const QSet<QString> &taken)
{
    const QDir dir = folderOf(folder);
    const QString name = safeFileName(suggestedName);
    QString path = candidate(dir, name, 0);
    for (int n = 1; used(path, taken); ++n)
        path = candidate(dir, name, n);
    return path;
}

Claim claimPathFor(const QString &folder, const QString &suggestedName, const QSet<QString> &taken)
{
    const QDir dir = folderOf(folder);
    const QString name = safeFileName(suggestedName);
    for (int n = 0;; ++n) {
        const QString path = candidate(dir, name, n);
        if (used(path, taken))
            continue;
        // O_EXCL: another program that picked the same name a moment ago makes this fail, and a
        // link put there meanwhile is not followed.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return {path, true};
        }
        if (errno != EEXIST)
            return {path, false};
    }
}

} // namespace DownloadTarget
