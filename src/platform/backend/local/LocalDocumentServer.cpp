/*
 * Serves documents held in memory over HTTP on 127.0.0.1. addDocument() files a body under its
 * path, and each GET request looks its path up and is answered from a copy. Since the look-up
 * happens per request, documents can be added before or after start(). Registration and look-up
 * share one map, guarded by a lock.
 */
#include "LocalDocumentServer.h"

#include "LoopbackHttpListener.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMutexLocker>

class LocalDocumentServer::Server final : public QAbstractHttpServer
{
public:
    explicit Server(const LocalDocumentServer &documents) : m_documents(documents) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        using Status = QHttpServerResponder::StatusCode;
        QHttpServerResponder responder = makeResponder(request, socket);
        if (request.method() != QHttpServerRequest::Method::Get) {
            responder.write(Status::MethodNotAllowed);
            // True means the request has been answered, which holds for the error replies too.
            return true;
        }
        // The path exactly as registered; "..", encoded slashes or a query never reach anything else.
        const std::optional<Document> found = m_documents.document(request.url().path(QUrl::FullyEncoded));
        if (!found) {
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
    const LocalDocumentServer &m_documents;
};

// The factory hands each Server a reference to this object, so a Server must not outlive it.
LocalDocumentServer::LocalDocumentServer(QObject *parent)
    : QObject(parent),
      m_listener(std::make_unique<LoopbackHttpListener>([this] { return std::make_unique<Server>(*this); },
                                                        QStringLiteral("document server")))
{
}

LocalDocumentServer::~LocalDocumentServer() = default;

void LocalDocumentServer::addDocument(const QString &path, const QByteArray &mimeType, const QByteArray &body)
{
    const QMutexLocker locked(&m_documentsLock);
    // A second document under the same path replaces the first.
    m_documents.insert(path, Document{mimeType, body});
}

// Returns a copy, so the answer can be written after the lock is released, even if the entry is
// replaced meanwhile.
std::optional<LocalDocumentServer::Document> LocalDocumentServer::document(const QString &path) const
{
    const QMutexLocker locked(&m_documentsLock);
    const auto found = m_documents.constFind(path);
    return found == m_documents.constEnd() ? std::nullopt : std::optional(*found);
}

bool LocalDocumentServer::start()
{
    // A set origin marks the server as started, so a repeated call keeps the port.
    if (!m_origin.isEmpty())
        return true;
    const quint16 port = m_listener->listen();
    // Port 0 means that listening failed; the origin stays empty, so a later call tries again.
    if (port == 0)
        return false;
    m_origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    return true;
}

#include "moc_LocalDocumentServer.cpp"
