/*
 * Turns a test's calls into the base session's signals and results, while tasks given to send()
 * are only listed.
 */
#include "FakeTransferSession.h"

FakeTransferSession::FakeTransferSession(QString identifier, const QString &folder, Clock &clock, QObject *parent)
    : BackgroundTransferSession(std::move(identifier), folder, clock, parent)
{
}

void FakeTransferSession::reportProgress(qint64 taskId, qint64 sentBytes, qint64 expectedBytes)
{
    Q_EMIT progressed(taskId, sentBytes, expectedBytes);
}

void FakeTransferSession::complete(qint64 taskId, int httpStatus)
{
    // Any status, 500 included, goes in as an answer; a transfer that got none is ended through
    // fail().
    finish(taskId, TransferResult::answered(httpStatus));
}

void FakeTransferSession::fail(qint64 taskId, const QString &error)
{
    finish(taskId, TransferResult::failed(error));
}

void FakeTransferSession::finishEvents()
{
    Q_EMIT eventsFinished();
}

void FakeTransferSession::send(const TransferTask &task)
{
    m_sent.append(task);
}

#include "moc_FakeTransferSession.cpp"
