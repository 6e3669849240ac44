#include "engine/process/EngineFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <QVersionNumber>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

namespace EngineFiles {

namespace {

QString fromEnvironment(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : QDir::cleanPath(value);
}

} // namespace

Location expectedLocation()
{
    return {
        fromEnvironment("QTWEBENGINE_RESOURCES_PATH",
                        QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources")),
        fromEnvironment("QTWEBENGINE_LOCALES_PATH",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                            + QStringLiteral("/qtwebengine_locales")),
    };
}

bool versionSupported(const QString &runtimeVersion, const QString &builtVersion)
{
    // Qt keeps binary compatibility within a major version, forwards only.
    const QVersionNumber runtime = QVersionNumber::fromString(runtimeVersion);
    const QVersionNumber built = QVersionNumber::fromString(builtVersion);
    return !runtime.isNull() && runtime.majorVersion() == built.majorVersion() && runtime >= built;
}

QString problem(const Location &location, const QString &runtimeVersion, const QString &builtVersion)
{
    if (!versionSupported(runtimeVersion, builtVersion))
        return QCoreApplication::translate("EngineFiles", "Unsupported browser engine version: Qt WebEngine %1 "
                                                          "was found, but this program needs %2 or a newer Qt %3 one.")
            .arg(runtimeVersion, builtVersion, builtVersion.section(QLatin1Char('.'), 0, 0));

    static const char *const resourceFiles[] = {
        "qtwebengine_resources.pak",
        "qtwebengine_resources_100p.pak",
        "qtwebengine_resources_200p.pak",
        "qtwebengine_devtools_resources.pak",
    };
    QStringList missing;
    const QDir resources(location.resources);
    for (const char *file : resourceFiles) {
        if (!QFileInfo(resources.filePath(QString::fromLatin1(file))).isFile())
            missing << resources.filePath(QString::fromLatin1(file));
    }
    // en-US is the engine's fallback language; without it no locale can load.
    const QString fallbackLocale = QDir(location.locales).filePath(QStringLiteral("en-US.pak"));
    if (!QFileInfo(fallbackLocale).isFile())
        missing << fallbackLocale;
    if (missing.isEmpty())
        return {};
    return QCoreApplication::translate("EngineFiles",
                                       "The browser engine's files are missing or incomplete. Not found:\n%1")
        .arg(missing.join(QLatin1Char('\n')));
}

QString problemHere()
{
    return problem(expectedLocation(), QString::fromLatin1(qWebEngineVersion()),
                   QStringLiteral(QTWEBENGINECORE_VERSION_STR));
}

} // namespace EngineFiles
