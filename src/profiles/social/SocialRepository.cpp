/*
 * Reads and writes the follow and block graph through free coroutines, to which the class
 * forwards. A write first settles who the rider is and whether the ids are usable, then changes
 * the database, then tells SocialGraphChanges. Follows and unfollows also queue per pair of
 * riders, so that the check of the edge and the batch that relies on it are not interleaved with
 * another change of that pair in this process.
 */
#include "SocialRepository.h"

#include "SerialTurns.h"
#include "SocialBatches.h"
#include "SocialGraphChanges.h"
#include "SocialGraphError.h"
#include "SocialIds.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

namespace {

DocumentDatabase &database()
{
    return *Platform::current().backend().database;
}

void requireValid(const QString &uid)
{
    if (!SocialIds::isValidUid(uid))
        throw SocialGraphError::invalidUid();
}

// The signed-in rider for a write about `other`: refuses while nobody is signed in, for an
// unusable id and, unless `selfAllowed`, for the rider's own id.
QString writerFor(const QString &other, bool selfAllowed)
{
    // Comes first, so an unusable id is reported as such even while nobody is signed in.
    requireValid(other);
    const std::optional<QString> me = SocialIds::signedInRider();
    if (!me)
        throw SocialGraphError::notSignedIn();
    // The rider's own id goes into document paths as well, so it has to pass the same check.
    requireValid(*me);
    if (!selfAllowed && *me == other)
        throw SocialGraphError::ownProfile();
    return *me;
}

// Follows and unfollows of one pair of riders, one at a time in the process.
struct FollowTurns
{
    // Wrapped in a type of its own because the platform's shared objects are asked for by type;
    // other users of SerialTurns keep separate queues.
    SerialTurns turns;
};

QString pairKey(const QString &me, const QString &target)
{
    // ">" cannot occur in a valid id, so two pairs never share a key. The key has a direction:
    // "a>b" and "b>a" do not wait for each other.
    return me + QLatin1Char('>') + target;
}

QCoro::Task<bool> edgeExists(QString me, QString target)
{
    // One side is enough to look at, because the batches create and delete both sides together.
    const DocumentSnapshot edge = co_await database().getDocument(SocialIds::followerEdge(target, me));
    co_return edge.exists;
}

QCoro::Task<bool> changeFollow(QString target, bool follow)
{
    // Fixed before the wait: if the account changes while this call queues, it still acts for the
    // rider who asked.
    const QString me = writerFor(target, false);
    SerialTurns &turns = Platform::current().shared<FollowTurns>().turns;
    const QString key = pairKey(me, target);
    SerialTurns::Wait wait = turns.wait(key);
    co_await wait;
    // Must directly follow the wait. Its destructor passes the turn on at every exit, including
    // the early return and an exception; without it the key would stay taken and later calls for
    // the pair would wait forever.
    const SerialTurns::Held held(turns, key);

    // The edge is already as wished, for example a follow of a rider who is followed: no batch is
    // sent and the counters stay. The signal still goes out, so a screen with an old state catches
    // up.
    if (co_await edgeExists(me, target) == follow) {
        Q_EMIT SocialGraphChanges::shared().followChanged(me, target, follow);
        co_return false;
    }
    // The clock is read after the wait, so the stored time is that of the write and not of the
    // request.
    WriteBatch batch = follow ? SocialBatches::follow(me, target, Platform::current().clock().nowMs())
                              : SocialBatches::unfollow(me, target);
    try {
        co_await database().commit(std::move(batch));
    } catch (const BackendError &error) {
        // Another device of the rider got there first: the edge is as wished, and nothing moved.
        const bool raced = error.is(ErrorDomain::database, follow ? BackendCode::AlreadyExists : BackendCode::NotFound);
        // The expected code depends on the direction. For a follow, NotFound means a missing rider
        // document, so it is passed on to the caller.
        if (!raced)
            throw;
    }
    const bool changed = co_await edgeExists(me, target) == follow;
    Q_EMIT SocialGraphChanges::shared().followChanged(me, target, follow);
    co_return changed;
}

QCoro::Task<QStringList> idsBelow(QString uid, QString collection)
{
    // Needs no sign-in, as the list may be any rider's; the id is checked because it goes into the
    // path.
    requireValid(uid);
    const QuerySnapshot documents = co_await database().getDocuments(Query(SocialIds::userDocument(uid).collection(collection)));
    QStringList ids;
    ids.reserve(documents.documents.size());
    // The document id is itself the other rider's id, so the fields of the edge are not needed.
    for (const DocumentSnapshot &document : documents.documents)
        ids.append(document.id);
    co_return ids;
}

QCoro::Task<QSet<QString>> readBlocked()
{
    QSet<QString> blocked;
    const std::optional<QString> me = SocialIds::signedInRider();
    if (!me)
        co_return blocked;
    // The record id holds both riders, so the rider's own blocks are found by field. The name must
    // match the one `blockData` writes.
    const Query query = Query(CollectionPath(QStringLiteral("blockedUsers")))
                            .where(QStringLiteral("currentUserId"), Query::Op::Equal, *me);
    const QuerySnapshot documents = co_await database().getDocuments(query);
    for (const DocumentSnapshot &document : documents.documents) {
        // A record without a readable "blockedUserId" is skipped, and the rest still count.
        if (const std::optional<QString> uid = str(document.data, QStringLiteral("blockedUserId")))
            blocked.insert(*uid);
    }
    co_return blocked;
}

QCoro::Task<QSet<QString>> readFollowing()
{
    const std::optional<QString> me = SocialIds::signedInRider();
    if (!me)
        co_return QSet<QString>();
    const QStringList ids = co_await idsBelow(*me, QStringLiteral("following"));
    // The set drops the order in which the backend gave the ids.
    co_return QSet<QString>(ids.cbegin(), ids.cend());
}

QCoro::Task<bool> readIsFollowing(QString target)
{
    // An unusable id throws even while nobody is signed in; with a usable one the answer is then
    // false.
    requireValid(target);
    const std::optional<QString> me = SocialIds::signedInRider();
    if (!me)
        co_return false;
    co_return co_await edgeExists(*me, target);
}

QVariantMap blockData(const QString &me, const QString &blocked, qint64 now)
{
    return {{QStringLiteral("currentUserId"), me},
            {QStringLiteral("blockedUserId"), blocked},
            {QStringLiteral("createdAtEpochMillis"), now}};
}

QCoro::Task<> writeBlock(QString blocked)
{
    const QString me = writerFor(blocked, false);
    // Blocking the same rider again writes to the same record and renews its time. The signal
    // below follows the finished write, so a failure that throws announces nothing.
    co_await database().set(SocialIds::blockRecord(me, blocked), blockData(me, blocked, Platform::current().clock().nowMs()));
    Q_EMIT SocialGraphChanges::shared().blockChanged(me, blocked, true);
}

QCoro::Task<> removeBlock(QString blocked)
{
    const QString me = writerFor(blocked, true);
    co_await database().deleteDocument(SocialIds::blockRecord(me, blocked));
    Q_EMIT SocialGraphChanges::shared().blockChanged(me, blocked, false);
}

} // namespace

