#pragma once
// Proxies on 127.0.0.1 for the tests: an HTTP proxy that asks for a password and a SOCKS5 proxy.
// Each sends every connection, whatever host it names, to one local server, and records the hosts
// it was asked for. They run on the test's thread (the test's waits turn the event loop).

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class LocalProxy : public QObject
{
    Q_OBJECT
public:
    explicit LocalProxy(quint16 targetPort, QObject *parent = nullptr);
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    // Hosts asked for, in order (the HTTP proxy: only requests that passed its password check).
    QList<QByteArray> hosts() const { return m_hosts; }
    void clear() { m_hosts.clear(); }

protected:
    // Reads the proxy's own part of a new connection from buffer; returns the host once the
    // connection may be joined to the target, sets refused when it was answered and closed.
    virtual QByteArray handshake(QTcpSocket *client, QByteArray &buffer, bool &refused) = 0;
    // What to send the target first (the HTTP proxy rewrites the request line).
    virtual QByteArray forwarded(const QByteArray &buffer) { return buffer; }

private:
    void accept();

    QTcpServer m_server;
    quint16 m_targetPort;
    QList<QByteArray> m_hosts;
};

class HttpProxy : public LocalProxy
{
public:
    HttpProxy(quint16 targetPort, const QByteArray &user, const QByteArray &password, QObject *parent = nullptr);
    int refusals() const { return m_refusals; } // 407 answers
    // The paths asked for past the password check, in order.
    QList<QByteArray> paths() const { return m_paths; }
    void clearPaths() { m_paths.clear(); }

protected:
    QByteArray handshake(QTcpSocket *client, QByteArray &buffer, bool &refused) override;
    QByteArray forwarded(const QByteArray &buffer) override;

private:
    QByteArray m_credentials;
    int m_refusals = 0;
    QList<QByteArray> m_paths;
};

class Socks5Proxy : public LocalProxy
{
public:
    using LocalProxy::LocalProxy;

protected:
    QByteArray handshake(QTcpSocket *client, QByteArray &buffer, bool &refused) override;
};
