#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class LoopbackHttpListener;

// A web server on the loopback interface that serves a fixed set of documents, as the hosted
// backend serves its pages (the legal documents). Only a GET of a registered path answers; nothing
// a request names is ever looked up on disk. Other machines cannot reach it. It answers from a
// thread of its own, so a reader on the main thread may wait for a document.
class LocalDocumentServer final : public QObject
{
    Q_OBJECT

public:
    explicit LocalDocumentServer(QObject *parent = nullptr);
    ~LocalDocumentServer() override;

    // Serves `body` as `mimeType` under `path` ("/quillmereLegal/datenschutz"); replaces an earlier one.
    void addDocument(const QString &path, const QByteArray &mimeType, const QByteArray &body);

    // Starts listening on 127.0.0.1 at a free port; false when no port could be had.
    bool start();
    // "http://127.0.0.1:<port>" once started; empty before.
    QUrl origin() const { return m_origin; }

private:
    struct Document
    {
        QByteArray mimeType;
        QByteArray body;
    };
    class Server;

    // Any thread: the document under `path`, if there is one.
    std::optional<Document> document(const QString &path) const;

    mutable QMutex m_documentsLock;
    QHash<QString, Document> m_documents;
    // Makes the server when the first reader connects.
    std::unique_ptr<LoopbackHttpListener> m_listener;
    QUrl m_origin;
};
