#pragma once

#include <QString>

// The movies the composer works on in the temporary folder, each named by its role, a fresh UUID
// and an extension: "picked-" (a picked movie's private copy, or the JPEG copy of a picked picture
// that the sheet shows), "edited-" (a rendering of the editor), "upload-" (the copy or compressed
// movie that an upload sends), "preview-" (a copy of a movie that the preview players can draw).
// Only such names are ever removed, so no other file of the temporary folder can be reached.
namespace TemporaryMovies {

inline const QString pickedPrefix = QStringLiteral("picked-");
inline const QString editedPrefix = QStringLiteral("edited-");
inline const QString uploadPrefix = QStringLiteral("upload-");
inline const QString previewPrefix = QStringLiteral("preview-");

// A new path in the composer's temporary folder: `prefix`, a UUID in its 36-character form, `extension`
// (with its dot).
QString newPath(const QString &prefix, const QString &extension);
// Whether `fileName` (no folder) is a name newPath() makes, for any of the roles.
bool isTemporaryName(const QString &fileName);
// Removes `path` when it names a temporary movie in the composer's temporary folder; false otherwise.
// Main thread.
bool remove(const QString &path);
// remove() on any thread: `temporary` is the composer's temporary folder as the main thread found it.
bool remove(const QString &path, const QString &temporary);
// Removes every temporary movie left in the temporary folder (by an earlier run that ended before
// it cleaned up); returns how many went. Run once at start, before anything makes new ones.
int sweep();

} // namespace TemporaryMovies
