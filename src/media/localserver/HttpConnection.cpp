/*
 * Serves one HTTP client as a state machine that goes from head to body to answer and back to
 * head, or ends in closed. Socket signals drive process, which runs the step of the current state
 * until one reports that it must wait. A head is checked in begin, which asks the dispatcher for a
 * reception; readBody feeds its sink and then asks it for the answer. queueAnswer writes the
 * answer's head, and sendAnswer feeds out the file. One buffer serves both body and file, which
 * works because the two states never overlap.
 */
#include "HttpConnection.h"

#include <QTcpSocket>

#include <algorithm>
#include <optional>

namespace {

// What the socket reads ahead of the sink, and what an answer's file may have waiting in it.
constexpr qint64 socketBufferBytes = 1 << 20;
// The size of m_buffer, and so the most that one read from the socket or from a file moves.
constexpr qsizetype pieceBytes = 256 * 1024;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return status >= 500 ? "Internal Server Error" : "Error";
    }
}

// No field means no body, hence 0. The digit check refuses forms such as "+5" that toLongLong
// would accept, and a number too large for 64 bits clears `ok`; both give nullopt, which begin
// answers with 400.
std::optional<qint64> contentLength(const HttpRequestHead &head)
{
    if (!head.has("Content-Length"))
        return 0;
    const QByteArray text = head.value("Content-Length");
    const bool digits = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
    bool ok = false;
    const qint64 length = text.toLongLong(&ok);
    return digits && ok ? std::optional(length) : std::nullopt;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, qint64 maxBodyBytes, Dispatch dispatch, QObject *parent)
    : QObject(parent), m_socket(socket), m_maxBodyBytes(maxBodyBytes), m_dispatch(std::move(dispatch)),
      m_buffer(pieceBytes, Qt::Uninitialized)
{
    m_socket->setParent(this);
    // This limit makes the socket stop reading while process is not taking bytes, so memory stays
    // bounded however much the client sends.
    m_socket->setReadBufferSize(socketBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::process);
    // Closing the state stops a process loop that may be on the stack, and deleteLater lets that
    // loop return before the object goes.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_state = State::closed;
        deleteLater();
    });
    // Bytes that arrived before the connects above raise no new signal. The dispatcher can
    // therefore be called before this constructor returns.
    process();
}

HttpConnection::~HttpConnection() = default;

// Reading and writing can raise the signals connected to this method. The guard turns such nested
// calls away; the outer loop goes on until a step makes no progress, so it picks up their work.
void HttpConnection::process()
{
    if (m_processing)
        return;
    m_processing = true;
    for (bool progressed = true; progressed;) {
        switch (m_state) {
        case State::head:
            progressed = readHead();
            break;
        case State::body:
            progressed = readBody();
            break;
        case State::answer:
            progressed = sendAnswer();
            break;
        case State::closed:
            progressed = false;
            break;
        }
    }
    m_processing = false;
}

bool HttpConnection::readHead()
{
    while (m_socket->canReadLine()) {
        // Reads one byte more than the head has room for, so an overlong line shows as a breach of
        // the limit. With 65,530 bytes held, at most 7 are read, making 65,537. The extra byte
        // also keeps the argument above 0, which Qt takes as no limit.
        const QByteArray line = m_socket->readLine(maxHeadBytes - m_head.size() + 1);
        if (line == "\r\n" || line == "\n") {
            if (m_head.isEmpty())
                continue; // blank lines before a request are allowed
            const std::optional<HttpRequestHead> head = HttpRequestHead::parse(m_head);
            m_head.clear();
            if (!head) {
                refuse(400);
                return true;
            }
            begin(*head);
            return true;
        }
        m_head += line;
        if (m_head.size() > maxHeadBytes || !line.endsWith('\n')) {
            refuse(431);
            return true;
        }
    }
    // Without a line end the loop above never runs, so the waiting bytes must count here too.
    if (m_head.size() + m_socket->bytesAvailable() > maxHeadBytes) {
        refuse(431);
        return true;
    }
    return false;
}

