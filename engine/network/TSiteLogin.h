#pragma once
// A site's question for a user name and password (Basic, Digest: whatever the engine asks the
// program for), put to the window's handler while the engine waits: the engine takes the answer
// only inside its call, so the handler answers there (a modal box with its own event loop). The
// answers themselves are the engine's to keep for the session; this keeps only which requests it
// answered, so that the same request asked again reads as a refusal. UI thread.

#include "engine/network/TSiteLoginQuestion.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QWebEnginePage;

class TSiteLogin : public QObject
{
    Q_OBJECT
public:
    explicit TSiteLogin(QObject *parent = nullptr) : QObject(parent) {}

    using SiteLoginHandler = TSiteLoginHandler;
    SiteLoginHandler &handler() { return m_handler; }
    // Asks the handler for browserId's page, and answers authenticator with what it gave; cancelled
    // (the site's own page shows) when it gave nothing, no handler is set, or the page went away
    // meanwhile (withdrawn tells the handler so).
    void ask(QWebEnginePage *page, int browserId, const QUrl &requestUrl, QAuthenticator *authenticator);

signals:
    // The page whose question shows went away: nobody waits for the answer.
    void withdrawn(int browserId);

private:
    SiteLoginHandler m_handler;
    QSet<QString> m_answered; // request and realm the last answer went with, until it is cancelled
};
