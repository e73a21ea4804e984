#pragma once

#include "HttpRequestHead.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <utility>

class QTcpSocket;

// What a request is answered with: a status, header fields, and a body held in memory or read
// from `file` (from its current position, `fileBytes` of it) as the socket takes it.
struct HttpAnswer
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::unique_ptr<QFile> file;
    qint64 fileBytes = 0;
};

// How a request's body is taken once its head is known: written to `sink` piece by piece as it
// arrives (dropped when there is none), then `answer` is asked with the bytes received and whether
// the sink took them all. The sink is closed before `answer` runs. `answer` is dropped unasked when
// the client goes away before the body's end.
struct HttpReception
{
    std::unique_ptr<QFile> sink;
    std::function<HttpAnswer(qint64 received, bool stored)> answer;
};

// One client of a small HTTP/1.1 server that never holds a whole body in memory: Qt's HTTP server
// (6.4) gathers each request's body whole in memory, and the video host takes bodies of gigabytes.
// Requests are read one after another. A body (framed by Content-Length; chunked bodies are
// refused) goes to its sink as it arrives, and while the sink is behind, the socket reads no more
// than a buffer's worth, so TCP holds the sender back. An answer's file is read as the socket
// drains. The connection deletes itself when the client goes away.
class HttpConnection final : public QObject
{
public:
    using Dispatch = std::function<HttpReception(const HttpRequestHead &head, qint64 contentLength)>;

    static constexpr qint64 maxHeadBytes = 64 * 1024;

    // Takes `socket` over. Bodies beyond `maxBodyBytes` are refused (413) and the connection closed.
    HttpConnection(QTcpSocket *socket, qint64 maxBodyBytes, Dispatch dispatch, QObject *parent);
    ~HttpConnection() override;

private:
    enum class State { head, body, answer, closed };

    void process();
    bool readHead();
    bool readBody();
    bool sendAnswer();
    void begin(const HttpRequestHead &head);
    void refuse(int status);
    void queueAnswer(HttpAnswer answer);

    QTcpSocket *m_socket;
    qint64 m_maxBodyBytes;
    Dispatch m_dispatch;
    State m_state = State::head;
    bool m_processing = false;
    bool m_closeAfter = false;
    QByteArray m_head;
    QByteArray m_buffer;
    HttpReception m_reception;
    qint64 m_remaining = 0;
    qint64 m_received = 0;
    bool m_stored = true;
    std::unique_ptr<QFile> m_file;
    qint64 m_fileRemaining = 0;
};
