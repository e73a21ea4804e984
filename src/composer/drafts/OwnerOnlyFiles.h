#pragma once

#include <QByteArray>
#include <QString>

// The composer's files hold a rider's unpublished work: like the rest of the data folder they are
// readable by their owner alone (files 0600), whatever the permissions of the file the rider picked
// and whatever file-creation mask the process runs with. Any thread.
namespace OwnerOnlyFiles {

// Copies `from` to the new file `to`, which must not exist yet; `to` is owner-only before it holds
// a byte. On failure nothing is left at `to` and `error` (may be null) says why.
bool copy(const QString &from, const QString &to, QString *error = nullptr);
// Gives the file `from` (owner-only itself) the second name `to`, which must not exist yet, where the
// file system allows (one file under two names: nothing is copied, and either name may go or be
// replaced without touching the other's content); copies it as copy() does elsewhere.
bool linkOrCopy(const QString &from, const QString &to, QString *error = nullptr);
// Writes `bytes` to the new file `to` in the same way.
bool write(const QString &to, const QByteArray &bytes);

} // namespace OwnerOnlyFiles
