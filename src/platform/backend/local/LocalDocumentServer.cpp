#include "LocalDocumentServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

void LocalDocumentServer::addDocument(const QString &path, const QByteArray &mimeType, const QByteArray &body)
{
    m_documents.insert(path, Document{mimeType, body});
}

bool LocalDocumentServer::start()
{
    if (!m_origin.isEmpty())
        return true;
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    if (port == 0)
        return false;
    m_origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    return true;
}

bool LocalDocumentServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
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

void LocalDocumentServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
