#pragma once
// Inside the engine layer only: what the protocol channel reads from the messages the DevTools
// front end's bridge hands out. The text comes from a page's process, so nothing here trusts its
// form: a missing or mistyped member reads as empty. Pure functions of the JSON; any thread.

#include "engine/base/TResourceResponse.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace DevToolsMessages {

// One message: the answer to a command (hasId) or an event.
struct Message {
    bool hasId = false;
    qint64 id = 0;
    bool ok = false;     // an answer without "error"
    QJsonObject result;  // an answer's
    QString method;      // an event's
    QString sessionId;   // an event's; empty for the browser's own
    QJsonObject params;  // an event's
};

Message read(const QByteArray &json);

// Network.requestWillBeSent: the number of the request's post data elements; -1 when it has none.
int postDataElements(const QJsonObject &params);
// Network.responseReceived: the response (without its request's post data elements).
TResourceResponse response(const QJsonObject &params);

// Target.attachedToTarget: a frame of another process gets a session of its own.
struct FrameTarget {
    bool isFrame = false;
    QString target;
    QString session;
};
FrameTarget frameTarget(const QJsonObject &params);

// A frame of the page: its id (the engine's frame token) and name.
struct FrameEntry {
    QString id;
    QString name; // empty for an unnamed frame
};

    // The first 64 bits of a frame token read as a signed integer.
qint64 frameIdentifier(const QString &token);

} // namespace DevToolsMessages
