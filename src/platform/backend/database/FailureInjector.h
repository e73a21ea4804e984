#pragma once

#include "backend/BackendError.h"

#include <QList>
#include <QString>

#include <optional>

// What a test makes fail in the local database.
enum class DatabaseOperation {
    Read,   // getDocument (matched on the document path), getDocuments (on the collection path)
    Write,  // each write of set, update, deleteDocument and commit (on the document path)
    Listen, // attaching a listener (on the document path, or a query's collection path)
};

// Failures that tests arm: the next `count` operations of a kind whose path matches a pattern fail
// with a code. In a pattern "*" stands for any text within one path segment: "users/*" matches
// "users/abc" but not "users/abc/following/x".
class FailureInjector
{
public:
    void add(DatabaseOperation operation, const QString &pathPattern, BackendCode code, int count);
    // The armed failure for this operation on `path`, used up by one; none when nothing matches.
    std::optional<BackendError> take(DatabaseOperation operation, const QString &path);
    void clear();

    static bool matches(const QString &pattern, const QString &path);

private:
    struct Armed
    {
        DatabaseOperation operation;
        QString pattern;
        BackendCode code;
        int remaining;
    };

    QList<Armed> m_armed;
};
