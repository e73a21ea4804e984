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

LoopbackHttpListener::LoopbackHttpListener(ServerFactory makeServer, QObject *parent)
    : QObject(parent), m_makeServer(std::move(makeServer))
{
}

LoopbackHttpListener::~LoopbackHttpListener()
{
    // The server owns the socket once it serves; before that, this object does.
    if (!m_server)
        delete m_socket;
}

quint16 LoopbackHttpListener::listen()
{
    if (m_socket)
        return m_socket->serverPort();
    auto socket = std::make_unique<Socket>(*this);
    if (!socket->listen(QHostAddress::LocalHost))
        return 0;
    m_socket = socket.release();
    return m_socket->serverPort();
}

void LoopbackHttpListener::serve()
{
    if (m_server)
        return;
    m_server = m_makeServer();
    m_server->bind(m_socket);
}

#include "moc_LoopbackHttpListener.cpp"
