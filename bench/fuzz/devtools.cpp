// The protocol channel's reading of what the DevTools front end's bridge hands out. Input: lines,
// each one message as the bridge passes it on. Answers are read as the frame query reads them (a
// frame tree and a document); events as the channel reads requests, responses and frames of other
// processes. Then the frames are put in order and each one's identifier taken, as the window asks.
#include "engine/TDevToolsChannel.h"
#include "engine/TDevToolsMessages.h"

#include "FuzzCheck.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

// The token's first 16 hex digits as a 64-bit two's complement number, worked out by hand.
void checkIdentifier(const QString &token)
{
    const qint64 id = TDevToolsChannel::frameIdentifier(token);
    static const QRegularExpression hex(QStringLiteral("\\A[0-9A-Fa-f]{16}"));
    if (!hex.match(token).hasMatch())
        return;
    quint64 expected = 0;
    for (int i = 0; i < 16; ++i)
        expected = expected << 4 | quint64(QStringView(token).mid(i, 1).toUInt(nullptr, 16));
    FUZZ_CHECK(id == qint64(expected), token);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QHash<QString, QString> names;
    QHash<QString, QJsonObject> documents;
    QString mainFrame;
    for (const QByteArray &line : bytes.split('\n')) {
        checkIdentifier(QString::fromUtf8(line));
        const DevToolsMessages::Message message = DevToolsMessages::read(line);
        if (message.hasId) {
            const QJsonObject tree = message.result.value(QLatin1String("frameTree")).toObject();
            const QString rootFrame =
                tree.value(QLatin1String("frame")).toObject().value(QLatin1String("id")).toString();
            if (mainFrame.isEmpty())
                mainFrame = rootFrame;
            DevToolsMessages::collectNames(tree, names);
            const QJsonObject document = message.result.value(QLatin1String("root")).toObject();
            if (!rootFrame.isEmpty() && !document.isEmpty())
                documents.insert(rootFrame, document);
            continue;
        }
        FUZZ_CHECK(message.id == 0 && !message.ok && message.result.isEmpty(), QString::fromUtf8(line));
        FUZZ_CHECK(DevToolsMessages::postDataElements(message.params) >= -1, QString::fromUtf8(line));
        const TResourceResponse response = DevToolsMessages::response(message.params);
        FUZZ_CHECK(response.postDataElements == -1, QString::fromUtf8(line));
        const DevToolsMessages::FrameTarget frame = DevToolsMessages::frameTarget(message.params);
        if (!frame.isFrame)
            FUZZ_CHECK(frame.target.isEmpty() && frame.session.isEmpty(), QString::fromUtf8(line));
        checkIdentifier(frame.target);
    }
    XX
    FUZZ_CHECK(!order.isEmpty() && order.first() == mainFrame, mainFrame);
    FUZZ_CHECK(QSet<QString>(order.begin(), order.end()).size() == order.size(), order.join(QLatin1Char(',')));
    for (const QString &id : order)
        checkIdentifier(id);
    return 0;
}
