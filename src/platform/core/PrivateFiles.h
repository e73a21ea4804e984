#pragma once

#include <QByteArray>
#include <QString>

// The local backend's files hold account hashes, mails with verification codes and every document:
// they are made readable by their owner alone (folders 0700, files 0600), temporary twins included.

// Makes `folder` and any missing parents; the folder itself (made now or before) is owner-only.
bool makePrivateFolder(const QString &folder);
// Replaces the file at `path` in one step (a crash leaves the old or the new file), making its folder
// when missing. False, with `error` set, when it failed.
bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error);
// Keeps a copy of the damaged file at `path` beside it ("<name><suffix>", numbered when an older copy
// with other contents is there) and returns the copy's path; empty when no copy could be made. An
// identical copy made before is reused, so that a file that stays damaged is not copied at each start,
// and an older copy is never replaced.
QString keepDamagedCopy(const QString &path, const QString &suffix = QStringLiteral(".damaged"));
// Removes the temporary twins ("<name>.<six letters or digits>") that writes of `path` killed
// between the twin and the replacement left behind; `path` itself and every other name beside it
// stay. Only for a file that no other process writes meanwhile.
void removeLeftoverTwins(const QString &path);
// The same for every file in `folder` whose name matches the regular expression `namePattern`
// (whole name): for a folder of files written alike, whose names are not all known at start.
void removeLeftoverTwinsIn(const QString &folder, const QString &namePattern);
