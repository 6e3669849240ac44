#include "engine/TDevToolsFrontEnd.h"

#include <QRandomGenerator>

TDevToolsFrontEnd::TDevToolsFrontEnd(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    m_prefix = QStringLiteral("tolvaren-bridge-");
    for (quint32 word : words)
        m_prefix += QString::number(word, 16).rightJustified(8, QLatin1Char('0'));
    m_prefix += QLatin1Char(':');
}

void TDevToolsFrontEnd::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                                 const QString &sourceID)
{
    // The bridge runs as an injected script of the front end's own document; anything logged by a
    // frame inside the front end, or by the front end's bundled scripts, is not the bridge.
    if (!message.startsWith(m_prefix) || !sourceID.isEmpty() || url().scheme() != QLatin1String("devtools"))
        return;
    emit bridgeMessage(message.mid(m_prefix.size()).toUtf8());
}
