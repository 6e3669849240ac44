#include "engine/network/TSiteLogin.h"

#include <QAuthenticator>
#include <QPointer>
#include <QWebEnginePage>

void TSiteLogin::ask(QWebEnginePage *page, int browserId, const QUrl &requestUrl, QAuthenticator *authenticator)
{
    if (!page) {
        *authenticator = QAuthenticator();
        return;
    }
    const QString realm = authenticator->realm();
    const QString key = requestUrl.toString() + QLatin1Char('\n') + realm;
    TSiteLoginQuestion question{requestUrl, realm, m_answered.contains(key)};
    TSiteLoginAnswer answer;
    QPointer<QWebEnginePage> asking = page;
    // The browsers may go (and this with them) while the question shows.
    QPointer<TSiteLogin> self = this;
    const QMetaObject::Connection gone =
        connect(page, &QObject::destroyed, this, [this, browserId] { emit withdrawn(browserId); });
    // A copy: the handler's owner may be deleted with this while it asks.
    const SiteLoginHandler handler = m_handler;
    const bool asked = handler(browserId, question, answer);
    if (!self) {
        *authenticator = QAuthenticator();
        return;
    }
    disconnect(gone);
    if (!asked || !asking || !answer.given) {
        m_answered.remove(key);
        *authenticator = QAuthenticator();
        return;
    }
    m_answered.insert(key);
    authenticator->setUser(answer.user);
    authenticator->setPassword(answer.password);
}
