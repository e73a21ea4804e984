#pragma once

#include "TransferTask.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The saved list of a background session's tasks, so that a transfer outlives the app: a task is
// written as it starts, keeps its outcome once it ends until that was delivered, and leaves the
// table after delivery. Each change is written by a thread of the table's own, the whole table at a
// time, in the order of the changes (the newest state wins), so the calling thread never waits for
// the disk; what is not written yet is written before the table goes. In memory when the file path
// is empty. Main thread only.
class TransferTaskTable
{
public:
    enum class State { running, completed };

    struct Row
    {
        TransferTask task;
        State state = State::running;
        TransferResult result;
    };

    // Reads the table at `filePath`. A damaged file is kept beside it (".damaged") and the table
    // starts empty: a broken list must not stop the app, and its files are tidied by their owner.
    explicit TransferTaskTable(QString filePath);
    ~TransferTaskTable();
    TransferTaskTable(const TransferTaskTable &) = delete;
    TransferTaskTable &operator=(const TransferTaskTable &) = delete;

    const QList<Row> &rows() const { return m_rows; }
    std::optional<Row> row(qint64 id) const;

    // Adds a running task under a new id and returns the id.
    qint64 add(TransferTask task);
    void complete(qint64 id, const TransferResult &result);
    void remove(qint64 id);
    bool hasRunning() const;

    // Why the stored table could not be read; empty when it could.
    const QString &loadError() const { return m_loadError; }

private:
    class Writer;

    void load();
    void save();

    QString m_filePath;
    QString m_loadError;
    qint64 m_nextId = 1;
    QList<Row> m_rows;
    std::unique_ptr<Writer> m_writer;
};
