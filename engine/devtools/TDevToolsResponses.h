#pragma once
// Inside the engine layer only: the responses to the requests of the main frames of the inspected
// page and of pop-ups (pages with no front end of their own), read from the Network events of
// sessions on one front end document's transport. A pop-up is reached by its address: two showing
// the same one cannot be told apart, and neither is attached. Lives as long as the page's session
// (TDevToolsPageSession) it reports the inspected page from. UI thread.

#include "engine/base/TResourceResponse.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

class QWebEnginePage;
class TDevToolsPageSession;
class TDevToolsTransport;

class TDevToolsResponses : public QObject
{
    Q_OBJECT
public:
    TDevToolsResponses(TDevToolsPageSession *session, QWebEnginePage *inspected, QObject *parent);
    ~TDevToolsResponses() override;

    // Attaches to the pop-up showing url; nothing for one watched or being attached already.
    void attachPopup(QWebEnginePage *popup, const QUrl &url);
    // True while page's responses come through here (the inspected page's once its session is up).
    bool watches(const QWebEnginePage *page) const;

signals:
    void responseReceived(QWebEnginePage *page, const TResourceResponse &response);

private:
    // A page whose main frame's responses are reported.
    struct Watched {
        QPointer<QWebEnginePage> page;
        QString frame; // its main frame's id, also its target id
    };

    void popupAttached(QWebEnginePage *popup, const QString &target, const QString &session);
    void event(const QString &method, const QString &sessionId, const QJsonObject &params);
    void networkEvent(const QString &method, const QString &sessionId, const QJsonObject &params);

    TDevToolsTransport *m_transport;
    TDevToolsPageSession *m_session;
    QPointer<QWebEnginePage> m_inspected;
    QHash<QString, Watched> m_watched;                 // session -> the page it reports
    QSet<const QWebEnginePage *> m_attaching;          // pop-ups being attached
    QHash<QString, int> m_postDataElements;            // session + request id -> post data elements
    QSet<QString> m_responded;                         // session + request id reported (documents come twice)
};
