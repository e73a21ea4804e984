/*
 * Sends one file as the body of an HTTP request and reports the status of the answer. start()
 * opens the file and connects; the connection leads to sendHead(), and after that each write that
 * drains the socket brings sendBody() back to queue more. Answers are read alongside the sending,
 * so either side can settle the outcome. All outcomes meet in end(), which lets just the first one
 * through.
 */
#include "HttpFileSender.h"

#include <QFile>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <optional>

namespace {

// The file is read in pieces of this size, and no more than the window waits in the socket: large
// pieces keep the calls per byte few, the window keeps memory bounded whatever the file's size.
constexpr qint64 pieceBytes = 256 * 1024;
constexpr qint64 windowBytes = 1024 * 1024;

// Header fields the connection itself writes.
bool isFramingField(const QByteArray &name)
{
    // These are skipped when the request's own headers are copied, as a second Host or a differing
    // Content-Length would contradict what sendHead() writes.
    for (const char *own : {"host", "content-length", "transfer-encoding", "connection", "expect"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The status of a complete answer head ("HTTP/1.1 204 No Content\r\n..."); none when it is no HTTP
// status line.
std::optional<int> statusOf(const QByteArray &head)
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QList<QByteArray> parts = head.left(lineEnd).split(' ');
    // "HTTP/1.1 204 No Content" splits at its spaces into four parts, of which the second, "204",
    // is the status. The reason text may be missing, so two parts are enough.
    if (parts.size() < 2 || !parts.at(0).startsWith("HTTP/1.") || parts.at(1).size() != 3)
        return std::nullopt;
    bool ok = false;
    const int status = parts.at(1).toInt(&ok);
    // Three digits can still be too low: "099" parses as 99 and is refused.
    return ok && status >= 100 ? std::optional(status) : std::nullopt;
}

} // namespace

HttpFileSender::HttpFileSender(TransferRequest request, std::unique_ptr<QFile> file)
    : m_request(std::move(request)), m_file(std::move(file))
{
}

HttpFileSender::~HttpFileSender()
{
    if (m_socket) {
        // Disconnected first, because abort() can emit signals that would otherwise reach this
        // object while it is being destroyed.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

void HttpFileSender::start()
{
    const QUrl &url = m_request.url;
    const bool secure = url.scheme() == QLatin1String("https");
    if (!secure && url.scheme() != QLatin1String("http")) {
        fail(QStringLiteral("Only http and https addresses can be sent to."));
        return;
    }
    if (!m_file->isOpen() && !m_file->open(QIODevice::ReadOnly)) {
        fail(m_file->errorString());
        return;
    }
    // The size is fixed here: it becomes the Content-Length, and exactly this many bytes must
    // follow the head.
    m_total = m_file->size();
    if (secure) {
        auto *socket = new QSslSocket(this);
        // With TLS the head waits for the handshake; a plain connection can send it as soon as it
        // is connected.
        connect(socket, &QSslSocket::encrypted, this, &HttpFileSender::sendHead);
        // queuedBytes() also counts encrypted bytes, so the window can open when those leave, not
        // just when plain bytes are taken for encryption.
        connect(socket, &QSslSocket::encryptedBytesWritten, this, &HttpFileSender::sendBody);
        m_socket = socket;
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &HttpFileSender::sendHead);
    }
    connect(m_socket, &QAbstractSocket::bytesWritten, this, &HttpFileSender::sendBody);
    connect(m_socket, &QAbstractSocket::readyRead, this, &HttpFileSender::readAnswer);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        // An answer read before the connection ended stands; without one, the error is the outcome.
        readAnswer();
        fail(m_socket->errorString());
    });
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] {
        readAnswer();
        // Has no effect if readAnswer() has just ended the request, since the first outcome
        // stands.
        fail(QStringLiteral("The connection closed before an answer arrived."));
    });
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(url.host(), port);
    else
        m_socket->connectToHost(url.host(), port);
}

