#pragma once
// The browser component's proxy and custom header: the settings as recorded and as the engine uses
// them, the throwaway loads that make a changed proxy take hold, the answers to a proxy's password
// question, the header every request carries, and what of them a program started anew takes over.
// A site's own password question goes on to whoever setSiteQuestions names. UI thread.

#include "engine/network/ProxySwitches.h"
#include "engine/base/TRestartState.h"
#include "engine/network/TProxySettings.h"

#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QAuthenticator;
class QWebEnginePage;
class QWebEngineProfile;
class THeaderInterceptor;

class TProxyHandler : public QObject
{
    Q_OBJECT
public:
    explicit TProxyHandler(QObject *parent = nullptr) : QObject(parent) {}

    // The settings recorded; applied by apply().
    const TProxySettings &recorded() const { return m_proxy; }
    void record(const TProxySettings &settings) { m_proxy = settings; }

    // Once the engine runs: takes over the proxy the engine started with and the header a restart
    // carried over, and puts the header on every request of profile. Once; later calls do nothing.
    void setUp(QWebEngineProfile *profile, const ProxySwitches::TStartProxy &startProxy,
               const TCustomHeader &carriedHeader);
    // The page answers its proxy's password question with the credentials in force (once per proxy
    // and credentials), and hands its site's to the site questions.
    void connectPage(QWebEnginePage *page);
    // Who answers a site's password question, inside the engine's call; without one it is cancelled.
    using SiteQuestion = std::function<void(QWebEnginePage *page, const QUrl &requestUrl, QAuthenticator *answer)>;
    void setSiteQuestions(SiteQuestion ask) { m_askSite = std::move(ask); }

    TCustomHeader header() const { return m_header; }
    void setHeader(const TCustomHeader &header);

    using Update = TProxyUpdate;
    // Puts the recorded proxy in force where the running engine can take it.
    Update apply();
    // The engine's switches for the recorded proxy, for an engine started anew.
    QStringList switches() const { return ProxySwitches::forSettings(m_proxy); }
    // What a program started anew takes over: the switches, and what no switch carries (a choice of
    // the system's proxy, the header).
    TRestartState restartState() const;
    void revertToInForce() { m_proxy = m_inForce; }

    // True, and url kept for later, while a changed proxy is not yet in the engine's hands.
    bool holdLoad(const QString &url);

signals:
    // The load holdLoad() kept, once the proxy has taken hold.
    void loadReleased(const QString &url);
    // The proxy refused the credentials in force; they are not sent to it again.
    void credentialsRefused(const QString &proxyHost);
    // A page's document request goes on to the network.
    void documentRequested(const QUrl &url);

private:
    void answer(const QUrl &requestUrl, QAuthenticator *authenticator, const QString &proxyHost);
    void answerSite(QWebEnginePage *page, const QUrl &requestUrl, QAuthenticator *authenticator);
    void refused(const QString &proxyHost);
    void forgetCredentials();
    void nudge();
    void nudgeOnce();
    void settled();

    TProxySettings m_proxy;           // as recorded
    TProxySettings m_inForce;         // as the engine uses it
    bool m_fromSwitches = false;      // the engine started with proxy switches, which outrank the rest
    QHash<QByteArray, QSet<QUrl>> m_credentialsSent; // proxy and credentials, hashed -> the requests they went with
    QUrl m_lastAnswered;              // the request they were last sent for
    QString m_lastProxyHost;
    bool m_refused = false;           // requests are held back until the user confirms again
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_nudgePage = nullptr;
    bool m_settling = false;
    int m_nudgesLeft = 0;
    QString m_heldLoad;
    THeaderInterceptor *m_interceptor = nullptr;
    TCustomHeader m_header;
    SiteQuestion m_askSite;
};
