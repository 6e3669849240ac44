#pragma once
// Adds the custom request header to every request of the profile (documents, sub-resources,
// frames, pop-ups) while both its name and value are set and valid, and holds every request back
// while the proxy refuses the credentials in force; says when a page's document is asked for. It
// refuses every request for the program's own resources (qrc:). The engine may call it off the UI
// thread, so it reads a snapshot under a lock.

#include <QByteArray>
#include <QMutex>
#include <QWebEngineUrlRequestInterceptor>

class THeaderInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // An invalid or incomplete header is never sent.
    void setHeader(const QString &name, const QString &value);
    // While blocked, no request leaves: the proxy every request goes through refused the
    // credentials the engine would send it again.
    void setBlocked(bool blocked);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    // A page's document request goes on to the network (not one held back, nor the developer
    // tools' own).
    void documentRequested(const QUrl &url);

private:
    QMutex m_lock;
    QByteArray m_name;
    QByteArray m_value;
    bool m_blocked = false;
};
