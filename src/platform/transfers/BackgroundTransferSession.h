#pragma once

#include "TransferTask.h"
#include "TransferTaskTable.h"

#include <QObject>
#include <QString>

class Clock;

// A session of uploads that outlive the app: each task is saved as it starts, a task cut off by
// the app's end is sent again at the next start, and its completion is delivered once, in the
// process that runs at the time. The owner recognises its tasks by the description it gave them.
// Events arrive on the main thread, never inside the call that started a task.
class BackgroundTransferSession : public QObject
{
    Q_OBJECT

public:
    // One session per identifier; its table lives in `folder` as "<identifier>.json" (in memory when
    // `folder` is empty). `clock` must outlive the session.
    BackgroundTransferSession(QString identifier, const QString &folder, Clock &clock, QObject *parent = nullptr);
    ~BackgroundTransferSession() override;

    const QString &identifier() const { return m_identifier; }

    // Saves the task (its table is written off this thread) and starts sending `filePath` as the body
    // of `request`; returns its id.
    qint64 startUpload(TransferRequest request, QString filePath, QString description);
    // Every task of the session not yet delivered, this run's and those saved by an earlier one.
    QList<TransferTask> allTasks() const;

Q_SIGNALS:
    void progressed(qint64 taskId, qint64 sentBytes, qint64 expectedBytes);
    void completed(const TransferTask &task, const TransferResult &result);
    // Every completion there was to deliver has been delivered: no task is running any more.
    void eventsFinished();

protected:
    // Starts sending a saved task; called from the event loop, also for tasks of an earlier run.
    virtual void send(const TransferTask &task) = 0;
    // Records the outcome, delivers it, then forgets the task.
    void finish(qint64 taskId, const TransferResult &result);
    Clock &clock() const { return m_clock; }
    const TransferTaskTable &table() const { return m_table; }

private:
    void resumeSaved();

    QString m_identifier;
    Clock &m_clock;
    TransferTaskTable m_table;
    // The tasks an earlier run left; only these are taken up again.
    QList<qint64> m_savedIds;
};
