#pragma once

#include "PendingEdit.h"

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

#include <optional>

// The composer's unfinished work, on the device only and separately for each account: the picked
// or edited movie ("video.mov"), the caption ("caption.txt") and the picked image ("image.jpg"), in
// "ComposerDrafts/<SHA-256 of the uid>/" below the application-support folder. The uid itself never
// appears in a path. Nothing throws. The operations marked "a worker's" touch the disk and take
// the folder's path, found on the main thread (the composer's folders are the platform's, which
// only the main thread reads); the composer reaches the disk only through those marked "main
// thread", which hand the work to a worker (DraftDisk, DraftFileWriter). Those marked "in place" do
// their disk work on the calling main thread, for tests and tools that look at a draft.
namespace ComposerDraft {

// The account's folder name: 64 lower-case hexadecimal digits of SHA-256 over the uid's UTF-8 bytes.
QString folderName(const QString &uid);
// Main thread: the account's draft folder's path; nothing on the disk is looked at or made.
QString folderPath(const QString &uid);
// A worker's: makes the draft folder at `path` (a folderPath()) when missing, and keeps it out of
// backups.
void makeFolder(const QString &path);
// In place: makes the account's draft folder (makeFolder()); its path either way.
QString folder(const QString &uid);
// A picked movie becomes the account's draft movie in two steps, so that the copy, seconds for a
// long movie, runs beside the draft's other work instead of holding it up.
// copyVideo, a worker's: copies the movie at `path` into the account's draft folder `folder` (made
// by makeFolder()) as a file of its own, beside the draft, and returns that copy's path; none when it
// failed, and nothing is left. Several copies may run at once. The draft movie itself is not copied.
// The file at `path` stays where it is.
std::optional<QString> copyVideo(const QString &path, const QString &folder);
// adoptVideo, a worker's: the copy (or an edit rendered into the folder, below) replaces the draft
// movie of the draft folder `folder` in one rename, synced to the disk, so a failure at any step
// leaves the earlier draft as it was; none then, and a copy is gone (an edit stays where it lies).
// Returns the draft's path.
std::optional<QString> adoptVideo(const QString &copy, const QString &folder);
// A worker's: removes a copy that is not to be adopted (a later pick came first), or an edit rendered
// into the draft folder that is not (see below); any other path is left alone.
void discardCopy(const QString &copy);
// A worker's: removes the copies an earlier run left in the draft folder `folder` when it ended
// during one ("incoming-*.mov", and "incoming.mov" of the versions that had a single copy).
void sweepCopies(const QString &folder);

// What became of a movie given to the draft (storeVideo()).
struct StoredVideo
{
    enum class Outcome {
        stored,  // the movie is the draft movie at `path`
        failed,  // it could not be copied or put in place; the earlier draft movie stays
        dropped, // a later movie for the account, or a clear, came first; nothing of it stays
    };
    Outcome outcome = Outcome::failed;
    QString path;
};
// The editor renders a signed-in rider's edit straight into the draft folder, so that a kill at any
// moment after the rendering ends leaves the edit on the disk where the next start finds it, and so
// that it becomes the draft movie by a rename instead of a copy. While it is written it is
// "rendering-<UUID>.mp4", a name the next start removes; once whole, "edited-<UUID>.mp4" (the UUID of
// its pending edit, below), which storeVideo() puts in place and the next start adopts when the app
// ended first.
// A worker's: a new path for a rendering in the draft folder `folder` (made by makeFolder()).
QString newRenderingPath(const QString &folder);
// A worker's: the whole rendering at `rendering` (a newRenderingPath()) is synced to the disk and
// takes its finished name, "edited-<editId>.mp4" (or of the rendering's own UUID without one), which
// is returned; none when that failed, and nothing is left then.
std::optional<QString> finishRendering(const QString &rendering, const QString &editId = {});
// Main thread, at start before any other disk work of the drafts: in every account's draft folder,
// the renderings and copies an earlier run left when it ended mid-way are removed, and the newest
// finished edit it did not put in place becomes the draft movie (older ones go). A pending edit whose
// rendering was finished goes with it; one whose rendering was cut off stays to be made again.
void settleLeftEdits();

// What the rider chose in the editor belongs to the draft from the moment the rider is done: the
// choices wait in the draft folder as a pending edit of the draft movie until its rendering is the
// draft movie. Any movie put in place after it (the edit's own rendering, a later pick) and a clear
// end it; so do the rider taking it back and a rendering that failed.
// Main thread: `edit` of the draft movie of `folder` (a folderPath()) is pending, in turn with the
// draft's other disk work; the draft changes with it (version()).
void keepPendingEdit(const QString &folder, const PendingEdit &edit);
// Main thread: the pending edit `id` of `folder` ends without a rendering; a later one stays. The
// task ends once that is on the disk; it need not be awaited.
QCoro::Task<> dropPendingEdit(QString folder, QString id);
// Whether `path` is the draft movie of the draft folder `folder`, by the names alone.
bool isDraftMovieOf(const QString &path, const QString &folder);
// A worker's: the pending edit of `folder`, none when there is none (or it cannot be read).
std::optional<PendingEdit> pendingEditIn(const QString &folder);
// A worker's: the path the finished rendering of the pending edit `id` takes in `folder`.
QString finishedEditPath(const QString &folder, const QString &id);
// Main thread: the rendering at `rendered` of the pending edit `id` becomes the draft movie of
// `folder` in turn with the draft's other disk work, and the edit ends; when the edit ended before
// (a later movie, a clear), the rendering goes and nothing changes (dropped).
QCoro::Task<StoredVideo> adoptPendingEdit(QString folder, QString rendered, QString id);

// Main thread: makes the movie at `path` the account's draft movie (copyVideo() beside the draft's
// other disk work, adoptVideo() in turn with it; an edit rendered into the account's draft folder is
// not copied but put in place itself). It goes on to its end whoever waits for it: a sheet closed or
// gone with the app's end (finishPendingWork() lets it end), or a rider who signed out, loses no
// edit. Any other file at `path` stays where it is.
QCoro::Task<StoredVideo> storeVideo(QString uid, QString path);

// A draft as the composer shows it.
struct Draft
{
    QString caption;
    std::optional<QString> video;
    std::optional<QByteArray> image;
    // An edit of the movie waits to be rendered (keepPendingEdit()).
    bool editPending = false;
};

// A worker's: the draft in `folder` as the disk holds it: the caption (empty when there is none or
// it cannot be read), the movie's path and the image (none then). Makes nothing.
Draft readDraft(const QString &folder);
// In place: readDraft() of the account's folder, a part each.
std::optional<QString> video(const QString &uid);
QString caption(const QString &uid);
std::optional<QByteArray> image(const QString &uid);

// Main thread: the account's draft as it stands once every save asked for so far is done. It is
// read on a worker in turn with the saves and clears (after `sweep` removed the copies an earlier
// run left, when asked and no movie is on its way to the draft), and the caption and image still on
// their way to the disk are laid over it.
QCoro::Task<Draft> load(QString uid, bool sweep);
// Main thread: removes the account's draft folder with everything in it on a worker, after every
// write of it asked before and instead of those still waiting, and drops a movie still on its way
// to it; errors are ignored. The task ends once the folder is gone (or could not be removed); it
// need not be awaited.
QCoro::Task<> clear(QString uid);

// An account's deletion leaves a note beside the drafts ("<folder name>.deleting" in
// "ComposerDrafts") from before the server is asked until the drafts are gone (clear() removes it) or
// the deletion failed, so that a deletion cut off by the app's end is finished at the next start.
// noteDeletion, main thread: the task ends once the note is on the disk, in turn with the draft's
// other disk work. dropDeletionNote, main thread: the deletion failed; the drafts stay.
QCoro::Task<> noteDeletion(QString uid);
void dropDeletionNote(const QString &uid);
// Main thread, at start once the session is known, with the account signed in then (none: nobody):
// the drafts of every other noted account go with their note, as that account is gone; the note of
// the signed-in account goes alone, as its deletion did not happen.
void settleDeletions(const std::optional<QString> &signedIn);

// Main thread: the version of the account's draft as this run last changed it. Every change asked
// for (a caption, an image, a movie given to it) and every clear gives the draft a new version,
// never one it had before. A publish takes the version of the draft it sends along.
quint64 version(const QString &uid);
// Main thread: clear() once the draft of version `published` is out, unless the draft was changed
// since: a draft the rider began or changed after the publish took it is left whole. While the draft
// is held, the clear waits for the last release, and happens then only if the draft is still unchanged.
void clearPublished(const QString &uid, quint64 published);
// Main thread: the video editor works on the account's draft movie from hold() to release(): it
// keeps the movie to render from, and an edit finished meanwhile becomes the next draft.
void hold(const QString &uid);
void release(const QString &uid);

// The caption (at most its first 5000 characters) and the image, main thread: each file is written
// on a worker and replaced in one step, the writes of one file in the order asked for
// (DraftFileWriter); a write that fails leaves the earlier file.
void saveCaption(const QString &uid, const QString &caption);
void saveImage(const QString &uid, const QByteArray &jpeg);

// The longest caption a draft keeps, in characters as a reader counts them.
constexpr int captionLimit = 5000;

} // namespace ComposerDraft
