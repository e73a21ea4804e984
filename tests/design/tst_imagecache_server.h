#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// A minimal HTTP/1.1 server on 127.0.0.1 with a port of the system's choosing, for the image cache
// tests: each path answers as routed, and the server counts requests and the connections that the
// client closed before the answer was complete. Nothing but this server is ever contacted.
class LoopbackHttpServer : public QObject
{
public:
    enum class Body {
        WithLength, // Content-Length, then the body
        WithoutLength, // the body, ended by closing the connection
        Endless, // data without end (with the announced length, if any) until the client closes
        Held, // nothing until release()
        Dropped, // the connection closes without an answer
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        Body mode = Body::WithLength;
        QByteArray announcedLength; // Content-Length of an endless body; none when empty
        QByteArray location; // Location header of a redirect

        static Response ok(QByteArray body, Body mode = Body::WithLength) { return make(200, std::move(body), mode); }
        static Response withStatus(int code, QByteArray body) { return make(code, std::move(body), Body::WithLength); }
        static Response redirect(int code, QByteArray location)
        {
            Response response = make(code, {}, Body::WithLength);
            response.location = std::move(location);
            return response;
        }
        static Response endless(QByteArray announcedLength = {})
        {
            Response response = make(200, {}, Body::Endless);
            response.announcedLength = std::move(announcedLength);
            return response;
        }
        static Response held() { return make(200, {}, Body::Held); }
        static Response dropped() { return make(200, {}, Body::Dropped); }

    private:
        static Response make(int code, QByteArray body, Body mode)
        {
            Response response;
            response.status = code;
            response.body = std::move(body);
            response.mode = mode;
            return response;
        }
    };

    LoopbackHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { acceptConnections(); });
        m_listening = m_server.listen(QHostAddress::LocalHost, 0);
    }

    ~LoopbackHttpServer() override
    {
        // The sockets go with the server, after this object's members: they must not call back.
        const auto sockets = m_server.findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            QObject::disconnect(socket, nullptr, this, nullptr);
    }

    bool isListening() const { return m_listening; }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    void route(const QString &path, Response response) { m_routes.insert(path, std::move(response)); }

    int requestCount(const QString &path) const { return m_requests.value(path); }
    int totalRequests() const
    {
        int total = 0;
        for (int count : m_requests)
            total += count;
        return total;
    }
    int clientAborts() const { return m_clientAborts; }

    // Answers the held requests for `path` with `response`.
    void release(const QString &path, Response response)
    {
        const auto held = m_held.take(path);
        for (const auto &connection : held) {
            if (connection->socket)
                answer(connection, response);
        }
    }

private:
    struct Connection
    {
        QPointer<QAbstractSocket> socket; // the base type: it reports closing from its own destructor
        QByteArray received;
        bool requestSeen = false;
        bool answered = false; // the server closed it after a complete answer
        bool endless = false;
    };

    void acceptConnections()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            connect(socket, &QTcpSocket::readyRead, this, [this, connection] { readRequest(connection); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, connection] { feedEndless(connection); });
            connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
                if (connection->requestSeen && !connection->answered)
                    ++m_clientAborts;
                connection->answered = true;
                if (connection->socket)
                    connection->socket->deleteLater();
            });
        }
    }

    void readRequest(const std::shared_ptr<Connection> &connection)
    {
        connection->received += connection->socket->readAll();
        if (connection->requestSeen || !connection->received.contains("\r\n\r\n"))
            return;
        connection->requestSeen = true;
        const QList<QByteArray> requestLine = connection->received.left(connection->received.indexOf("\r\n")).split(' ');
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        ++m_requests[path];
        const Response response = m_routes.value(path, Response::withStatus(404, "not found"));
        if (response.mode == Body::Held)
            m_held[path].append(connection);
        else
            answer(connection, response);
    }

    void answer(const std::shared_ptr<Connection> &connection, const Response &response)
    {
        QAbstractSocket *socket = connection->socket;
        if (response.mode == Body::Dropped) {
            connection->answered = true;
            socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\nConnection: close\r\n";
        if (!response.location.isEmpty())
            head += "Location: " + response.location + "\r\n";
        if (response.mode == Body::WithLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        if (response.mode == Body::Endless && !response.announcedLength.isEmpty())
            head += "Content-Length: " + response.announcedLength + "\r\n";
        socket->write(head + "\r\n");
        if (response.mode == Body::Endless) {
            connection->endless = true;
            feedEndless(connection);
            return;
        }
        socket->write(response.body);
        connection->answered = true;
        socket->disconnectFromHost();
    }

    void feedEndless(const std::shared_ptr<Connection> &connection)
    {
        if (!connection->endless || connection->answered || !connection->socket)
            return;
        static const QByteArray chunk(64 * 1024, 'x');
        while (connection->socket->bytesToWrite() < 4 * chunk.size())
            connection->socket->write(chunk);
    }

    QTcpServer m_server;
    bool m_listening = false;
    QHash<QString, Response> m_routes;
    QHash<QString, int> m_requests;
    QHash<QString, QList<std::shared_ptr<Connection>>> m_held;
    int m_clientAborts = 0;
};

// For data-driven tests; declared here once, since a unity batch may hold several users of the server.
Q_DECLARE_METATYPE(LoopbackHttpServer::Body)
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)
