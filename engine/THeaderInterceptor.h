#pragma once
// Adds the custom request header to every request of the profile (documents, sub-resources,
// frames, pop-ups) while both its name and value are set and valid. The engine may call it off the
// UI thread, so it reads a snapshot under a lock.

#include <QByteArray>
#include <QMutex>
#include <QWebEngineUrlRequestInterceptor>

class THeaderInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // An invalid or incomplete header is never sent.
    void setHeader(const QString &name, const QString &value);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QMutex m_lock;
    QByteArray m_name;
    QByteArray m_value;
};
