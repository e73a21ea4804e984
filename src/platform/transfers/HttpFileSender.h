#pragma once

#include "TransferTask.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <memory>

class QAbstractSocket;
class QFile;

// The work of one HttpFileUpload on the upload's own thread: one HTTP/1.1 request whose body is a
// whole file, sent over its own connection (TLS for https), the file read in large pieces as the
// socket drains, never more than a window of it waiting in memory. Reading a movie from a busy disk
// and encrypting it can hold this thread; they never hold the thread that started the upload.
//
// The answer's status line and header fields are read; its body is not needed and not read. An
// answer that arrives before the body is whole (a refusal) ends the request with that status.
// Redirects are not followed. Every signal comes from this object's thread.
class HttpFileSender final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxAnswerHeadBytes = 64 * 1024;
    // How often at most moved() is told: the owner's time-out counts from the last one.
    static constexpr qint64 movedEveryMs = 100;

    // `file` is opened for reading by start() unless it is open already; it goes with this object.
    HttpFileSender(TransferRequest request, std::unique_ptr<QFile> file);
    ~HttpFileSender() override;

    // Connects and sends; called on this object's thread.
    void start();

Q_SIGNALS:
    void progressed(qint64 sentBytes, qint64 totalBytes);
    // Bytes went out or came in (at most once every movedEveryMs).
    void moved();
    // Once: the answer's status, or the error that left the request without one.
    void finished(const TransferResult &result);

private:
    void sendHead();
    void sendBody();
    void readAnswer();
    void end(const TransferResult &result);
    void fail(const QString &message);
    void noteMoved();
    qint64 queuedBytes() const;

    TransferRequest m_request;
    std::unique_ptr<QFile> m_file;
    QAbstractSocket *m_socket = nullptr;
    QElapsedTimer m_sinceMoved;
    QByteArray m_piece;
    QByteArray m_answer;
    qint64 m_total = 0;
    qint64 m_queued = 0;
    qint64 m_reported = 0;
    bool m_ended = false;
};
