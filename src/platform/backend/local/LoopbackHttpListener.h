#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class QAbstractHttpServer;

// Listens on the loopback interface at once and makes its HTTP server when the first connection
// arrives. Constructing Qt's HTTP server loads Qt's TLS backend and reads the system's certificates
// (10 to 20 ms), which a start that only needs to know the port should not wait for.
//
// The socket and the server live on a thread of their own, as a remote host would: a client on
// the main thread may wait for an answer without waiting for itself. The factory therefore runs on
// that thread, and the server it makes must read only what is safe to read from there.
class LoopbackHttpListener final : public QObject
{
    Q_OBJECT

public:
    using ServerFactory = std::function<std::unique_ptr<QAbstractHttpServer>()>;

    // `threadName` names the serving thread (for debuggers and crash reports).
    explicit LoopbackHttpListener(ServerFactory makeServer, const QString &threadName, QObject *parent = nullptr);
    // Stops serving and waits for the thread to end.
    ~LoopbackHttpListener() override;

    // Listens on 127.0.0.1 at a free port; the port, or 0 when none could be had.
    quint16 listen();

private:
    class Socket;

    void serve();

    ServerFactory m_makeServer;
    QThread m_thread;
    // Lives on m_thread; what runs there is queued to it.
    QObject *m_home = nullptr;
    // Made, used and deleted on m_thread only. Owned here until the server takes it over.
    Socket *m_socket = nullptr;
    std::unique_ptr<QAbstractHttpServer> m_server;
    quint16 m_port = 0;
};
