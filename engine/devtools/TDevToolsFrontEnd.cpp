#include "engine/devtools/TDevToolsFrontEnd.h"

#include <QFile>
#include <QRandomGenerator>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

QString leanPageScript(const QString &prefix)
{
    static const QString function = [] {
        QFile file(QStringLiteral(":/engine/TDevToolsLeanPage.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    // The prefix is made of letters, digits, '-' and ':' only.
    return function + QStringLiteral("('%1');").arg(prefix);
}

} // namespace

TDevToolsFrontEnd::TDevToolsFrontEnd(QWebEngineProfile *profile, bool lean, QObject *parent)
    : QWebEnginePage(profile, parent), m_lean(lean)
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    m_prefix = QStringLiteral("tolvaren-bridge-");
    for (quint32 word : words)
        m_prefix += QString::number(word, 16).rightJustified(8, QLatin1Char('0'));
    m_prefix += QLatin1Char(':');
    if (lean) {
        QWebEngineScript script;
        script.setName(QStringLiteral("tolvaren-lean-channel"));
        m_source = QStringLiteral("userscript:") + script.name(); // how the engine names its messages' source
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(leanPageScript(m_prefix));
        scripts().insert(script);
    }
}

void TDevToolsFrontEnd::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                                 const QString &sourceID)
{
    // The bridge runs as a script the program put in the front end's own document (run by
    // runJavaScript, or as the lean page's user script); anything logged by a frame inside the
    // front end, or by the front end's bundled scripts, is not the bridge.
    if (!message.startsWith(m_prefix) || sourceID != m_source || url().scheme() != QLatin1String("devtools"))
        return;
    emit bridgeMessage(message.mid(m_prefix.size()).toUtf8());
}
