#include "SocialGraphRules.h"

#include "RiderBlocks.h"
#include "SocialIds.h"

#include "backend/FieldValue.h"
#include "text/DictionaryReaders.h"

#include <QSet>

namespace {

const QString followerCount = QStringLiteral("followerCount");
const QString followingCount = QStringLiteral("followingCount");
const QString createdAt = QStringLiteral("createdAtEpochMillis");
const QStringList counterFields{followerCount, followingCount};

using Kind = WriteBatch::Write::Kind;

[[noreturn]] void deny()
{
    throw BackendError(ErrorDomain::database, BackendCode::PermissionDenied,
                       QStringLiteral("Missing or insufficient permissions."));
}

// The two riders a block record names by its id, "<blocker>_<blocked>"; none for any other id.
QStringList ridersOfBlock(const DocumentSnapshot &record)
{
    const QStringList riders = record.id.split(QLatin1Char('_'));
    if (riders.size() != 2 || !SocialIds::isValidUid(riders.at(0)) || !SocialIds::isValidUid(riders.at(1)))
        return {};
    return riders;
}

// One follow edge as a batch writes it: who follows whom, and whether it comes or goes.
struct Edge
{
    QString follower;
    QString followed;
    bool created = false;

    bool operator==(const Edge &) const = default;
};

size_t qHash(const Edge &edge, size_t seed = 0)
{
    return qHashMulti(seed, edge.follower, edge.followed, edge.created);
}

// "users/<a>/following/<b>" or "users/<b>/followers/<a>", and which side it is.
std::optional<std::pair<Edge, bool>> edgeOf(const WriteBatch::Write &write)
{
    const QStringList segments = write.path.toString().split(QLatin1Char('/'));
    if (segments.size() != 4 || segments.at(0) != QLatin1String("users"))
        return std::nullopt;
    const bool followingSide = segments.at(2) == QLatin1String("following");
    if (!followingSide && segments.at(2) != QLatin1String("followers"))
        return std::nullopt;
    Edge edge;
    edge.follower = followingSide ? segments.at(1) : segments.at(3);
    edge.followed = followingSide ? segments.at(3) : segments.at(1);
    edge.created = write.kind == Kind::Create;
    return std::make_pair(edge, followingSide);
}

bool isUserDocument(const WriteBatch::Write &write, QString *uid)
{
    const QStringList segments = write.path.toString().split(QLatin1Char('/'));
    if (segments.size() != 2 || segments.at(0) != QLatin1String("users"))
        return false;
    *uid = segments.at(1);
    return true;
}

// A whole number as the database stores it.
bool isTimestamp(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}

// One counter of one rider's record: "users/<uid>" field.
struct Counter
{
    QString uid;
    QString field;

    bool operator==(const Counter &) const = default;
};

size_t qHash(const Counter &counter, size_t seed = 0)
{
    return qHashMulti(seed, counter.uid, counter.field);
}

// The counters with their summed steps, leaving out those that add up to nothing.
QHash<Counter, qint64> withoutZeros(const QHash<Counter, qint64> &sums)
{
    QHash<Counter, qint64> moved;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        if (it.value() != 0)
            moved.insert(it.key(), it.value());
    }
    return moved;
}

std::optional<qint64> incrementOf(const QVariant &value)
{
    const FieldValue *fieldValue = FieldValue::from(value);
    if (!fieldValue || fieldValue->kind != FieldValue::Kind::Increment
        || fieldValue->operand.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return fieldValue->operand.toLongLong();
}

void checkBlockRecord(const WriteBatch::Write &write, const QString &caller)
{
    const QString id = write.path.id();
    const QString prefix = caller + QLatin1Char('_');
    const QString blocked = id.mid(prefix.size());
    if (caller.isEmpty() || !id.startsWith(prefix) || !SocialIds::isValidUid(blocked) || blocked == caller)
        deny();
    if (write.kind == Kind::Delete || write.kind == Kind::DeleteExisting)
        return;
    const QVariantMap &data = write.data;
    const bool wellFormed = (write.kind == Kind::Set || write.kind == Kind::Create) && data.size() == 3
                            && str(data, QStringLiteral("currentUserId")) == caller
                            && str(data, QStringLiteral("blockedUserId")) == blocked && isTimestamp(data.value(createdAt));
    if (!wellFormed)
        deny();
}

} // namespace

// A list (queried, listened to, or read entry by entry) is read as its owner's choice allows; a rider
// may always read an entry that names themselves, which is how they ask whether they follow somebody.
QCoro::Task<> checkFollowListRead(DocumentDatabase &store, RuledDocumentDatabase::Read read, QString caller)
{
    if (!read.query && !read.document)
        co_return;
    QStringList segments = (read.query ? read.query->collection().toString() : read.document->toString())
                               .split(QLatin1Char('/'));
    // The entry's id: the rider it names beside the list's owner.
    const QString named = read.query || segments.size() != 4 ? QString() : segments.takeLast();
    if (segments.size() != 3 || segments.at(0) != QLatin1String("users")
        || (segments.at(2) != QLatin1String("followers") && segments.at(2) != QLatin1String("following")))
        co_return;
    const QString owner = segments.at(1);
    if (caller == owner || (!caller.isEmpty() && named == caller))
        co_return;
    const DocumentSnapshot ownerDocument = co_await store.getDocument(SocialIds::userDocument(owner));
    const QString visibility = str(ownerDocument.data, QStringLiteral("followListVisibility")).value_or(QStringLiteral("EVERYONE"));
    if (visibility == QLatin1String("EVERYONE"))
        co_return;
    if (visibility == QLatin1String("FOLLOWERS") && SocialIds::isValidUid(caller)) {
        const DocumentSnapshot edge = co_await store.getDocument(SocialIds::followerEdge(owner, caller));
        if (edge.exists)
            co_return;
    }
    deny();
}

