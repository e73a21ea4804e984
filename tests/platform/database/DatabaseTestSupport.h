#pragma once

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TaskProbe.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// For data-driven tests of queries; declared here once, since a unity batch may hold several of them.
Q_DECLARE_METATYPE(Query)

// Runs `task` to its end and returns the BackendError it failed with, or none when it succeeded.
template <typename T>
std::optional<BackendError> failureOf(QCoro::Task<T> task)
{
    TaskProbe<T> probe(std::move(task));
    if (!probe.waitDone())
        throw std::runtime_error("task did not finish");
    if (!probe.failed())
        return std::nullopt;
    try {
        std::rethrow_exception(probe.error());
    } catch (const BackendError &error) {
        return error;
    }
}

// The database code of a failed task, or -1 when the task succeeded.
template <typename T>
int codeOf(QCoro::Task<T> task)
{
    const auto error = failureOf(std::move(task));
    if (!error)
        return -1;
    if (error->domain() != ErrorDomain::database)
        throw std::runtime_error("error outside the database domain");
    return error->code();
}

inline int code(BackendCode code)
{
    return static_cast<int>(code);
}

inline DocumentPath doc(const QString &path)
{
    return DocumentPath::parse(path);
}

inline CollectionPath collection(const QString &path)
{
    return CollectionPath::parse(path);
}

// Lets the event loop run the queued listener deliveries.
inline void deliverQueued()
{
    QCoreApplication::processEvents();
}

inline QStringList idsOf(const QuerySnapshot &snapshot)
{
    QStringList ids;
    for (const DocumentSnapshot &document : snapshot.documents)
        ids.append(document.id);
    return ids;
}

inline QVariantMap dataOf(DocumentDatabase &db, const QString &path)
{
    return awaitTask(db.getDocument(doc(path))).data;
}

inline bool existsIn(DocumentDatabase &db, const QString &path)
{
    return awaitTask(db.getDocument(doc(path))).exists;
}

// The stores a database test runs on, as global test data: every test function runs on each.
inline void addStoreRows()
{
    QTest::addColumn<bool>("onDisk");
    QTest::newRow("in memory") << false;
    QTest::newRow("LevelDB") << true;
}

// An empty database on the store of the running global row. A LevelDB store lies in a folder of its
// own that lives as long as `folder` holds it.
inline std::unique_ptr<LocalDocumentDatabase> emptyDatabase(Clock &clock, std::unique_ptr<QTemporaryDir> &folder)
{
    QFETCH_GLOBAL(bool, onDisk);
    if (!onDisk)
        return std::make_unique<LocalDocumentDatabase>(clock);
    folder = std::make_unique<QTemporaryDir>();
    return LocalDocumentDatabase::openLevelDb(clock, folder->filePath(QStringLiteral("documents")));
}
