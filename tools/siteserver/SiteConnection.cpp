#include "SiteConnection.h"

#include "SiteLogin.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

using namespace SiteServerDetail;

namespace {

// How much may wait in the socket's buffer before we wait for bytesWritten:
// enough to keep loopback busy, small enough that memory stays flat.
constexpr qint64 kHighWater = 1024 * 1024;
constexpr qsizetype kMaxHeadSize = 64 * 1024;
constexpr qint64 kMaxBodySize = 64 * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    static const QHash<int, QByteArray> phrases = {
        {100, "Continue"}, {200, "OK"}, {201, "Created"}, {204, "No Content"}, {206, "Partial Content"},
        {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"}, {304, "Not Modified"},
        {307, "Temporary Redirect"}, {308, "Permanent Redirect"}, {400, "Bad Request"},
        {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"},
        {413, "Content Too Large"}, {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {503, "Service Unavailable"},
    };
    return phrases.value(status, "Status");
}

bool bodyAllowed(int status) { return status >= 200 && status != 204 && status != 304; }

QByteArray contentTypeFor(const QString &fileName)
{
    static const QHash<QString, QByteArray> types = {
        {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"}, {"js", "text/javascript; charset=utf-8"},
        {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
        {"gif", "image/gif"}, {"bmp", "image/bmp"}, {"svg", "image/svg+xml"},
        {"txt", "text/plain; charset=utf-8"}, {"pdf", "application/pdf"},
        {"ico", "image/x-icon"}, {"json", "application/json"},
    };
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

QByteArray errorPage(int status)
{
    const QByteArray text = QByteArray::number(status) + ' ' + reasonPhrase(status);
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + text
        + "</title></head><body><h1>" + text + "</h1></body></html>\n";
}

} // namespace

SiteConnection::SiteConnection(QTcpSocket *socket, SiteServerState *state, SiteServer *owner, QObject *parent)
    : QObject(parent), m_socket(socket), m_state(state), m_owner(owner)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        m_buffer += m_socket->readAll();
        processBuffer();
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_phase = Phase::Closed;
        m_streaming = false;
        deleteLater();
    });
}

SiteConnection::~SiteConnection()
{
    // The socket dies with us; its last signals must not reach a half-destroyed object.
    QObject::disconnect(m_socket, nullptr, this, nullptr);
}

bool SiteConnection::connected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

void SiteConnection::processBuffer()
{
    if (m_processing)
        return;
    m_processing = true;
    while (m_phase == Phase::Head || m_phase == Phase::Body) {
        if (m_phase == Phase::Head && !parseHead())
            break;
        if (m_phase == Phase::Body) {
            if (m_buffer.size() < m_bodyLength)
                break;
            m_request.body = m_buffer.left(m_bodyLength);
            m_buffer.remove(0, m_bodyLength);
            handleRequest();
        }
    }
    m_processing = false;
}

bool SiteConnection::parseHead()
{
    while (m_buffer.startsWith("\r\n")) // stray line breaks between requests are allowed
        m_buffer.remove(0, 2);
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxHeadSize)
            fail(431);
        return false;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    m_buffer.remove(0, end + 4);

    m_request = RecordedRequest();
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.") || parts[1].isEmpty())
        return fail(400);
    m_request.method = parts[0];
    m_request.target = parts[1];
    // The absolute form a proxy sends its upstream ("GET http://host/path"), which a server must take.
    if (m_request.target.startsWith("http://") || m_request.target.startsWith("https://")) {
        const qsizetype authority = m_request.target.indexOf("://") + 3;
        const qsizetype path = m_request.target.indexOf('/', authority);
        m_request.target = path < 0 ? QByteArray("/") : m_request.target.mid(path);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return fail(400);
        m_request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }

    QByteArray path = m_request.target;
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    m_request.path = path;
    QByteArray host = m_request.header("host");
    const qsizetype portColon = host.startsWith('[') ? host.indexOf("]:") + 1 : host.lastIndexOf(':');
    if (portColon > 0)
        host.truncate(portColon);
    m_request.host = host.toLower();

    const QByteArray connection = m_request.header("connection").toLower();
    m_keepAlive = parts[2] == "HTTP/1.0" ? connection.contains("keep-alive") : !connection.contains("close");
    m_headOnly = m_request.method == "HEAD";

    if (!m_request.header("transfer-encoding").isEmpty()) // chunked uploads: no page of ours sends one
        return fail(501);
    m_bodyLength = 0;
    const QByteArray length = m_request.header("content-length");
    if (!length.isEmpty()) {
        bool ok = false;
        m_bodyLength = length.toLongLong(&ok);
        if (!ok || m_bodyLength < 0)
            return fail(400);
        if (m_bodyLength > kMaxBodySize)
            return fail(413);
    }
    if (m_bodyLength > 0 && m_request.header("expect").toLower() == "100-continue")
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_phase = Phase::Body;
    return true;
}

void SiteConnection::handleRequest()
{
    m_phase = Phase::Responding;
    m_request.received = std::chrono::steady_clock::now();
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->requests.append(m_request);
    }
    QMetaObject::invokeMethod(m_owner, [owner = m_owner, request = m_request] {
        emit owner->requestReceived(request);
    }, Qt::QueuedConnection);

    Route route;
    if (!m_state->findRoute(m_request.path, m_request.host, &route)) {
        sendFile();
    } else if (route.delayMs > 0) {
        QTimer::singleShot(route.delayMs, this, [this, route] { sendRoute(route); });
    } else {
        sendRoute(route);
    }
}