void HttpFileSender::sendHead()
{
    const QUrl &url = m_request.url;
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 address needs brackets, so that its colons are not read as the start of a port:
    // "::1" becomes "[::1]".
    if (host.contains(':'))
        host = '[' + host + ']';
    // A port is named just when the address has one; the scheme's default is left out.
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());

    QByteArray head = m_request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : m_request.headers) {
        // A line break would start a field (or a request) that nobody set.
        if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n')) {
            fail(QStringLiteral("A header field of the upload holds a line break."));
            return;
        }
        if (!isFramingField(name))
            head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(m_total) + "\r\nConnection: close\r\n\r\n";
    m_socket->write(head);
    // A filled m_piece is also the sign that the head has been written: sendBody() returns while
    // it is empty, so no body byte can go ahead of the head.
    m_piece.resize(pieceBytes);
    sendBody();
}

// A TLS socket holds data in two places, plain bytes still to be encrypted and encrypted bytes
// still to be sent; both count towards the window.
qint64 HttpFileSender::queuedBytes() const
{
    const auto *secure = qobject_cast<const QSslSocket *>(m_socket);
    return m_socket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
}

void HttpFileSender::sendBody()
{
    if (m_ended || m_piece.isEmpty())
        return;
    noteMoved();
    // A new piece is read while less than the window is waiting, so the last one may pass it by
    // less than a piece. After that the loop stops until the socket reports written bytes.
    while (m_queued < m_total && queuedBytes() < windowBytes) {
        // Limited to what remains of the announced size, so a file that grows meanwhile doesn't
        // send more than its Content-Length.
        const qint64 read = m_file->read(m_piece.data(), std::min<qint64>(pieceBytes, m_total - m_queued));
        // A file that became shorter ends up here too: the announced length can no longer be met,
        // so the request has to fail.
        if (read <= 0) {
            fail(QStringLiteral("The file could not be read to its end: %1").arg(m_file->errorString()));
            return;
        }
        m_socket->write(m_piece.constData(), read);
        m_queued += read;
    }
    // About a hundred reports for the whole file, as a progress bar can show them.
    const qint64 sent = m_queued - queuedBytes();
    // For 100 MiB, one percent is 1 MiB, so a report comes after at least that much more. For 10
    // MiB, one percent is less than a piece, so the step is 256 KiB. Reaching the total is
    // reported whatever the step.
    if (sent != m_reported && (sent == m_total || sent - m_reported >= std::max<qint64>(m_total / 100, pieceBytes))) {
        m_reported = sent;
        Q_EMIT progressed(sent, m_total);
    }
    if (m_queued == m_total)
        m_file->close();
}

void HttpFileSender::readAnswer()
{
    if (m_ended || !m_socket)
        return;
    // Reads at most one byte past the limit, enough to tell that the head is too long. With 65000
    // bytes held, up to 537 more are read.
    m_answer += m_socket->read(maxAnswerHeadBytes + 1 - m_answer.size());
    noteMoved();
    // 1xx answers come before the final one.
    for (qsizetype headEnd = m_answer.indexOf("\r\n\r\n"); headEnd >= 0; headEnd = m_answer.indexOf("\r\n\r\n")) {
        const std::optional<int> status = statusOf(m_answer);
        if (!status) {
            fail(QStringLiteral("The host answered with something other than HTTP."));
            return;
        }
        if (*status >= 200) {
            end(TransferResult::answered(*status));
            return;
        }
        // Drops the interim head with its blank line, so the loop looks at what follows. After
        // "HTTP/1.1 100 Continue" a final head may already be waiting in the same bytes.
        m_answer.remove(0, headEnd + 4);
    }
    // What is left here holds no complete head, so its size is that of an unfinished one.
    if (m_answer.size() > maxAnswerHeadBytes)
        fail(QStringLiteral("The host's answer has too long a head."));
}

void HttpFileSender::noteMoved()
{
    // The timer is invalid until the first call, which is therefore reported at once.
    if (m_sinceMoved.isValid() && m_sinceMoved.elapsed() < movedEveryMs)
        return;
    m_sinceMoved.start();
    Q_EMIT moved();
}

void HttpFileSender::fail(const QString &message)
{
    end(TransferResult::failed(message));
}

void HttpFileSender::end(const TransferResult &result)
{
    if (m_ended)
        return;
    // Set before anything else, so that a later failure or answer finds the request ended and
    // finished() is emitted once.
    m_ended = true;
    // There is no socket yet when start() fails on the scheme or on opening the file.
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    m_file->close();
    // Emitted last, when the connection and the file are already closed.
    Q_EMIT finished(result);
}

#include "moc_HttpFileSender.cpp"
