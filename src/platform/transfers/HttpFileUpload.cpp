#include "HttpFileUpload.h"

#include "HttpFileSender.h"

#include "core/RetiredThreads.h"

#include <QCoreApplication>
#include <QFile>

#include <utility>

namespace {

// How long the process's end waits for the threads of uploads that are gone, in the time the process
// could run: one ends as soon as its read of the file returns.
constexpr int uploadsEndWaitMs = 3000;

// The threads of uploads that ended or were stopped, kept until they have ended on their own. The
// list itself is never destroyed: a thread still inside a read when the process ends is left to the
// process's end with what it holds.
RetiredThreads &retiredUploadThreads()
{
    static RetiredThreads *const threads = [] {
        qAddPostRoutine([] { retiredUploadThreads().waitForAll(uploadsEndWaitMs); });
        return new RetiredThreads;
    }();
    return *threads;
}

} // namespace

HttpFileUpload::HttpFileUpload(const TransferRequest &request, std::unique_ptr<QFile> file, Clock &clock, QObject *parent)
    : QObject(parent), m_timeoutMs(request.timeoutMs), m_clock(clock),
      m_thread(new RetiredThreads::Thread(QStringLiteral("upload")))
{
    file->moveToThread(m_thread);
    m_sender = new HttpFileSender(request, std::move(file));
    m_sender->moveToThread(m_thread);
    // Queued: the sender's signals come from its thread. An upload stopped has disconnected, and a
    // signal already on its way finds it ended.
    connect(m_sender, &HttpFileSender::moved, this, [this] { m_lastMovedMs = m_clock.uptimeMs(); });
    connect(m_sender, &HttpFileSender::progressed, this, [this](qint64 sent, qint64 total) {
        if (!m_ended)
            Q_EMIT progressed(sent, total);
    });
    connect(m_sender, &HttpFileSender::finished, this, &HttpFileUpload::end);
    m_lastMovedMs = m_clock.uptimeMs();
    watchIdle(m_timeoutMs);
    m_thread->start();
    QMetaObject::invokeMethod(m_sender, &HttpFileSender::start, Qt::QueuedConnection);
}

HttpFileUpload::~HttpFileUpload()
{
    abort();
}

void HttpFileUpload::abort()
{
    m_ended = true;
    m_idle.stop();
    if (!m_thread)
        return;
    disconnect(m_sender, nullptr, this, nullptr);
    // The sender closes its connection and its file as it goes, on its own thread, which may still be
    // inside a read: this thread never waits for it.
    m_sender->deleteLater();
    retiredUploadThreads().retire(std::exchange(m_thread, nullptr));
    m_sender = nullptr;
}

// One timer for the whole upload: when it fires before the time-out has passed since the last byte
// moved, it waits for the rest.
void HttpFileUpload::watchIdle(qint64 delayMs)
{
    m_idle = m_clock.schedule(delayMs, [this] {
        const qint64 idle = m_clock.uptimeMs() - m_lastMovedMs;
        if (idle >= m_timeoutMs)
            end(TransferResult::failed(QStringLiteral("The upload timed out: nothing moved for %1 s.").arg(m_timeoutMs / 1000)));
        else
            watchIdle(m_timeoutMs - idle);
    });
}

void HttpFileUpload::end(const TransferResult &result)
{
    if (m_ended)
        return;
    abort();
    Q_EMIT finished(result);
}

#include "moc_HttpFileUpload.cpp"
