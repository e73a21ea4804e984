#pragma once

#include "transfers/BackgroundTransferSession.h"

#include <QList>

// A background session that sends nothing: the test ends each task with a status or an error, and
// reports progress and the end of the events itself. Made again over the same folder, it finds the
// tasks the earlier one left, as the app does after a relaunch.
class FakeTransferSession final : public BackgroundTransferSession
{
    Q_OBJECT

public:
    FakeTransferSession(QString identifier, const QString &folder, Clock &clock, QObject *parent = nullptr);

    // The tasks handed to sending, in order, this run's and those taken up from an earlier run.
    const QList<TransferTask> &sent() const { return m_sent; }

    void reportProgress(qint64 taskId, qint64 sentBytes, qint64 expectedBytes);
    void complete(qint64 taskId, int httpStatus);
    void fail(qint64 taskId, const QString &error);
    void finishEvents();

protected:
    void send(const TransferTask &task) override;

private:
    QList<TransferTask> m_sent;
};