QCoro::Task<QSet<QString>> SocialRepository::getBlockedUids() const
{
    // The members are no coroutines themselves: they return the helper's task, which holds its own
    // copies of the arguments and no pointer to the repository. The instance may therefore go away
    // while the work runs.
    return readBlocked();
}

QCoro::Task<> SocialRepository::unblockUser(QString blockedUid) const
{
    return removeBlock(std::move(blockedUid));
}

QCoro::Task<QSet<QString>> SocialRepository::getFollowingUids() const
{
    return readFollowing();
}

QCoro::Task<bool> SocialRepository::unfollow(QString targetUid) const
{
    return changeFollow(std::move(targetUid), false);
}

QCoro::Task<bool> SocialRepository::follow(QString targetUid) const
{
    return changeFollow(std::move(targetUid), true);
}

QCoro::Task<> SocialRepository::blockUser(QString blockedUid) const
{
    return writeBlock(std::move(blockedUid));
}

QCoro::Task<QStringList> SocialRepository::getFollowerUids(QString of) const
{
    return idsBelow(std::move(of), QStringLiteral("followers"));
}

QCoro::Task<QStringList> SocialRepository::getFollowingUids(QString of) const
{
    return idsBelow(std::move(of), QStringLiteral("following"));
}

QCoro::Task<bool> SocialRepository::isFollowing(QString targetUid) const
{
    return readIsFollowing(std::move(targetUid));
}
