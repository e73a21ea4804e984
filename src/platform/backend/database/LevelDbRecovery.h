#pragma once

#include <QString>

#include <leveldb/status.h>

#include <memory>

namespace leveldb {
class DB;
}

// The steps of opening a LevelDB store that may be damaged (see openLevelDbDocumentStorage).
namespace LevelDbRecovery {

// What reading the store's own logs with their checksums found, before LevelDB reads them (see
// LevelDbLog.h): LevelDB takes a damaged length at the end of a write log or of the manifest for a
// record cut off by a crash and drops it without a word; in the manifest that record may be the one
// that added a table, whose documents are then gone (and the table deleted as unused).
struct LogDamage
{
    QString writeLogs; // what is damaged in the write logs; empty when they read whole
    QString manifest;  // what is damaged in the manifest that CURRENT names; empty when it reads whole
};
LogDamage logDamage(const QString &folder);
// Opens with every check LevelDB offers (paranoid checks: a damaged log or manifest fails the open).
leveldb::Status open(const QString &folder, std::unique_ptr<leveldb::DB> *db);
// Reads every record with its checksums verified; counts the documents among them into `documents`
// when given.
leveldb::Status verifyAll(leveldb::DB &db, qint64 *documents);
// Renames `folder` aside (the name gains ".damaged-<UTC time>"), copies it back to `folder`,
// rewrites the copy's logs from their sound records and lets LevelDB repair the copy. Returns the
// folder that keeps the damaged store, or empty (with `problem` set) when a step failed; the
// damaged store is never deleted.
QString moveAsideAndRepair(const QString &folder, QString *problem);

} // namespace LevelDbRecovery
