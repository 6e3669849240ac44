#include "SiteServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

constexpr qint64 kPieceSize = 64 * 1024;
// How much may wait in the socket's buffer before we wait for bytesWritten:
// enough to keep loopback busy, small enough that memory stays flat.
constexpr qint64 kHighWater = 1024 * 1024;
constexpr qsizetype kMaxHeadSize = 64 * 1024;
constexpr qint64 kMaxBodySize = 64 * 1024 * 1024;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// 64-byte lines, so every 64 KiB piece starts at the same point of the pattern
// and byte n of any generated body is the same.
const QByteArray &fillerPiece()
{
    static const QByteArray piece = [] {
        const QByteArray line = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+\n";
        static_assert(kPieceSize % 64 == 0);
        Q_ASSERT(line.size() == 64);
        return line.repeated(kPieceSize / 64);
    }();
    return piece;
}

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

const QByteArray *findHeader(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return &h.second;
    }
    return nullptr;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    const QByteArray *value = findHeader(headers, name);
    return value ? *value : QByteArray();
}

// Everything both threads touch. Only routes and requests change after
// construction, and those only under the mutex.
struct SiteServerState {
    QString siteRoot;
    QHash<QByteArray, QString> hostDirs;
    mutable QMutex mutex;
    QList<QPair<QByteArray, Route>> routes;
    QList<RecordedRequest> requests;

    bool findRoute(const QByteArray &path, const QByteArray &host, Route *out) const
    {
        QMutexLocker lock(&mutex);
        const Route *anyHost = nullptr;
        for (const auto &entry : routes) {
            if (entry.first != path)
                continue;
            if (entry.second.host == host) {
                *out = entry.second;
                return true;
            }
            if (entry.second.host.isEmpty())
                anyHost = &entry.second;
        }
        if (anyHost)
            *out = *anyHost;
        return anyHost != nullptr;
    }

    // The file to serve, or empty when the host is unknown, the file is
    // missing or the path tries to leave the site's folder. What a site does
    // not have itself (its style sheet, script, icon) comes from "shared".
    QString resolveFile(const QByteArray &host, const QByteArray &rawPath) const
    {
        const auto dir = hostDirs.constFind(host);
        if (dir == hostDirs.cend() || !rawPath.startsWith('/'))
            return {};
        const QByteArray decoded = QByteArray::fromPercentEncoding(rawPath);
        if (decoded.contains('\\') || decoded.contains('\0'))
            return {};
        for (const QByteArray &segment : decoded.split('/')) {
            if (segment == "..")
                return {};
        }
        const QString own = fileIn(*dir, QString::fromUtf8(decoded));
        return own.isEmpty() ? fileIn(QStringLiteral("shared"), QString::fromUtf8(decoded)) : own;
    }

    QString fileIn(const QString &folder, const QString &path) const
    {
        const QString base = QFileInfo(QDir(siteRoot).filePath(folder)).canonicalFilePath();
        if (base.isEmpty())
            return {};
        QFileInfo info(base + path);
        if (info.isDir())
            info.setFile(info.filePath() + QStringLiteral("/index.html"));
        // Canonical paths also catch a symlink that points outside the site.
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || !info.isFile() || !real.startsWith(base + QLatin1Char('/')))
            return {};
        return real;
    }
};

// One client connection: parses requests one after another (keep-alive,
// pipelining) and answers each from a route or from the site's files.
class SiteConnection : public QObject {
public:
    SiteConnection(QTcpSocket *socket, SiteServerState *state, SiteServer *owner, QObject *parent)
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

    ~SiteConnection() override
    {
        // The socket dies with us; its last signals must not reach a half-destroyed object.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
    }

private:
    enum class Phase { Head, Body, Responding, Closed };

    bool connected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

    void processBuffer()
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

    bool parseHead()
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

