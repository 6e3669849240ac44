#pragma once
// Inside the engine layer only: the main browser's DevTools page, the carrier of the protocol
// channel. Lean, it is the front end's address with the program's DevToolsAPI put in place when its
// document is created (TDevToolsLeanPage.js), so the front end's app never boots; otherwise it is
// the real front end the developer tools panel shows, with the bridge script installed after it
// loads (TDevToolsBridge.js). Either hands protocol traffic out through console messages that
// carry a private prefix. UI thread.

#include <QByteArray>
#include <QWebEnginePage>

class TDevToolsFrontEnd : public QWebEnginePage
{
    Q_OBJECT
public:
    TDevToolsFrontEnd(QWebEngineProfile *profile, bool lean, QObject *parent);

    bool isLean() const { return m_lean; }

    // The prefix the bridge puts before every message it hands out; random per front end, so
    // nothing that does not hold it can pass for the bridge.
    const QString &bridgePrefix() const { return m_prefix; }

signals:
    void bridgeMessage(const QByteArray &json);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    QString m_prefix;
    QString m_source; // the bridge's source as console messages give it
    bool m_lean;
};
