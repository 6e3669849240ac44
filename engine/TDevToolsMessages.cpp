/*
 * Turns DevTools protocol JSON into the values the channel works with. read() splits a raw message
 * into a reply or an event, and other functions pick what is needed out of an event's params. For
 * the frame query, collectNames() and frameOrder() combine the answers of several sessions into
 * names and one order. Nothing is kept between calls, and absent fields come out as empty strings,
 * zeros or empty objects.
 */
#include "engine/TDevToolsMessages.h"

#include "engine/TDevToolsChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace DevToolsMessages {

namespace {

// Lists frames depth first, a frame's own content before its later siblings: a page with frames A
// (holding A1) and B gives A, A1, B. The content comes from contentDocument if the node has one,
// otherwise from the document another session delivered under that frame id.
void walk(const QJsonObject &node, const QHash<QString, QJsonObject> &documents, QStringList &order, int depth = 0)
{
    // Counts nested nodes as well as frames, and bounds the recursion; anything deeper is left
    // out.
    if (depth > 1000)
        return;
    const QString frameId = node.value(QLatin1String("frameId")).toString();
    // Type 1 is an element. An id already listed is not entered again, so each frame appears once.
    if (node.value(QLatin1String("nodeType")).toInt() == 1 && !frameId.isEmpty() && !order.contains(frameId)) {
        order.append(frameId);
        if (node.contains(QLatin1String("contentDocument")))
            walk(node.value(QLatin1String("contentDocument")).toObject(), documents, order, depth + 1);
        else if (documents.contains(frameId))
            walk(documents.value(frameId), documents, order, depth + 1);
    }
    for (const char *key : {"shadowRoots", "children"})
        for (const QJsonValue child : node.value(QLatin1String(key)).toArray())
            walk(child.toObject(), documents, order, depth + 1);
}

} // namespace

// A message with an id is a reply, anything else an event. Unreadable JSON gives an event with an
// empty method.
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

// Counts the listed entries; a body that is announced but not listed counts as 1, and no body
// gives -1.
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

void collectNames(const QJsonObject &tree, QHash<QString, QString> &names)
{
    const QJsonObject frame = tree.value(QLatin1String("frame")).toObject();
    names.insert(frame.value(QLatin1String("id")).toString(), frame.value(QLatin1String("name")).toString());
    for (const QJsonValue child : tree.value(QLatin1String("childFrames")).toArray())
        collectNames(child.toObject(), names);
}

QStringList frameOrder(const QString &mainFrame, const QHash<QString, QJsonObject> &documents)
{
    // The main frame goes in first, so walk() never adds it a second time.
    QStringList order{mainFrame};
    walk(documents.value(mainFrame), documents, order);
    return order;
}

} // namespace DevToolsMessages

// Reads the first 16 hex digits as 64 bits: 00000000000000FF gives 255. A first digit of 8 or more
// makes the result negative, and a token that is not hex gives 0.
qint64 TDevToolsChannel::frameIdentifier(const QString &token)
{
    return qint64(token.left(16).toULongLong(nullptr, 16));
}
