#pragma once

#include "DocumentPath.h"

#include <QList>
#include <QVariantMap>

// How `set` treats a document that exists: replace it whole, or merge the given fields into it
// (nested maps merge key by key; FieldValue::deleteField() removes a field).
enum class SetMode { Overwrite, Merge };

// Writes that the database commits together: all of them or none. At most 500 writes.
class WriteBatch
{
public:
    struct Write
    {
        enum class Kind {
            Set,    // replace the document (create it when missing)
            Merge,  // merge into the document (create it when missing)
            Update, // change fields of an existing document; keys are dotted field paths
            Create, // create the document; fails with AlreadyExists when it exists
            Delete, // remove the document (nothing happens when it is missing)
            DeleteExisting, // remove the document; fails with NotFound when it is missing
        };

        Kind kind = Kind::Set;
        DocumentPath path;
        QVariantMap data;
    };

    static constexpr int maxWrites = 500;

    WriteBatch &set(DocumentPath path, QVariantMap data, SetMode mode = SetMode::Overwrite);
    // Keys are dotted field paths: "readAt.<uid>" changes one entry of the map "readAt". Fails the
    // batch with NotFound when the document does not exist.
    WriteBatch &update(DocumentPath path, QVariantMap fields);
    WriteBatch &create(DocumentPath path, QVariantMap data);
    WriteBatch &deleteDocument(DocumentPath path);
    // Fails the batch with NotFound when the document does not exist: a batch that must undo exactly
    // what another one created (a pair of edges and their counters) applies once or not at all.
    WriteBatch &deleteExisting(DocumentPath path);

    const QList<Write> &writes() const { return m_writes; }
    qsizetype size() const { return m_writes.size(); }
    bool isEmpty() const { return m_writes.isEmpty(); }

private:
    QList<Write> m_writes;
};
