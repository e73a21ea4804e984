#pragma once

#include <QByteArray>
#include <QList>

// LevelDB's write log, read and written by us. LevelDB itself accepts a log whose last record
// claims more bytes than the file holds as a write cut off by a crash, and silently drops that
// record and every one after it: one damaged length byte loses writes without a word. The store
// checks its logs with this reader before LevelDB sees them, and rewrites a damaged log from the
// records whose checksums hold before it lets LevelDB repair the store.
namespace LevelDbLog {

struct Contents
{
    QList<QByteArray> records; // the whole records whose checksums hold, in order
    bool damaged = false;      // some bytes could not be read as records (the records are still listed)
};

Contents read(const QByteArray &log);
// A log that holds exactly `records`.
QByteArray write(const QList<QByteArray> &records);

} // namespace LevelDbLog
