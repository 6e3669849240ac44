#include "SiteServer.h"

#include "SiteConnection.h"
#include "SiteServerState.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using namespace SiteServerDetail;

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    const QByteArray *value = findHeader(headers, name);
    return value ? *value : QByteArray();
}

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

void SiteServer::stopListening()
{
    if (m_thread->isRunning())
        QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->shutdown(); }, Qt::BlockingQueuedConnection);
}

bool SiteServer::listenAgain()
{
    if (!m_thread->isRunning() || m_port == 0) {
        m_error = QStringLiteral("never started");
        return false;
    }
    bool ok = false;
    quint16 bound = 0;
    QString error;
    QMetaObject::invokeMethod(m_worker, [&] { ok = m_worker->listen(m_port, &bound, &error); },
                              Qt::BlockingQueuedConnection);
    m_error = ok ? QString() : error;
    return ok;
}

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

void SiteServer::removeRoute(const QByteArray &path, const QByteArray &host)
{
    const QByteArray lower = host.toLower();
    QMutexLocker lock(&m_state->mutex);
    m_state->routes.removeIf([&](const auto &entry) { return entry.first == path && entry.second.host == lower; });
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
