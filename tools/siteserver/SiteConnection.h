#pragma once

#include "SiteServerState.h"

#include <QObject>

class QTcpSocket;

// One client connection: parses requests one after another (keep-alive,
// pipelining) and answers each from a route or from the site's files.
class SiteConnection : public QObject {
    Q_OBJECT // so that findChildren<SiteConnection *> finds the connections alone
public:
    SiteConnection(QTcpSocket *socket, SiteServerState *state, SiteServer *owner, QObject *parent);
    ~SiteConnection() override;

private:
    using HeaderList = SiteServerDetail::HeaderList;

    enum class Phase { Head, Body, Responding, Closed };

    bool connected() const;
    void processBuffer();
    bool parseHead();
    void handleRequest();
    void sendFile();
    void sendError(int status, HeaderList headers = {});
    void sendRoute(const Route &route);
    void sendWhole(int status, const HeaderList &headers, const QByteArray &body, bool chunked);
    // length < 0 means chunked.
    void writeHead(int status, const HeaderList &headers, qint64 length);
    // Feeds generated content only as fast as the client takes it.
    void pump();
    void finishResponse();
    // Ends a response cut short by the route's dropAfterBytes, as its breakOff says.
    void breakOff();
    // For requests we cannot make sense of: answer and hang up.
    bool fail(int status);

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
    qint64 m_dropAfter = -1; // body bytes still to send before hanging up; -1: never
    Route::BreakOff m_breakOff = Route::BreakOff::Close;
    int m_pieceDelayMs = 0;
};
