/*
 * Keeps a table of upload tasks in step with their sending, which a subclass does in send(). A new
 * task is entered in the table and sent from the event loop; the subclass reports its outcome
 * through finish(), which records, delivers and removes it. Tasks found in the table at
 * construction go the same way once the event loop runs.
 */
#include "BackgroundTransferSession.h"

#include "core/Clock.h"

#include <QDir>
#include <QMetaObject>

#include <utility>

namespace {

// An empty path stands for a table without a file. Folder "/data" and identifier "movies" give
// "/data/movies.json".
QString tablePath(const QString &folder, const QString &identifier)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(identifier + QStringLiteral(".json"));
}

} // namespace

// The table's path is built from m_identifier, since the parameter has been moved from by then;
// m_identifier must therefore stay declared before m_table.
BackgroundTransferSession::BackgroundTransferSession(QString identifier, const QString &folder, Clock &clock,
                                                     QObject *parent)
    : QObject(parent), m_identifier(std::move(identifier)), m_clock(clock), m_table(tablePath(folder, m_identifier))
{
    // The ids are noted now, so that an upload started before resumeSaved() runs is not taken for
    // a saved one and sent twice.
    for (const TransferTaskTable::Row &row : m_table.rows())
        m_savedIds.append(row.task.id);
    // Once the subclass is whole and the owner has connected: what the last run left is taken up.
    QMetaObject::invokeMethod(this, &BackgroundTransferSession::resumeSaved, Qt::QueuedConnection);
}

BackgroundTransferSession::~BackgroundTransferSession() = default;

qint64 BackgroundTransferSession::startUpload(TransferRequest request, QString filePath, QString description)
{
    TransferTask task;
    task.request = std::move(request);
    task.filePath = std::move(filePath);
    task.description = std::move(description);
    task.createdAtMs = m_clock.nowMs();
    const qint64 id = m_table.add(task);
    task.id = id;
    // Queued, so the caller has the id before any event about the task. The task is captured by
    // value, and the call is dropped if the session is destroyed first.
    QMetaObject::invokeMethod(this, [this, task] { send(task); }, Qt::QueuedConnection);
    return id;
}

QList<TransferTask> BackgroundTransferSession::allTasks() const
{
    QList<TransferTask> tasks;
    for (const TransferTaskTable::Row &row : m_table.rows())
        tasks.append(row.task);
    return tasks;
}

// The outcome is recorded before it is delivered, so a row left in the completed state can be
// delivered by resumeSaved() in a later run. A second call for the same id finds no row and does
// nothing.
void BackgroundTransferSession::finish(qint64 taskId, const TransferResult &result)
{
    const std::optional<TransferTaskTable::Row> row = m_table.row(taskId);
    if (!row)
        return;
    m_table.complete(taskId, result);
    Q_EMIT completed(row->task, result);
    m_table.remove(taskId);
    // Checked after the removal, so the task just delivered doesn't count.
    if (!m_table.hasRunning())
        Q_EMIT eventsFinished();
}

void BackgroundTransferSession::resumeSaved()
{
    for (const qint64 id : std::exchange(m_savedIds, {})) {
        const std::optional<TransferTaskTable::Row> row = m_table.row(id);
        // The task may have been finished and removed since its id was noted.
        if (!row)
            continue;
        if (row->state == TransferTaskTable::State::completed)
            finish(id, row->result);
        else
            send(row->task);
    }
}

#include "moc_BackgroundTransferSession.cpp"
