#pragma once

#include "DocumentPath.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// Where the local database keeps its documents: in memory for tests, in LevelDB for the app. The
// database's logic (writes, queries, listeners) is the same over both.
class DocumentStorage
{
public:
    struct Change
    {
        DocumentPath path;
        std::optional<QVariantMap> data; // none removes the document
    };

    using Visitor = std::function<void(const QString &id, const QVariantMap &data)>;

    virtual ~DocumentStorage() = default;

    // The document at `path`, or none. Throws BackendError (DataLoss) when its record is unreadable.
    virtual std::optional<QVariantMap> read(const DocumentPath &path) = 0;
    // Calls `visit` for every document directly in `collection` (not in its sub-collections), in no
    // particular order. Throws BackendError (DataLoss) at an unreadable record.
    virtual void forEach(const CollectionPath &collection, const Visitor &visit) = 0;
    // Applies every change or none. Throws BackendError when the changes could not be stored.
    virtual void apply(const QList<Change> &changes) = 0;
};

// Documents in memory; gone with the object.
std::unique_ptr<DocumentStorage> makeMemoryDocumentStorage();
