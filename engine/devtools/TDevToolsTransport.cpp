/*
 * Carries protocol commands into the front end as JavaScript calls and brings answers and events
 * back as bridge messages. After a successful load, installBridge() runs the script until it
 * answers "installed"; only then does send() pass commands on. Each waits in m_pending under its
 * id, and finish() takes it out, so the first of answer, timeout or failure is the one reported.
 * m_document grows with each load started, which lets answers and timers of an earlier document be
 * ignored.
 */
#include "engine/devtools/TDevToolsTransport.h"

#include "engine/devtools/TDevToolsFrontEnd.h"
#include "engine/devtools/TDevToolsMessages.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QVariant>

#include <utility>

namespace {

// 400 tries have 399 waits of 50 ms between them, about 20 seconds besides the script's own time;
// after that the transport stays not ready until another load.
constexpr int kInstallAttempts = 400;
constexpr int kInstallIntervalMs = 50;

QString bridgeScript()
{
    QFile file(QStringLiteral(":/engine/TDevToolsBridge.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A JavaScript string literal for text (JSON's string form is one).
QString scriptString(const QString &text)
{
    // The text is wrapped in an array of one and the brackets are cut off again: a"b becomes
    // ["a\"b"], then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

TDevToolsTransport::TDevToolsTransport(TDevToolsFrontEnd *frontEnd, QObject *parent)
    : QObject(parent), m_frontEnd(frontEnd)
{
    connect(frontEnd, &TDevToolsFrontEnd::bridgeMessage, this, &TDevToolsTransport::receive);
    connect(frontEnd, &QWebEnginePage::loadStarted, this, &TDevToolsTransport::frontEndLoadStarted);
    connect(frontEnd, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            installBridge(kInstallAttempts);
    });
}

TDevToolsTransport::~TDevToolsTransport()
{
    m_ready = false; // nothing more goes out
    failPending();
}

void TDevToolsTransport::frontEndLoadStarted()
{
    ++m_document;
    // Lowered before lost() goes out, so a command sent from its slots is not run in the departing
    // document. A second load start before the bridge is back emits no second lost().
    const bool wasReady = std::exchange(m_ready, false);
    if (wasReady)
        emit lost();
    failPending();
}

void TDevToolsTransport::failPending()
{
    // The hash is emptied before any signal goes out: a slot may send a new command, which would
    // otherwise change the hash during the loop.
    for (const QPointer<TDevToolsCommand> &command : std::exchange(m_pending, {})) {
        if (command) {
            emit command->finished(false, {});
            command->deleteLater();
        }
    }
}

void TDevToolsTransport::installBridge(int attemptsLeft)
{
    static const QString script = bridgeScript();
    const QByteArray stale = QJsonDocument(QJsonArray::fromStringList(m_staleSessions)).toJson(QJsonDocument::Compact);
    // The three-argument arg() replaces in one pass, so a "%2" inside the script's own text is
    // left alone.
    const QString call = QStringLiteral("%1(%2, %3)")
                             .arg(script, scriptString(m_frontEnd->bridgePrefix()), QString::fromUtf8(stale));
    // A page being deleted answers what it still had to run, after the transport may have gone.
    const QPointer<TDevToolsTransport> self(this);
    m_frontEnd->runJavaScript(call, [self, attemptsLeft, document = m_document](const QVariant &result) {
        if (self && document == self->m_document)
            self->bridgeAnswered(result.toString(), attemptsLeft);
    });
}

void TDevToolsTransport::bridgeAnswered(const QString &result, int attemptsLeft)
{
    if (result == QLatin1String("installed")) {
        // Must come before the posts below, since send() fails every command while this is false.
        m_ready = true;
        // Sessions of the front end's previous document are closed; their frames go with them.
        for (const QString &session : std::exchange(m_staleSessions, {}))
            post(QStringLiteral("Target.detachFromTarget"), {{"sessionId", session}});
        emit ready();
    } else if (attemptsLeft > 1) {
        // The front end sets up its globals while it starts.
        QTimer::singleShot(kInstallIntervalMs, this, [this, attemptsLeft, document = m_document] {
            // A newer load starts its own round of tries; without this check two rounds would run
            // side by side.
            if (document == m_document)
                installBridge(attemptsLeft - 1);
        });
    }
}

void TDevToolsTransport::detachWhenReady(const QStringList &sessions)
{
    m_staleSessions += sessions;
}

TDevToolsCommand *TDevToolsTransport::send(const QString &method, const QJsonObject &params, const QString &sessionId,
                                           const QString &attachTo)
{
    auto *command = new TDevToolsCommand(this);
    const qint64 id = m_nextId++;
    m_pending.insert(id, command);
    // A command sent while no bridge is in (or while closing) fails all the same: later, once its
    // caller has connected to it.
    if (!m_ready) {
        QMetaObject::invokeMethod(this, [this, id] { finish(id, false, {}); }, Qt::QueuedConnection);
        return command;
    }
    QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
    if (!sessionId.isEmpty())
        message.insert(QLatin1String("sessionId"), sessionId);
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    // If the bridge function is absent the call does nothing, and the timeout below reports the
    // failure.
    runScript(QStringLiteral("window.__tolvarenSend && __tolvarenSend(%1, %2)").arg(scriptString(text), scriptString(attachTo)));
    // The command is the timer's context, so a command answered and deleted takes its timer with
    // it.
    QTimer::singleShot(m_timeoutMs, command, [this, id] { finish(id, false, {}); });
    return command;
}

void TDevToolsTransport::post(const QString &method, const QJsonObject &params, const QString &sessionId)
{
    send(method, params, sessionId);
}

void TDevToolsTransport::runScript(const QString &script)
{
    m_frontEnd->runJavaScript(script);
}

void TDevToolsTransport::finish(qint64 id, bool ok, const QJsonObject &result)
{
    // A second call for the same id, such as an answer after its timeout, finds nothing here and
    // ends.
    const QPointer<TDevToolsCommand> command = m_pending.take(id);
    if (!command)
        return;
    emit command->finished(ok, result);
    command->deleteLater();
}

void TDevToolsTransport::receive(const QByteArray &json)
{
    const DevToolsMessages::Message message = DevToolsMessages::read(json);
    if (message.hasId)
        finish(message.id, message.ok, message.result);
    else
        emit event(message.method, message.sessionId, message.params);
}
