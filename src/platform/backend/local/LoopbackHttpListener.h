#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAbstractHttpServer;

// Listens on the loopback interface at once and makes its HTTP server when the first connection
// arrives. Constructing Qt's HTTP server loads Qt's TLS backend and reads the system's certificates
// (10 to 20 ms), which a start that only needs to know the port should not wait for.
class LoopbackHttpListener final : public QObject
{
    Q_OBJECT

public:
    using ServerFactory = std::function<std::unique_ptr<QAbstractHttpServer>()>;

    explicit LoopbackHttpListener(ServerFactory makeServer, QObject *parent = nullptr);
    ~LoopbackHttpListener() override;

    // Listens on 127.0.0.1 at a free port; the port, or 0 when none could be had.
    quint16 listen();

private:
    class Socket;

    void serve();

    ServerFactory m_makeServer;
    // Owned here until the server takes it over.
    Socket *m_socket = nullptr;
    std::unique_ptr<QAbstractHttpServer> m_server;
};
