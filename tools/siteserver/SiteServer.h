#pragma once

// A small HTTP/1.1 server on 127.0.0.1 that plays the agency's web sites for
// the tests and the demo. It runs on its own thread so that a test which
// blocks the UI thread, or a huge download, never stalls it.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>

class QThread;
class SiteServerWorker;
struct SiteServerState;

struct RecordedRequest {
    QByteArray method;   // "GET"
    QByteArray target;   // path + query as sent, e.g. "/store/fa/signup?x=1"
    QByteArray path;     // path only, percent-decoding NOT applied
    QByteArray host;     // Host header without port, lower-case
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;
    std::chrono::steady_clock::time_point received; // when the whole request had come in
    QByteArray header(const QByteArray &name) const; // case-insensitive, empty if absent
};
Q_DECLARE_METATYPE(RecordedRequest)

// A dynamic response, matched on the exact path (any host unless host is set).
// Framing headers (Content-Length, Transfer-Encoding, Connection) are always
// the server's own; Content-Type defaults to text/html for a body and to
// application/octet-stream for generated content.
struct Route {
    // How a response cut short by dropAfterBytes ends.
    enum class BreakOff {
        Close, // the server hangs up in order (FIN): the client sees a body that ends early
        Reset, // the connection is reset (RST), as when the server's side dies
        Stall, // nothing more is sent and the connection stays open, for as long as the server runs
    };
    QByteArray host;          // empty = any host
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers, e.g. Content-Type, Content-Disposition
    QByteArray body;          // sent as is, unless generatedSize >= 0
    qint64 generatedSize = -1;// >= 0: this many bytes of filler (see generatedBody), streamed with back-pressure
    bool chunked = false;     // Transfer-Encoding: chunked, no Content-Length (size unknown to the client)
    int delayMs = 0;          // wait before sending the headers
    int chunkDelayMs = 0;     // with generatedSize: pause between pieces of 64 KiB
    bool dropConnection = false; // close the socket without any response (a failing load)
    qint64 dropAfterBytes = -1;  // with generatedSize: hang up after this many body bytes (a broken download)...
    int drops = 1;               // ... on this many requests, the first ones; later ones get the whole body
    BreakOff breakOff = BreakOff::Close;
    // A password asked for: a request without the right one gets a 401 with the challenge, and the
    // page above only with it.
    struct Login {
        QByteArray scheme;   // "Basic" or "Digest" (MD5, qop=auth); empty: none asked
        QByteArray realm;
        QByteArray user;
        QByteArray password;
    };
    Login login;
};

class SiteServer : public QObject {
    Q_OBJECT
public:
    // siteRoot: folder with one subfolder per site, and "shared" for files
    // every site serves; hostDirs maps a host name (lower-case, no port) to
    // its subfolder.
    SiteServer(const QString &siteRoot, const QHash<QByteArray, QString> &hostDirs, QObject *parent = nullptr);
    ~SiteServer() override;          // stops the thread cleanly

    bool start(quint16 port = 0);    // listen on 127.0.0.1; 0 = any free port; false on failure
    quint16 port() const;
    // The site goes down: it stops listening and closes every connection, so a client's kept-alive
    // connections die too. listenAgain() brings it back on the same port; false when that port is
    // taken meanwhile (errorString() says why).
    void stopListening();
    bool listenAgain();
    QString errorString() const;     // why start() failed

    void addRoute(const QByteArray &path, const Route &route); // thread-safe; replaces a route with the same path and host
    void removeRoute(const QByteArray &path, const QByteArray &host = {}); // thread-safe; the path is served as before
    QList<RecordedRequest> requests() const;                     // thread-safe snapshot
    void clearRequests();
    int requestCount(const QByteArray &path, const QByteArray &host = {}) const;

    // The first `size` bytes of what a generatedSize route sends, so a test
    // can check a saved download byte for byte.
    static QByteArray generatedBody(qint64 size);

signals:
    // Queued to this object's thread, one per request, after it was recorded.
    void requestReceived(const RecordedRequest &request);

private:
    SiteServerState *m_state;
    QThread *m_thread;
    SiteServerWorker *m_worker;
    quint16 m_port = 0;
    QString m_error;
};
