#pragma once
// Inside the engine layer only: the page that holds the engine's DevTools front end for the main
// browser. It is both what the developer tools panel shows and the carrier of the protocol channel:
// the bridge script in its main world hands protocol traffic out through console messages that
// carry a private prefix. UI thread.

#include <QByteArray>
#include <QWebEnginePage>

class TDevToolsFrontEnd : public QWebEnginePage
{
    Q_OBJECT
public:
    TDevToolsFrontEnd(QWebEngineProfile *profile, QObject *parent);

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
};
