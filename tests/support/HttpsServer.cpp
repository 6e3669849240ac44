#include "HttpsServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

HttpsServer::HttpsServer(const QString &certificateFile, const QString &keyFile, const QByteArray &page,
                         QObject *parent)
    : QObject(parent), m_server(new QSslServer(this)), m_page(page)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(QSslCertificate::fromPath(certificateFile));
    QFile key(keyFile);
    if (key.open(QIODevice::ReadOnly))
        config.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(config);
    m_server->setHandshakeTimeout(10000);
    connect(m_server, &QSslServer::errorOccurred, this,
            [this](QSslSocket *, QAbstractSocket::SocketError) { ++m_failedHandshakes; });
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(static_cast<QSslSocket *>(socket));
    });
}

bool HttpsServer::start()
{
    const QSslConfiguration config = m_server->sslConfiguration();
    if (config.localCertificate().isNull() || config.privateKey().isNull()) {
        m_error = QStringLiteral("no certificate or key");
        return false;
    }
    if (!m_server->listen(QHostAddress::LocalHost)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 HttpsServer::port() const
{
    return m_server->serverPort();
}

void HttpsServer::serve(QSslSocket *socket)
{
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    auto *head = new QByteArray;
    connect(socket, &QObject::destroyed, this, [head] { delete head; });
    auto answer = [this, socket, head] {
        *head += socket->readAll();
        if (!head->contains("\r\n\r\n"))
            return;
        head->clear();
        ++m_requests;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(m_page.size()) + "\r\nConnection: close\r\n\r\n" + m_page);
        socket->disconnectFromHost();
    };
    connect(socket, &QSslSocket::readyRead, this, answer);
    answer(); // the request may have come with the handshake
}
