#include "ProxyServers.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QVariant>
#include <QtEndian>

LocalProxy::LocalProxy(quint16 targetPort, QObject *parent) : QObject(parent), m_targetPort(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalProxy::accept);
}

bool LocalProxy::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

void LocalProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *buffer = new QByteArray;
        auto *target = new QTcpSocket(client);
        connect(client, &QObject::destroyed, [buffer] { delete buffer; });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(target, &QTcpSocket::readyRead, client, [client, target] { client->write(target->readAll()); });
        connect(target, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::readyRead, this, [this, client, target, buffer] {
            if (target->state() != QAbstractSocket::UnconnectedState) {
                target->write(client->readAll());
                return;
            }
            buffer->append(client->readAll());
            bool refused = false;
            const QByteArray host = handshake(client, *buffer, refused);
            if (refused) {
                client->disconnectFromHost();
                return;
            }
            if (host.isEmpty())
                return; // more to read
            m_hosts << host;
            const QByteArray first = forwarded(*buffer);
            buffer->clear();
            connect(target, &QTcpSocket::connected, target, [target, first] { target->write(first); });
            target->connectToHost(QHostAddress::LocalHost, m_targetPort);
        });
    }
}

HttpProxy::HttpProxy(quint16 targetPort, const QByteArray &user, const QByteArray &password, QObject *parent)
    : LocalProxy(targetPort, parent), m_credentials((user + ':' + password).toBase64())
{
}

QByteArray HttpProxy::handshake(QTcpSocket *client, QByteArray &buffer, bool &refused)
{
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return {};
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    bool authorized = false;
    for (const QByteArray &line : lines.mid(1)) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "proxy-authorization")
            authorized = line.mid(colon + 1).trimmed() == "Basic " + m_credentials;
    }
    if (!authorized) {
        ++m_refusals;
        client->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"proxy\"\r\n"
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
        refused = true;
        return {};
    }
    // "GET http://host/path HTTP/1.1"
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    const QByteArray url = request.value(1);
    const int hostStart = url.indexOf("://") + 3;
    const int hostEnd = url.indexOf('/', hostStart);
    QByteArray host = url.mid(hostStart, hostEnd < 0 ? -1 : hostEnd - hostStart);
    m_paths << (hostEnd < 0 ? QByteArray("/") : url.mid(hostEnd));
    return host.left(host.indexOf(':') < 0 ? host.size() : host.indexOf(':'));
}

QByteArray HttpProxy::forwarded(const QByteArray &buffer)
{
    // The origin server gets an ordinary request: a path, no proxy headers, one request only.
    const int end = buffer.indexOf("\r\n\r\n");
    QList<QByteArray> lines = buffer.left(end).split('\n');
    QList<QByteArray> request = lines.first().trimmed().split(' ');
    const QByteArray url = request.value(1);
    const int path = url.indexOf('/', url.indexOf("://") + 3);
    request[1] = path < 0 ? QByteArray("/") : url.mid(path);
    QByteArray out = request.join(' ') + "\r\n";
    for (const QByteArray &raw : lines.mid(1)) {
        const QByteArray line = raw.trimmed();
        const QByteArray name = line.left(line.indexOf(':')).toLower();
        if (name != "proxy-authorization" && name != "proxy-connection" && name != "connection")
            out += line + "\r\n";
    }
    return out + "Connection: close\r\n\r\n" + buffer.mid(end + 4);
}

QByteArray Socks5Proxy::handshake(QTcpSocket *client, QByteArray &buffer, bool &refused)
{
    // Greeting: version 5, a method count, the methods; answered "no authentication" once.
    if (buffer.size() < 2)
        return {};
    if (buffer[0] != 5) {
        refused = true;
        return {};
    }
    const int greeting = 2 + quint8(buffer[1]);
    if (buffer.size() < greeting)
        return {};
    if (!client->property("greeted").toBool()) {
        client->setProperty("greeted", true);
        client->write(QByteArray("\x05\x00", 2));
    }
    // CONNECT to a domain name (type 3) or an IPv4 address (type 1), then the port.
    const QByteArray connect = buffer.mid(greeting);
    if (connect.size() < 5)
        return {};
    QByteArray host;
    int length = 0;
    if (connect[3] == 3) {
        const int nameLength = quint8(connect[4]);
        length = 5 + nameLength + 2;
        host = connect.mid(5, nameLength);
    } else if (connect[3] == 1) {
        length = 4 + 4 + 2;
        if (connect.size() >= length)
            host = QHostAddress(qFromBigEndian<quint32>(connect.constData() + 4)).toString().toLatin1();
    } else {
        refused = true;
        return {};
    }
    if (connect[1] != 1) { // only CONNECT
        refused = true;
        return {};
    }
    if (connect.size() < length)
        return {};
    client->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
    buffer = buffer.mid(greeting + length);
    return host;
}
