/*
 * Serves canned HTTP replies on the loopback interface. Each request's target is recorded and
 * passed to the callback, whose bytes are written back unchanged; the static helpers build such
 * replies. An empty reply leaves the client waiting on an open connection.
 */
#include "LoopbackHttp.h"

#include <QTcpSocket>

LoopbackHttp::LoopbackHttp(std::function<QByteArray(const QByteArray &target)> answer) : m_answer(std::move(answer))
{
    // Port 0 lets the system choose a free port, which origin() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            // Shared with the lambda because a request head may arrive over several reads.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // One answer per request on a kept connection; a body without a length ends with it.
                while (buffer->contains("\r\n\r\n")) {
                    const qsizetype end = buffer->indexOf("\r\n\r\n") + 4;
                    // "GET /a.gif HTTP/1.1" gives "/a.gif"; a line without spaces gives an empty
                    // target.
                    const QByteArray target = buffer->left(buffer->indexOf("\r\n")).split(' ').value(1);
                    buffer->remove(0, end);
                    m_targets.append(target);
                    const QByteArray reply = m_answer(target);
                    if (reply.isEmpty())
                        return;
                    socket->write(reply);
                    if (!reply.contains("Content-Length:")) {
                        // Pending bytes are still sent before the socket closes.
                        socket->disconnectFromHost();
                        return;
                    }
                }
            });
        }
    });
}

QUrl LoopbackHttp::origin() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QByteArray LoopbackHttp::ok(const QByteArray &body, bool announceLength, const QByteArray &type)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n";
    head += announceLength ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n" : "Connection: close\r\n";
    return head + "\r\n" + body;
}

QByteArray LoopbackHttp::status(int code)
{
    // The zero length lets the connection stay open for the next request.
    return "HTTP/1.1 " + QByteArray::number(code) + " Status\r\nContent-Length: 0\r\n\r\n";
}

QByteArray LoopbackHttp::redirect(const QByteArray &location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}

#include "moc_LoopbackHttp.cpp"
