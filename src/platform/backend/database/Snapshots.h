#pragma once

#include "DocumentPath.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// One document as read at one moment.
struct DocumentSnapshot
{
    QString id;
    DocumentPath path;
    // False when no document is stored at `path` (never written, or deleted).
    bool exists = false;
    // The fields; empty when the document does not exist.
    QVariantMap data;
};

// How one document of a query's result changed since the listener's previous snapshot.
struct DocumentChange
{
    enum class Type { Added, Modified, Removed };

    Type type = Type::Added;
    DocumentSnapshot document;
    // Its place in the previous result (-1 when added) and in this one (-1 when removed).
    int oldIndex = -1;
    int newIndex = -1;
};

// The result of a query: the documents in query order, and what changed since the listener's
// previous snapshot (for a one-off read or a listener's first snapshot, every document is added).
struct QuerySnapshot
{
    QList<DocumentSnapshot> documents;
    QList<DocumentChange> changes;

    bool isEmpty() const { return documents.isEmpty(); }
    qsizetype size() const { return documents.size(); }
};

// What changed from the result `before` to the result `after` (documents matched by id): removals
// first in their old order, then additions and modifications in the new order. A document whose
// fields are identical in both is unchanged, wherever it moved.
QList<DocumentChange> changesBetween(const QList<DocumentSnapshot> &before, const QList<DocumentSnapshot> &after);
