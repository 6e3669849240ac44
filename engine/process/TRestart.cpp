#include "engine/process/TRestart.h"

#include "engine/network/ProxySwitches.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Restart {

const char *const CarryVariable = "TOLVAREN_CARRIED_OVER";

namespace {
const QString FilePrefix = QStringLiteral("tolvaren-restart-");
constexpr qint64 MaxFileSize = 64 * 1024;
} // namespace

QStringList arguments(const QStringList &original)
{
    QStringList result;
    bool engine = false;
    for (const QString &arg : original) {
        if (engine && ProxySwitches::isProxySwitch(arg))
            continue;
        engine = engine || arg == QLatin1String("--webEngineArgs");
        result << arg;
    }
    return result;
}

QStringList engineSwitches(const QStringList &inForce, const QStringList &proxySwitches)
{
    return ProxySwitches::replaced(inForce, proxySwitches);
}

QString writeCarried(const TCarriedOver &carried, QString *error)
{
    // Only the user may read it (QTemporaryFile makes it so); the new program deletes it.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(FilePrefix + QStringLiteral("XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = file.errorString();
        return {};
    }
    QJsonObject state;
    state.insert(QStringLiteral("systemProxy"), carried.systemProxy);
    state.insert(QStringLiteral("headerName"), carried.headerName);
    state.insert(QStringLiteral("headerValue"), carried.headerValue);
    const QByteArray data = QJsonDocument(state).toJson(QJsonDocument::Compact);
    if (file.write(data) != data.size() || !file.flush()) {
        *error = file.errorString();
        file.remove();
        return {};
    }
    return file.fileName();
}

TCarriedOver takeCarried(QString *fileName)
{
    fileName->clear();
    const QString path = qEnvironmentVariable(CarryVariable);
    if (path.isEmpty())
        return {};
    qunsetenv(CarryVariable);
    // The variable is outside input: only a file of the kind the old program writes is read, and
    // only such a file is ever deleted.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > MaxFileSize
        || QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(QDir::tempPath()).canonicalFilePath()
        || !info.fileName().startsWith(FilePrefix))
        return {};
#ifdef Q_OS_UNIX
    if (info.ownerId() != uint(::geteuid()))
        return {};
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject state = QJsonDocument::fromJson(file.read(MaxFileSize)).object();
    *fileName = path;
    TCarriedOver carried;
    carried.systemProxy = state.value(QStringLiteral("systemProxy")).toBool();
    carried.headerName = state.value(QStringLiteral("headerName")).toString();
    carried.headerValue = state.value(QStringLiteral("headerValue")).toString();
    return carried;
}

} // namespace Restart
