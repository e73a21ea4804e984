#pragma once

#include "TransferTask.h"

#include "core/Clock.h"
#include "core/RetiredThreads.h"

#include <QObject>

#include <memory>

class HttpFileSender;
class QFile;

// One HTTP/1.1 request whose body is a whole file, sent over its own connection (TLS for https) by
// an HttpFileSender on a thread of the upload's own: reading a movie of a gigabyte from a busy disk,
// and encrypting it, never holds the thread that started the upload. Qt's network access manager
// hands an upload body from the calling thread to its own network thread 16 KB at a time, each piece
// asked for and delivered through both threads' event loops, which held a large file's upload to a
// fraction of what the connection carries.
//
// progressed() and finished() arrive on the thread that made the upload, from its event loop;
// finished() once. Nothing here waits for the upload's thread: it is given up when the upload ends
// and goes once it has ended on its own.
class HttpFileUpload final : public QObject
{
    Q_OBJECT

public:
    // Starts at once; `file` is sent whole, opened for reading on the upload's thread unless it is
    // open already (a QFile without a parent). No byte moving for the request's time-out on `clock`
    // fails the upload.
    HttpFileUpload(const TransferRequest &request, std::unique_ptr<QFile> file, Clock &clock, QObject *parent = nullptr);
    // Stops the upload unless it has ended.
    ~HttpFileUpload() override;

    // Stops without emitting finished().
    void abort();

Q_SIGNALS:
    void progressed(qint64 sentBytes, qint64 totalBytes);
    // `result` carries the answer's status, or the error that left the upload without one.
    void finished(const TransferResult &result);

private:
    void end(const TransferResult &result);
    void watchIdle(qint64 delayMs);

    const qint64 m_timeoutMs;
    Clock &m_clock;
    RetiredThreads::Thread *m_thread;
    // Lives on m_thread; deleted there once the upload has ended.
    HttpFileSender *m_sender = nullptr;
    TimerHandle m_idle;
    qint64 m_lastMovedMs = 0;
    bool m_ended = false;
};
