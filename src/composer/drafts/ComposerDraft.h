#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The composer's unfinished work, on the device only and separately for each account: the picked
// or edited movie ("video.mov"), the caption ("caption.txt") and the picked image ("image.jpg"), in
// "ComposerDrafts/<SHA-256 of the uid>/" below the application-support folder. The uid itself never
// appears in a path. Main thread (copyVideo on any thread); nothing throws.
namespace ComposerDraft {

// The account's folder name: 64 lower-case hexadecimal digits of SHA-256 over the uid's UTF-8 bytes.
QString folderName(const QString &uid);
// The account's draft folder, made when missing and kept out of backups; its path either way.
QString folder(const QString &uid);
// A picked movie becomes the account's draft movie in two steps, so that the copy, seconds for a
// long movie, runs off the main thread. The file at `path` stays where it is.
// copyVideo, any thread: copies the movie at `path` into the account's draft folder `folder` (from
// folder()) as a file of its own, beside the draft, and returns that copy's path; none when it
// failed, and nothing is left. Several copies may run at once. The draft movie itself is not copied.
std::optional<QString> copyVideo(const QString &path, const QString &folder);
// adoptVideo: the copy replaces the draft movie in one rename, so a failure at any step leaves the
// earlier draft as it was; none then, and the copy is gone. Returns the draft's path.
std::optional<QString> adoptVideo(const QString &copy, const QString &uid);
// Removes a copy that is not to be adopted (a later pick came first); any other path is left alone.
void discardCopy(const QString &copy);
// Removes the copies an earlier run left when it ended during one.
void sweepCopies(const QString &uid);
// The account's draft movie, or none.
std::optional<QString> video(const QString &uid);
// Removes the account's draft folder with everything in it, and the caption and image still waiting
// to be written into it; errors are ignored.
void clear(const QString &uid);

// The caption (at most its first 5000 characters) and the image, main thread: each file is written
// on a worker and replaced in one step, the writes of one file in the order asked for
// (DraftFileWriter); a write that fails leaves the earlier file.
void saveCaption(const QString &uid, const QString &caption);
void saveImage(const QString &uid, const QByteArray &jpeg);
// The newest caption and image saved, also while still on their way to the disk (main thread).
// Empty or none when there is no such file or it cannot be read.
QString caption(const QString &uid);
std::optional<QByteArray> image(const QString &uid);

// The longest caption a draft keeps, in characters as a reader counts them.
constexpr int captionLimit = 5000;

} // namespace ComposerDraft
