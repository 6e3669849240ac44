#include "FullFileSystem.h"

#include <QDir>
#include <QFile>

namespace FullFileSystem {

QByteArray fill(const QString &path)
{
    QFile file(path);
    // Unbuffered: each write reaches the file system, which refuses the first that does not fit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {};
    for (int line = 0;; ++line) {
        const QByteArray text = QByteArray("kept as it was, line ") + QByteArray::number(line) + "\r\n";
        if (file.write(text) != text.size())
            break;
    }
    file.close();
    return contents(path);
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace FullFileSystem