void SiteConnection::sendFile()
{
    const QString fileName = m_state->resolveFile(m_request.host, m_request.path);
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        sendError(404);
        return;
    }
    if (m_request.method != "GET" && !m_headOnly) {
        sendError(405, {{"Allow", "GET, HEAD"}});
        return;
    }
    // Without validators "no-cache" means every visit really reaches us,
    // so tests can count page loads.
    sendWhole(200, {{"Content-Type", contentTypeFor(fileName)}, {"Cache-Control", "no-cache"}},
              file.readAll(), false);
}

void SiteConnection::sendError(int status, HeaderList headers)
{
    headers.prepend({"Content-Type", "text/html; charset=utf-8"});
    sendWhole(status, headers, errorPage(status), false);
}

void SiteConnection::sendRoute(const Route &route)
{
    if (!connected())
        return;
    if (route.dropConnection) {
        m_phase = Phase::Closed;
        m_socket->abort();
        return;
    }
    if (!route.login.scheme.isEmpty()
        && !SiteLogin::accepts(route.login, m_request.method, m_request.header("Authorization"))) {
        sendError(401, {{"WWW-Authenticate", SiteLogin::challenge(route.login)}});
        return;
    }
    HeaderList headers = route.headers;
    if (!findHeader(headers, "content-type"))
        headers.append({QByteArray("Content-Type"),
                        QByteArray(route.generatedSize >= 0 ? "application/octet-stream"
                                                            : "text/html; charset=utf-8")});
    if (route.generatedSize < 0) {
        sendWhole(route.status, headers, route.body, route.chunked);
        return;
    }
    writeHead(route.status, headers, route.chunked ? -1 : route.generatedSize);
    if (m_headOnly || !bodyAllowed(route.status)) {
        finishResponse();
        return;
    }
    m_streamLeft = route.generatedSize;
    m_streamChunked = route.chunked;
    m_pieceDelayMs = route.chunkDelayMs;
    m_dropAfter = route.dropAfterBytes;
    m_breakOff = route.breakOff;
    m_streaming = true;
    pump();
}

void SiteConnection::sendWhole(int status, const HeaderList &headers, const QByteArray &body, bool chunked)
{
    writeHead(status, headers, chunked ? -1 : body.size());
    if (!m_headOnly && bodyAllowed(status)) {
        if (!chunked)
            m_socket->write(body);
        else if (body.isEmpty())
            m_socket->write("0\r\n\r\n");
        else
            m_socket->write(QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n");
    }
    finishResponse();
}

void SiteConnection::writeHead(int status, const HeaderList &headers, qint64 length)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &h : headers) {
        const QByteArray name = h.first.toLower();
        if (name != "content-length" && name != "transfer-encoding" && name != "connection")
            head += h.first + ": " + h.second + "\r\n";
    }
    if (bodyAllowed(status))
        head += length < 0 ? QByteArray("Transfer-Encoding: chunked\r\n")
                           : "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    m_socket->write(head);
}

void SiteConnection::pump()
{
    if (!m_streaming || m_paused || !connected())
        return;
    while (m_streamLeft > 0 && m_socket->bytesToWrite() < kHighWater) {
        if (m_dropAfter == 0) {
            breakOff();
            return;
        }
        qint64 n = qMin(m_streamLeft, kPieceSize);
        if (m_dropAfter > 0) {
            n = qMin(n, m_dropAfter);
            m_dropAfter -= n;
        }
        if (m_streamChunked)
            m_socket->write(QByteArray::number(n, 16) + "\r\n" + fillerPiece().left(n) + "\r\n");
        else
            m_socket->write(fillerPiece().constData(), n);
        m_streamLeft -= n;
        if (m_pieceDelayMs > 0 && m_streamLeft > 0) {
            m_paused = true;
            QTimer::singleShot(m_pieceDelayMs, this, [this] {
                m_paused = false;
                pump();
            });
            return;
        }
    }
    if (m_streamLeft == 0) {
        m_streaming = false;
        if (m_streamChunked)
            m_socket->write("0\r\n\r\n");
        finishResponse();
    }
}

void SiteConnection::breakOff()
{
    m_streaming = false;
    switch (m_breakOff) {
    case Route::BreakOff::Close:
        // What was written still goes out; then the client sees the connection end early.
        m_phase = Phase::Closed;
        m_socket->disconnectFromHost();
        break;
    case Route::BreakOff::Reset:
        // What was written goes out first, then a zero linger turns the close into a reset.
        m_phase = Phase::Closed;
        m_socket->flush();
        m_socket->waitForBytesWritten(1000);
        {
            const int fd = int(m_socket->socketDescriptor());
            const linger noLinger{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
        }
        m_socket->abort();
        break;
    case Route::BreakOff::Stall:
        // The response stays open and unfinished; the connection goes with the server.
        break;
    }
}

void SiteConnection::finishResponse()
{
    if (!m_keepAlive) {
        m_phase = Phase::Closed;
        m_socket->disconnectFromHost(); // flushes what is queued first
        return;
    }
    m_phase = Phase::Head;
    if (!m_buffer.isEmpty() && !m_processing) // a pipelined request waited for this one
        QMetaObject::invokeMethod(this, [this] { processBuffer(); }, Qt::QueuedConnection);
}

bool SiteConnection::fail(int status)
{
    m_keepAlive = false;
    m_headOnly = false;
    m_buffer.clear();
    sendError(status);
    return false;
}