void HttpConnection::begin(const HttpRequestHead &head)
{
    // HTTP/1.0 closes unless keep-alive is asked for; HTTP/1.1 stays open unless close is.
    const QByteArray connection = head.value("Connection").toLower();
    m_closeAfter = head.http10 ? !connection.contains("keep-alive") : connection.contains("close");
    // Without Content-Length there is no telling where a chunked body ends and the next request begins.
    if (head.has("Transfer-Encoding")) {
        refuse(501);
        return;
    }
    const std::optional<qint64> length = contentLength(head);
    if (!length) {
        refuse(400);
        return;
    }
    // Checked before the dispatcher runs, so no sink is opened for a body that will be refused.
    if (*length > m_maxBodyBytes) {
        refuse(413);
        return;
    }
    m_reception = m_dispatch(head, *length);
    m_remaining = *length;
    m_received = 0;
    m_stored = true;
    // A length of 0 takes this way too: readBody then skips its loop and asks for the answer at
    // once.
    m_state = State::body;
    if (*length > 0 && head.value("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
}

bool HttpConnection::readBody()
{
    while (m_remaining > 0) {
        // Capped by m_remaining so that the start of a following request stays in the socket. A
        // body of 600,000 bytes takes at least three reads: 262,144, 262,144 and 75,712.
        const qint64 read = m_socket->read(m_buffer.data(), std::min<qint64>(m_buffer.size(), m_remaining));
        if (read <= 0)
            return false;
        m_remaining -= read;
        m_received += read;
        // After a failed write the rest is still read and counted but dropped, so the next request
        // is found where it begins.
        if (m_reception.sink && m_stored)
            m_stored = m_reception.sink->write(m_buffer.constData(), read) == read;
    }
    if (m_reception.sink) {
        // Flushed by hand because closing the file in reset would not report a late write error.
        m_stored = m_stored && m_reception.sink->flush();
        m_reception.sink.reset();
    }
    // Moved out so the handler and what it captured are released after this request. A reception
    // without a handler is answered with 500.
    const auto answer = std::exchange(m_reception.answer, {});
    queueAnswer(answer ? answer(m_received, m_stored) : HttpAnswer{500, {}, {}, {}, 0});
    return true;
}

void HttpConnection::refuse(int status)
{
    // The rest of what the client sends cannot be told apart from a next request.
    m_closeAfter = true;
    queueAnswer(HttpAnswer{status, {}, {}, {}, 0});
}

void HttpConnection::queueAnswer(HttpAnswer answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // With a file the length counts fileBytes alone, so an answer that has a file must leave its
    // body empty.
    if (answer.status != 204)
        head += "Content-Length: " + QByteArray::number(answer.file ? answer.fileBytes : answer.body.size()) + "\r\n";
    if (m_closeAfter)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head + answer.body);
    m_file = std::move(answer.file);
    m_fileRemaining = m_file ? answer.fileBytes : 0;
    m_state = State::answer;
}

bool HttpConnection::sendAnswer()
{
    // Stops filling once 1 MiB waits in the socket; bytesWritten later calls process to continue.
    while (m_fileRemaining > 0 && m_socket->bytesToWrite() < socketBufferBytes) {
        const qint64 read = m_file->read(m_buffer.data(), std::min<qint64>(m_buffer.size(), m_fileRemaining));
        if (read <= 0) {
            // The length is promised already: a shorter body must end the connection.
            m_state = State::closed;
            m_socket->abort();
            deleteLater();
            return false;
        }
        m_socket->write(m_buffer.constData(), read);
        m_fileRemaining -= read;
    }
    if (m_fileRemaining > 0)
        return false;
    m_file.reset();
    if (m_closeAfter) {
        m_state = State::closed;
        m_socket->disconnectFromHost(); // after what is still to be written
        return false;
    }
    // Returning true makes process look for the next head at once, since it may already be
    // buffered and would raise no further readyRead.
    m_state = State::head;
    return true;
}
