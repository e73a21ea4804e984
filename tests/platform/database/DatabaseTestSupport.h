#pragma once

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "testing/TaskProbe.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <exception>
#include <optional>
#include <stdexcept>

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
