#pragma once

#include "TransferTask.h"

#include "core/Clock.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class QAbstractSocket;
class QFile;

// One HTTP/1.1 request whose body is a whole file, sent over its own connection (TLS for https),
// the file read in large pieces as the socket drains, never more than a window of it waiting in
// memory. Qt's network access manager hands an upload body from the calling thread to its own
// network thread 16 KB at a time, each piece asked for and delivered through both threads' event
// loops, which held a large file's upload to a fraction of what the connection carries.
//
// The answer's status line and header fields are read; its body is not needed and not read. An
// answer that arrives before the body is whole (a refusal) ends the upload with that status.
// Redirects are not followed. finished() is emitted once, from the event loop.
class HttpFileUpload final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxAnswerHeadBytes = 64 * 1024;

    // Starts at once; `file` is open for reading at its start and is sent whole. No byte moving for
    // the request's time-out on `clock` fails the upload.
    HttpFileUpload(const TransferRequest &request, std::unique_ptr<QFile> file, Clock &clock, QObject *parent = nullptr);
    ~HttpFileUpload() override;

    // Stops without emitting finished().
    void abort();

Q_SIGNALS:
    void progressed(qint64 sentBytes, qint64 totalBytes);
    // `result` carries the answer's status, or the error that left the upload without one.
    void finished(const TransferResult &result);

private:
    void sendHead();
    void sendBody();
    void readAnswer();
    void end(const TransferResult &result);
    void fail(const QString &message);
    void moved();
    void watchIdle(qint64 delayMs);
    qint64 queuedBytes() const;

    TransferRequest m_request;
    std::unique_ptr<QFile> m_file;
    Clock &m_clock;
    QAbstractSocket *m_socket = nullptr;
    TimerHandle m_idle;
    qint64 m_lastMovedMs = 0;
    QByteArray m_piece;
    QByteArray m_answer;
    qint64 m_total = 0;
    qint64 m_queued = 0;
    qint64 m_reported = 0;
    bool m_ended = false;
};
