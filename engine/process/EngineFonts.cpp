#include "engine/process/EngineFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace EngineFonts {

namespace {
const QString ConfigName = QStringLiteral("engine-fonts.conf");
}

QString folder(const QString &executable)
{
    const QString here = QFileInfo(executable).absolutePath();
    const QStringList candidates{
        here + QStringLiteral("/" TOLVAREN_DATA_FROM_BIN "/fonts"),
        here + QStringLiteral("/fonts"),
    };
    for (const QString &candidate : candidates)
        if (QFileInfo(QDir(candidate).filePath(ConfigName)).isFile())
            return QDir::cleanPath(candidate);
    return {};
}

bool useFolder(const QString &folder)
{
    if (folder.isEmpty() || qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return false;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(QDir(folder).absoluteFilePath(ConfigName)));
    return true;
}

} // namespace EngineFonts
