#include "LocalDocumentServer.h"

#include "LoopbackHttpListener.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

class LocalDocumentServer::Server final : public QAbstractHttpServer
{
public:
    explicit Server(const QHash<QString, Document> &documents) : m_documents(documents) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        using Status = QHttpServerResponder::StatusCode;
        QHttpServerResponder responder = makeResponder(request, socket);
        if (request.method() != QHttpServerRequest::Method::Get) {
            responder.write(Status::MethodNotAllowed);
            return true;
        }
        // The path exactly as registered; "..", encoded slashes or a query never reach anything else.
        const auto found = m_documents.constFind(request.url().path(QUrl::FullyEncoded));
        if (found == m_documents.constEnd()) {
            responder.write(Status::NotFound);
            return true;
        }
        responder.write(found->body, found->mimeType);
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    const QHash<QString, Document> &m_documents;
};

LocalDocumentServer::LocalDocumentServer(QObject *parent)
    : QObject(parent), m_listener(std::make_unique<LoopbackHttpListener>([this] { return std::make_unique<Server>(m_documents); }))
{
}

LocalDocumentServer::~LocalDocumentServer() = default;

void LocalDocumentServer::addDocument(const QString &path, const QByteArray &mimeType, const QByteArray &body)
{
    m_documents.insert(path, Document{mimeType, body});
}

bool LocalDocumentServer::start()
{
    if (!m_origin.isEmpty())
        return true;
    const quint16 port = m_listener->listen();
    if (port == 0)
        return false;
    m_origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    return true;
}

#include "moc_LocalDocumentServer.cpp"
