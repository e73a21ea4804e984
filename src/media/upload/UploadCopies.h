#pragma once

#include <QSet>
#include <QString>

// The copies of movies that the background upload sends, in the folder "VideoUploads": each named
// by a fresh UUID and ".mp4". Only such names are ever deleted, and only as single files, so a name
// read from a stored task can never reach another file or a folder.
namespace UploadCopies {

// A new name: an upper-case UUID followed by ".mp4".
QString newName();
// Whether `name` is one that newName() makes (any letter case).
bool isCopyName(const QString &name);
// Deletes the copy `name` in `folder`; false, deleting nothing, unless `name` is a copy's name and
// is a plain file there.
bool remove(const QString &folder, const QString &name);
// Deletes every copy in `folder` that `keep` does not name; returns how many went.
int removeAllBut(const QString &folder, const QSet<QString> &keep);

} // namespace UploadCopies
