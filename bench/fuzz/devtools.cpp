// The protocol channel's reading of what the DevTools page's bridge hands out. Input: lines, each
// one message as the bridge passes it on. Answers are read as a session's first frame tree; events
// as the channel reads requests, responses, frames of other processes and the Page events that
// keep the frame model. Then the frames are listed and each one's identifier taken, as the window asks.
#include "engine/devtools/TDevToolsChannel.h"
#include "engine/devtools/TDevToolsMessages.h"
#include "engine/devtools/TFrameModel.h"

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
    const qint64 id = DevToolsMessages::frameIdentifier(token);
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
    TFrameModel model;
    QString mainFrame;
    for (const QByteArray &line : bytes.split('\n')) {
        checkIdentifier(QString::fromUtf8(line));
        const DevToolsMessages::Message message = DevToolsMessages::read(line);
        if (message.hasId) {
            const QJsonObject tree = message.result.value(QLatin1String("frameTree")).toObject();
            if (mainFrame.isEmpty())
                mainFrame = tree.value(QLatin1String("frame")).toObject().value(QLatin1String("id")).toString();
            model.seed(tree);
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
        const QString id = message.params.value(QLatin1String("frameId")).toString();
        if (message.method == QLatin1String("Page.frameAttached"))
            model.attached(id, message.params.value(QLatin1String("parentFrameId")).toString());
        else if (message.method == QLatin1String("Page.frameNavigated"))
            model.navigated(message.params.value(QLatin1String("frame")).toObject());
        else if (message.method == QLatin1String("Page.frameDetached"))
            model.detached(id, message.params.value(QLatin1String("reason")).toString() == QLatin1String("swap"));
    }
    QStringList order;
    for (const DevToolsMessages::FrameEntry &entry : model.frames(mainFrame))
        order << entry.id;
    FUZZ_CHECK(order.isEmpty() || order.first() == mainFrame, mainFrame);
    FUZZ_CHECK(QSet<QString>(order.begin(), order.end()).size() == order.size(), order.join(QLatin1Char(',')));
    for (const QString &id : std::as_const(order))
        checkIdentifier(id);
    return 0;
}