void registerSocialGraphRules(RuledDocumentDatabase &rules, DocumentDatabase &store)
{
    rules.addBatchRule([store = &store](QList<WriteBatch::Write> writes, QString caller) {
        return checkSocialGraphWrites(*store, std::move(writes), std::move(caller));
    });
    rules.addReadRule([store = &store](RuledDocumentDatabase::Read read, QString caller) {
        return checkFollowListRead(*store, std::move(read), std::move(caller));
    });
    // What a block hides from either rider (a position in a chat) leaves or comes back to their open
    // listeners at once, not with the next change of what they listen to.
    rules.addDependency(SocialIds::blockRecords(), ridersOfBlock);
}

QCoro::Task<> checkSocialGraphWrites(DocumentDatabase &store, QList<WriteBatch::Write> writes, QString caller)
{
    // The edges of the batch, each side seen, and the counter changes they ask for.
    QHash<Edge, QList<bool>> sides;
    QHash<Edge, QVariantMap> edgeData;
    QList<WriteBatch::Write> userWrites;
    for (const WriteBatch::Write &write : std::as_const(writes)) {
        if (const std::optional<std::pair<Edge, bool>> found = edgeOf(write)) {
            const Edge &edge = found->first;
            const bool allowedKind = write.kind == Kind::Create || write.kind == Kind::DeleteExisting;
            if (!allowedKind || caller.isEmpty() || edge.follower != caller || edge.followed == caller
                || !SocialIds::isValidUid(edge.followed))
                deny();
            if (edge.created && (write.data.size() != 1 || !isTimestamp(write.data.value(createdAt))))
                deny();
            if (sides[edge].contains(found->second))
                deny();
            sides[edge].append(found->second);
            // Both sides of a new edge carry the same time stamp.
            if (edgeData.contains(edge) && edgeData.value(edge) != write.data)
                deny();
            edgeData.insert(edge, write.data);
            continue;
        }
        QString uid;
        if (isUserDocument(write, &uid)) {
            userWrites.append(write);
            continue;
        }
        if (write.path.toString().startsWith(QLatin1String("blockedUsers/")))
            checkBlockRecord(write, caller);
    }

    // What each counter must move by: the sum over the batch's edges.
    QHash<Counter, qint64> expected;
    for (auto it = sides.cbegin(); it != sides.cend(); ++it) {
        if (it->size() != 2)
            deny();
        // A rider whom another blocked does not become their follower (unfollowing stays open); the
        // blocker still follows whom they blocked.
        if (it.key().created && co_await RiderBlocks::hasBlocked(store, it.key().followed, it.key().follower))
            deny();
        const qint64 delta = it.key().created ? 1 : -1;
        expected[Counter{it.key().follower, followingCount}] += delta;
        expected[Counter{it.key().followed, followerCount}] += delta;
    }

    QHash<Counter, qint64> counters;
    for (const WriteBatch::Write &write : std::as_const(userWrites)) {
        QString uid;
        isUserDocument(write, &uid);
        // A dotted path into a counter would turn it into a map.
        for (auto it = write.data.cbegin(); it != write.data.cend(); ++it) {
            if (counterFields.contains(it.key().section(QLatin1Char('.'), 0, 0)) && !counterFields.contains(it.key()))
                deny();
        }
        for (const QString &field : counterFields) {
            if (!write.data.contains(field)) {
                // A whole replacement without the counter drops it.
                if (write.kind == Kind::Set) {
                    const DocumentSnapshot before = co_await store.getDocument(write.path);
                    if (before.exists && before.data.contains(field))
                        deny();
                }
                continue;
            }
            const QVariant value = write.data.value(field);
            if (const std::optional<qint64> delta = incrementOf(value)) {
                // Steps of one keep the sums small: huge steps could wrap around to the expected sum.
                if (write.kind != Kind::Update || (*delta != 1 && *delta != -1))
                    deny();
                counters[Counter{uid, field}] += *delta;
                continue;
            }
            // A plain value: a new document starts at 0; an existing one keeps what it has.
            const DocumentSnapshot before = co_await store.getDocument(write.path);
            const bool starts = !before.exists && isTimestamp(value) && value.toLongLong() == 0;
            const bool unchanged = before.exists && before.data.value(field) == value;
            if (!starts && !unchanged)
                deny();
        }
    }
    if (withoutZeros(counters) != withoutZeros(expected))
        deny();
}
