#pragma once

#include "TransferTask.h"

#include <QList>
#include <QString>

#include <optional>

// The saved list of a background session's tasks, so that a transfer outlives the app: a task is
// written before it starts, keeps its outcome once it ends until that was delivered, and leaves
// the table after delivery. In memory when the file path is empty. Main thread only.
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
    void load();
    void save() const;

    QString m_filePath;
    QString m_loadError;
    qint64 m_nextId = 1;
    QList<Row> m_rows;
};
