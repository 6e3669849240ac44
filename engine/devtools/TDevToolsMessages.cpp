#include "engine/devtools/TDevToolsMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace DevToolsMessages {

Message read(const QByteArray &json)
{
    const QJsonObject message = QJsonDocument::fromJson(json).object();
    Message read;
    const QJsonValue id = message.value(QLatin1String("id"));
    if (!id.isUndefined()) {
        read.hasId = true;
        read.id = id.toVariant().toLongLong();
        read.ok = !message.contains(QLatin1String("error"));
        read.result = message.value(QLatin1String("result")).toObject();
        return read;
    }
    read.method = message.value(QLatin1String("method")).toString();
    read.sessionId = message.value(QLatin1String("sessionId")).toString();
    read.params = message.value(QLatin1String("params")).toObject();
    return read;
}

int postDataElements(const QJsonObject &params)
{
    const QJsonObject request = params.value(QLatin1String("request")).toObject();
    const QJsonValue entries = request.value(QLatin1String("postDataEntries"));
    if (entries.isArray())
        return int(entries.toArray().size());
    if (request.value(QLatin1String("hasPostData")).toBool())
        return 1;
    return -1;
}

TResourceResponse response(const QJsonObject &params)
{
    const QJsonObject response = params.value(QLatin1String("response")).toObject();
    TResourceResponse value;
    value.url = response.value(QLatin1String("url")).toString();
    value.status = response.value(QLatin1String("status")).toInt();
    value.mimeType = response.value(QLatin1String("mimeType")).toString();
    return value;
}

FrameTarget frameTarget(const QJsonObject &params)
{
    const QJsonObject info = params.value(QLatin1String("targetInfo")).toObject();
    if (info.value(QLatin1String("type")).toString() != QLatin1String("iframe"))
        return {};
    return {true, info.value(QLatin1String("targetId")).toString(), params.value(QLatin1String("sessionId")).toString()};
}

qint64 frameIdentifier(const QString &token)
{
    return qint64(token.left(16).toULongLong(nullptr, 16));
}

} // namespace DevToolsMessages
