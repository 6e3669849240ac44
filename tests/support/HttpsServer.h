#pragma once
// An HTTPS server on 127.0.0.1 that presents one certificate and answers every request with one
// page. It counts what it sees, so a test can tell a refused certificate (handshakes the client
// broke off, no request) from a page that was fetched. UI thread.

#include <QByteArray>
#include <QObject>
#include <QString>

class QSslServer;

class HttpsServer : public QObject
{
    Q_OBJECT
public:
    HttpsServer(const QString &certificateFile, const QString &keyFile, const QByteArray &page,
                QObject *parent = nullptr);

    bool start(); // any free port; false with errorString() on failure
    quint16 port() const;
    QString errorString() const { return m_error; }

    int requestCount() const { return m_requests; }
    // Handshakes that ended in an error, the client's refusal of the certificate among them.
    int failedHandshakes() const { return m_failedHandshakes; }

private:
    void serve(class QSslSocket *socket);

    QSslServer *m_server;
    QByteArray m_page;
    QString m_error;
    int m_requests = 0;
    int m_failedHandshakes = 0;
};
