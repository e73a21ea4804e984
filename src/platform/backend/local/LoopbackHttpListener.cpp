/*
 * Opens a loopback TCP socket on a separate thread and puts off making the HTTP server until a
 * connection comes in. listen() starts the thread and reports the port; the first incoming
 * connection reaches serve(), which makes the server and binds it to the socket. The destructor
 * takes both down on that same thread before it ends the thread.
 */
#include "LoopbackHttpListener.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QTcpServer>

// Makes the server before it takes in the first connection, so that the server is there to
// receive it.
class LoopbackHttpListener::Socket final : public QTcpServer
{
public:
    explicit Socket(LoopbackHttpListener &listener) : m_listener(listener) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        m_listener.serve();
        QTcpServer::incomingConnection(descriptor);
    }

private:
    LoopbackHttpListener &m_listener;
};

LoopbackHttpListener::LoopbackHttpListener(ServerFactory makeServer, const QString &threadName, QObject *parent)
    : QObject(parent), m_makeServer(std::move(makeServer))
{
    m_thread.setObjectName(threadName);
}

LoopbackHttpListener::~LoopbackHttpListener()
{
    if (!m_home)
        return;
    // Blocks until the thread has deleted what lives on it, so `this` outlasts the call. Run from
    // the serving thread itself, it would wait for itself forever.
    QMetaObject::invokeMethod(
        m_home,
        [this] {
            // The server owns the socket once it serves; before that, this object does.
            if (!m_server)
                delete m_socket;
            m_server.reset();
            m_socket = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_home->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

quint16 LoopbackHttpListener::listen()
{
    // A failed attempt leaves m_port at 0, so the next call tries again on the thread already
    // running.
    if (m_port != 0)
        return m_port;
    if (!m_home) {
        m_home = new QObject;
        m_home->moveToThread(&m_thread);
        m_thread.start();
    }
    quint16 port = 0;
    QMetaObject::invokeMethod(
        m_home,
        [this, &port] {
            auto socket = std::make_unique<Socket>(*this);
            // On failure the unique_ptr deletes the socket here, on its own thread, and `port`
            // stays 0.
            if (!socket->listen(QHostAddress::LocalHost))
                return;
            m_socket = socket.release();
            port = m_socket->serverPort();
        },
        Qt::BlockingQueuedConnection);
    m_port = port;
    return port;
}

void LoopbackHttpListener::serve()
{
    if (m_server)
        return;
    m_server = m_makeServer();
    m_server->bind(m_socket);
}

#include "moc_LoopbackHttpListener.cpp"
