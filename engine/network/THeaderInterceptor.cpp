#include "engine/network/THeaderInterceptor.h"

#include "engine/network/CustomHeader.h"

void THeaderInterceptor::setHeader(const QString &name, const QString &value)
{
    const bool valid = !name.isEmpty() && !value.isEmpty() && CustomHeader::problem(name, value).isEmpty();
    QMutexLocker locker(&m_lock);
    m_name = valid ? name.toLatin1() : QByteArray();
    m_value = valid ? value.toUtf8() : QByteArray();
}

void THeaderInterceptor::setBlocked(bool blocked)
{
    QMutexLocker locker(&m_lock);
    m_blocked = blocked;
}

void THeaderInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // The engine serves the program's own resources under qrc: to any page that asks; the
    // program's own pages use none.
    if (info.requestUrl().scheme() == QLatin1String("qrc")) {
        info.block(true);
        return;
    }
    {
        QMutexLocker locker(&m_lock);
        if (m_blocked) {
            info.block(true);
            return;
        }
        if (!m_name.isEmpty())
            info.setHttpHeader(m_name, m_value);
    }
    // The program's own developer-tools pages are no page of the user's.
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && info.requestUrl().scheme() != QLatin1String("devtools"))
        emit documentRequested(info.requestUrl());
}
