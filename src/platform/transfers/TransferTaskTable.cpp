/*
 * Keeps the rows in memory and saves them as one JSON object. Each change goes through save(),
 * which builds the whole table on the calling thread and hands it to Writer; Writer's thread then
 * puts the newest one on disk. Only the handed-over table is shared between the two threads, under
 * Writer's lock, while the rows stay with the caller. Loading happens once, in the constructor,
 * before a writer exists.
 */
#include "TransferTaskTable.h"

#include "backend/local/JsonFile.h"
#include "core/PrivateFiles.h"
#include "device/LatestStateWriter.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>
#include <mutex>

Q_LOGGING_CATEGORY(transferLog, "quillmere.platform.transfers")

namespace {

std::optional<TransferTaskTable::Row> rowFromJson(const QJsonObject &object)
{
    const std::optional<TransferRequest> request = TransferRequest::fromJson(object.value(QStringLiteral("request")).toObject());
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue file = object.value(QStringLiteral("file"));
    const QJsonValue description = object.value(QStringLiteral("description"));
    const QJsonValue state = object.value(QStringLiteral("state"));
    // Ids start at 1, so a smaller one marks a damaged row. A missing createdAtMs is not refused
    // and reads as 0.
    if (!request || !id.isDouble() || id.toDouble() < 1 || !file.isString() || !description.isString())
        return std::nullopt;
    TransferTaskTable::Row row;
    row.task.id = qint64(id.toDouble());
    row.task.request = *request;
    row.task.filePath = file.toString();
    row.task.description = description.toString();
    row.task.createdAtMs = qint64(object.value(QStringLiteral("createdAtMs")).toDouble());
    if (state == QStringLiteral("completed")) {
        row.state = TransferTaskTable::State::completed;
        // A missing status reads as 0, the same value a result has when no answer arrived.
        row.result.httpStatus = object.value(QStringLiteral("status")).toInt();
        if (const QJsonValue error = object.value(QStringLiteral("error")); error.isString())
            row.result.error = error.toString();
    } else if (state != QStringLiteral("running")) {
        // An unknown state makes the row damaged, which in load() gives up the whole table.
        return std::nullopt;
    }
    return row;
}

QJsonObject rowToJson(const TransferTaskTable::Row &row)
{
    QJsonObject object{{QStringLiteral("id"), double(row.task.id)},
                       {QStringLiteral("request"), row.task.request.toJson()},
                       {QStringLiteral("file"), row.task.filePath},
                       {QStringLiteral("description"), row.task.description},
                       {QStringLiteral("createdAtMs"), double(row.task.createdAtMs)}};
    // A running row has no outcome yet, so neither status nor error is written for it.
    if (row.state == TransferTaskTable::State::running) {
        object.insert(QStringLiteral("state"), QStringLiteral("running"));
        return object;
    }
    object.insert(QStringLiteral("state"), QStringLiteral("completed"));
    object.insert(QStringLiteral("status"), row.result.httpStatus);
    if (row.result.error)
        object.insert(QStringLiteral("error"), *row.result.error);
    return object;
}

} // namespace

// Writes the newest table handed to it on its own thread: a write ends with a sync of the disk, which
// a disk busy with a movie can hold for seconds.
class TransferTaskTable::Writer
{
public:
    explicit Writer(QString filePath) : m_filePath(std::move(filePath)) {}

    void write(QJsonObject table)
    {
        {
            // The lock covers only the exchange of the table, never the disk write, so the caller
            // can't be held up by a slow disk. A table not yet picked up is simply replaced.
            const std::lock_guard lock(m_lock);
            m_table = std::move(table);
        }
        // Called after the table is stored, so a save it sets off finds the new state, and outside
        // the lock that save() takes.
        m_thread.changed();
    }

private:
    bool save()
    {
        QJsonObject table;
        {
            const std::lock_guard lock(m_lock);
            // Copying a QJsonObject shares its data, which keeps the time under the lock short.
            table = m_table;
        }
        QString error;
        if (writeJsonObject(m_filePath, table, &error))
            return true;
        qCWarning(transferLog) << "the transfer table was not saved:" << error;
        return false;
    }

    const QString m_filePath;
    std::mutex m_lock;
    QJsonObject m_table;
    // Last: its end writes what is unsaved while the rest is still there.
    LatestStateWriter m_thread{[this] { return save(); }, std::chrono::milliseconds(0)};
};

TransferTaskTable::TransferTaskTable(QString filePath) : m_filePath(std::move(filePath))
{
    load();
    if (!m_filePath.isEmpty())
        m_writer = std::make_unique<Writer>(m_filePath);
}

// Defined here because the unique_ptr needs the complete Writer to delete it, and the header only
// declares that class.
TransferTaskTable::~TransferTaskTable() = default;

void TransferTaskTable::load()
{
    if (m_filePath.isEmpty())
        return;
    removeLeftoverTwins(m_filePath);
    const std::optional<QJsonObject> root = readJsonObject(m_filePath, &m_loadError);
    QList<Row> rows;
    qint64 nextId = 1;
    if (root) {
        // The next id is saved apart from the tasks because delivered tasks leave the table: once
        // task 7 is removed, the next one is still 8.
        nextId = qint64(root->value(QStringLiteral("nextId")).toDouble(1));
        for (const QJsonValue &entry : root->value(QStringLiteral("tasks")).toArray()) {
            const std::optional<Row> row = rowFromJson(entry.toObject());
            if (!row) {
                // One damaged row stops the reading. Rows and next id sit in locals until the end,
                // so the table is taken over whole or not at all.
                m_loadError = QStringLiteral("a task of %1 is damaged").arg(m_filePath);
                break;
            }
            rows.append(*row);
            // Guards against a saved next id that is too low: 4 with a task 9 in the list becomes
            // 10.
            nextId = std::max(nextId, row->task.id + 1);
        }
    }
    // No root and no error is not damage: the table then starts empty, with next id 1, and no copy
    // is kept.
    if (!m_loadError.isEmpty()) {
        qCWarning(transferLog) << "starting with an empty transfer table:" << m_loadError;
        keepDamagedCopy(m_filePath);
        return;
    }
    m_rows = rows;
    m_nextId = nextId;
}

void TransferTaskTable::save()
{
    // Without a file path there is no writer, and the rows live in memory only.
    if (!m_writer)
        return;
    QJsonArray tasks;
    for (const Row &row : m_rows)
        tasks.append(rowToJson(row));
    m_writer->write({{QStringLiteral("nextId"), double(m_nextId)}, {QStringLiteral("tasks"), tasks}});
}

std::optional<TransferTaskTable::Row> TransferTaskTable::row(qint64 id) const
{
    for (const Row &row : m_rows) {
        if (row.task.id == id)
            return row;
    }
    return std::nullopt;
}

qint64 TransferTaskTable::add(TransferTask task)
{
    // Overwrites whatever id the caller left in the task.
    task.id = m_nextId++;
    m_rows.append(Row{task, State::running, {}});
    save();
    return task.id;
}

// An unknown id changes no row, though the table is still saved.
void TransferTaskTable::complete(qint64 id, const TransferResult &result)
{
    for (Row &row : m_rows) {
        if (row.task.id == id) {
            row.state = State::completed;
            row.result = result;
        }
    }
    save();
}

void TransferTaskTable::remove(qint64 id)
{
    m_rows.removeIf([id](const Row &row) { return row.task.id == id; });
    save();
}

bool TransferTaskTable::hasRunning() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.state == State::running; });
}
