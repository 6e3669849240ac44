// The download name cleaner on any suggested name, and the path chosen for it beside names taken.
// Input: one mode byte (odd: the rest is UTF-16, so lone surrogates come too; even: UTF-8), then
// lines: the suggested name, then names taken in the folder by downloads not yet ended.
#include "engine/downloads/DownloadTarget.h"

#include "FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

QString g_folder;

void checkSafeName(const QString &name, const QString &suggested)
{
    const QString what = QStringLiteral("'%1' from '%2'").arg(name, suggested);
    FUZZ_CHECK(!name.isEmpty(), what);
    FUZZ_CHECK(name != QLatin1String(".") && name != QLatin1String(".."), what);
    FUZZ_CHECK(name.toUtf8().size() <= 240, what);
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\<>:\"|?*\\x00-\\x1f\\x7f]"));
    FUZZ_CHECK(!name.contains(forbidden), what);
    FUZZ_CHECK(!name.endsWith(QLatin1Char('.')) && !name.endsWith(QLatin1Char(' ')), what);
    FUZZ_CHECK(name == name.trimmed(), what);
    for (const char32_t c : name.toUcs4())
        FUZZ_CHECK(QChar::category(c) != QChar::Other_Format || c == 0x200C, what);
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    FUZZ_CHECK(!device.match(name).hasMatch(), what);
    // A safe name is its own safe name.
    FUZZ_CHECK(DownloadTarget::safeFileName(name) == name, what);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // One folder for the whole run, with a file in it, so that pathFor meets a name on disk.
    static QTemporaryDir folder;
    g_folder = folder.path();
    QFile existing(QDir(g_folder).filePath(QStringLiteral("report.pdf")));
    existing.open(QIODevice::WriteOnly);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *text = reinterpret_cast<const char *>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    QString input;
    if (data[0] % 2) {
        input.resize(length / 2); // copied: the bytes after the mode byte are not aligned for UTF-16
        std::memcpy(input.data(), text, size_t(length / 2 * 2));
    } else {
        input = QString::fromUtf8(text, length);
    }
    const QStringList lines = input.split(QLatin1Char('\n'));
    const QString suggested = lines.first();

    const QString name = DownloadTarget::safeFileName(suggested);
    checkSafeName(name, suggested);

    QSet<QString> taken;
    for (qsizetype i = 1; i < lines.size(); ++i)
        taken.insert(QDir(g_folder).filePath(lines[i]));
    const QString path = DownloadTarget::pathFor(g_folder, suggested, taken);
    const QString what = QStringLiteral("'%1' for '%2'").arg(path, suggested);
    FUZZ_CHECK(path.startsWith(g_folder + QLatin1Char('/')), what);
    const QString fileName = path.mid(g_folder.size() + 1);
    checkSafeName(fileName, suggested);
    FUZZ_CHECK(!taken.contains(path) && !QFileInfo::exists(path), what);
    return 0;
}
