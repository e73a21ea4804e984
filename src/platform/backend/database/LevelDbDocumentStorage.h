#pragma once

#include "DocumentStorage.h"

#include <QString>

#include <memory>
#include <optional>

// What opening a damaged document store did: the damaged store was moved aside unchanged, a copy of
// it was repaired, and the database goes on with what the copy held.
struct DocumentStoreRecovery
{
    QString keptAt;              // the folder that now holds the damaged store, as it was
    QString damage;              // what was found damaged (LevelDB's words)
    qint64 recoveredDocuments = 0; // documents of every collection in the repaired store
    // Whether the repair had to leave records out (of a write log or a table): a document may then
    // be back in an earlier version, or back after its deletion. Not when only the manifest was
    // damaged: the repair rebuilds it from the tables and logs, which hold everything.
    bool changesLost = true;

    // One sentence for the rider, in German or English.
    QString describe(bool german) const;
};

// Documents in a LevelDB database in `folder` (made when missing, owner-only), one record per
// document, keyed by collection path and id (UTF-8) so that a collection's documents lie side by
// side, and an index entry for every field of every document (LevelDbIndexes), so that queries
// read only the documents they may return. A batch of changes is
// one LevelDB write batch, index entries included. Every read verifies LevelDB's checksums; a record
// that fails them is reported as DataLoss, never skipped. A record whose checksums hold but that does
// not read whole is set aside as DocumentStorage says, with a warning.
//
// Opening checks the write logs, the manifest and every table. A damaged store is moved aside (never
// deleted), a copy of it is repaired from the records whose checksums hold, and the repaired copy is
// opened in its place; `recovery` (when given) then says what happened, so that the rider can be
// told. A store without complete indexes (written before they existed, or just repaired) is indexed
// anew. Throws BackendError when the database cannot be opened: Unavailable when it is locked or the
// folder cannot be used, DataLoss when even the repaired copy cannot be opened.
std::unique_ptr<DocumentStorage> openLevelDbDocumentStorage(const QString &folder,
                                                            std::optional<DocumentStoreRecovery> *recovery = nullptr);