    void handleRequest()
    {
        m_phase = Phase::Responding;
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

    void sendFile()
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

    void sendError(int status, HeaderList headers = {})
    {
        headers.prepend({"Content-Type", "text/html; charset=utf-8"});
        sendWhole(status, headers, errorPage(status), false);
    }

    void sendRoute(const Route &route)
    {
        if (!connected())
            return;
        if (route.dropConnection) {
            m_phase = Phase::Closed;
            m_socket->abort();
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
        m_streaming = true;
        pump();
    }

    void sendWhole(int status, const HeaderList &headers, const QByteArray &body, bool chunked)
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

    // length < 0 means chunked.
    void writeHead(int status, const HeaderList &headers, qint64 length)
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

    // Feeds generated content only as fast as the client takes it.
    void pump()
    {
        if (!m_streaming || m_paused || !connected())
            return;
        while (m_streamLeft > 0 && m_socket->bytesToWrite() < kHighWater) {
            const qint64 n = qMin(m_streamLeft, kPieceSize);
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

    void finishResponse()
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

    // For requests we cannot make sense of: answer and hang up.
    bool fail(int status)
    {
        m_keepAlive = false;
        m_headOnly = false;
        m_buffer.clear();
        sendError(status);
        return false;
    }

    QTcpSocket *m_socket;
    SiteServerState *m_state;
    SiteServer *m_owner;
    QByteArray m_buffer;
    Phase m_phase = Phase::Head;
    bool m_processing = false;
    RecordedRequest m_request;
    qint64 m_bodyLength = 0;
    bool m_keepAlive = true;
    bool m_headOnly = false;
    bool m_streaming = false;
    bool m_streamChunked = false;
    bool m_paused = false;
    qint64 m_streamLeft = 0;
    int m_pieceDelayMs = 0;
};

// Lives on the server thread and owns everything network-related there.
class SiteServerWorker : public QObject {
public:
    SiteServerWorker(SiteServerState *state, SiteServer *owner) : m_state(state), m_owner(owner) {}

    bool listen(quint16 port, quint16 *bound, QString *error)
    {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                new SiteConnection(socket, m_state, m_owner, this);
        });
        if (!m_server->listen(QHostAddress::LocalHost, port)) {
            *error = m_server->errorString();
            delete m_server;
            m_server = nullptr;
            return false;
        }
        *bound = m_server->serverPort();
        return true;
    }

    void shutdown()
    {
        delete m_server;
        m_server = nullptr;
        qDeleteAll(findChildren<SiteConnection *>(Qt::FindDirectChildrenOnly));
    }

private:
    SiteServerState *m_state;
    SiteServer *m_owner;
    QTcpServer *m_server = nullptr;
};

SiteServer::SiteServer(const QString &siteRoot, const QHash<QByteArray, QString> &hostDirs, QObject *parent)
    : QObject(parent), m_state(new SiteServerState), m_thread(new QThread)
{
    qRegisterMetaType<RecordedRequest>();
    m_state->siteRoot = siteRoot;
    for (auto it = hostDirs.cbegin(); it != hostDirs.cend(); ++it)
        m_state->hostDirs.insert(it.key().toLower(), it.value());
    m_thread->setObjectName(QStringLiteral("SiteServer"));
    m_worker = new SiteServerWorker(m_state, this);
    m_worker->moveToThread(m_thread);
}

SiteServer::~SiteServer()
{
    if (m_thread->isRunning()) {
        QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->shutdown(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    }
    delete m_worker; // has no children left, so it may die outside its thread
    delete m_thread;
    delete m_state;
}

bool SiteServer::start(quint16 port)
{
    if (m_thread->isRunning()) {
        m_error = QStringLiteral("already started");
        return false;
    }
    m_thread->start();
    bool ok = false;
    quint16 bound = 0;
    QString error;
    QMetaObject::invokeMethod(m_worker, [&] { ok = m_worker->listen(port, &bound, &error); },
                              Qt::BlockingQueuedConnection);
    if (!ok) {
        m_thread->quit();
        m_thread->wait();
        m_error = error;
        return false;
    }
    m_port = bound;
    m_error.clear();
    return true;
}

quint16 SiteServer::port() const { return m_port; }

QString SiteServer::errorString() const { return m_error; }

void SiteServer::addRoute(const QByteArray &path, const Route &route)
{
    Route stored = route;
    stored.host = route.host.toLower();
    QMutexLocker lock(&m_state->mutex);
    for (auto &entry : m_state->routes) {
        if (entry.first == path && entry.second.host == stored.host) {
            entry.second = stored;
            return;
        }
    }
    m_state->routes.append({path, stored});
}

QList<RecordedRequest> SiteServer::requests() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->requests;
}

void SiteServer::clearRequests()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->requests.clear();
}

int SiteServer::requestCount(const QByteArray &path, const QByteArray &host) const
{
    const QByteArray wantedHost = host.toLower();
    QMutexLocker lock(&m_state->mutex);
    int count = 0;
    for (const RecordedRequest &r : m_state->requests) {
        if (r.path == path && (wantedHost.isEmpty() || r.host == wantedHost))
            ++count;
    }
    return count;
}

QByteArray SiteServer::generatedBody(qint64 size)
{
    QByteArray out;
    out.reserve(size);
    while (out.size() < size)
        out += fillerPiece().left(qMin<qint64>(kPieceSize, size - out.size()));
    return out;
}
