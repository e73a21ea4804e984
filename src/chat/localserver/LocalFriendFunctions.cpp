/*
 * Keeps each friendship or open request as one document per pair of riders and answers the friend
 * calls from it. A single-rider handler turns the request into a checked pair, reads the pair's
 * relation as a state seen from the caller, decides on that state and answers with the resulting
 * one. The stored status does not say which way a request runs; that comes from comparing the
 * stored requester with the caller. The list and the confirmed-friends lookup start from one rider
 * and query the relations naming them. The rules registered here close the collections to direct
 * access, leaving the handlers as the way in.
 */
#include "LocalFriendFunctions.h"
#include "LocalFriendLocations.h"

#include "friends/FriendRecords.h"

#include "RiderBlocks.h"
#include "SocialIds.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"

#include <algorithm>

namespace {

// The document path, the membership query and the client rule share this name, so they must change
// together.
const QString relations = QStringLiteral("friendRelations");
// Written with a new request but not compared in stateFor: a status other than the accepted one
// reads as an open request.
const QString pending = QStringLiteral("PENDING");
const QString accepted = QStringLiteral("FRIENDS");

// The caller and the other rider of a single-rider request, both checked.
struct Pair
{
    // Comes from the call context, not from the request, so a caller cannot act in another rider's
    // name.
    QString me;
    QString other;
};

// Runs first in each single-rider handler, before any database access. Sign-in is checked before
// the arguments, so a caller without a uid gets Unauthenticated even when the request is malformed
// too.
Pair pairOf(const QVariantMap &request, const CallContext &context)
{
    if (context.uid.isEmpty())
        throw refuse(BackendCode::Unauthenticated, QStringLiteral("Sign-in required."));
    const std::optional<QString> other = str(request, QStringLiteral("uid"));
    // Both ids become part of a document path in relationPath, so the caller's own is checked as
    // well.
    if (!other || !SocialIds::isValidUid(*other) || !SocialIds::isValidUid(context.uid))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Missing or invalid \"uid\"."));
    if (*other == context.uid)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("A rider cannot befriend themself."));
    return {context.uid, *other};
}

// Gives the same path whichever rider calls: "b7" asking "a3" and "a3" asking "b7" both reach
// "a3_b7". That keeps a pair to one relation. QString's < ignores the locale, so the order does
// not depend on the machine.
DocumentPath relationPath(const Pair &pair)
{
    const bool meFirst = pair.me < pair.other;
    return DocumentPath(relations, (meFirst ? pair.me : pair.other) + QLatin1Char('_') + (meFirst ? pair.other : pair.me));
}

// The same record reads differently for each side: with requester "a3" and an open request, "a3"
// gets requested and "b7" gets incoming. The accepted status is tested first because the requester
// stays in the record after acceptance and no longer matters then.
FriendState stateFor(const DocumentSnapshot &relation, const QString &me)
{
    if (!relation.exists)
        return FriendState::none;
    if (str(relation.data, QStringLiteral("status")) == accepted)
        return FriendState::friends;
    return str(relation.data, QStringLiteral("requesterUid")) == me ? FriendState::requested : FriendState::incoming;
}

QVariant answer(FriendState state)
{
    return QVariantMap{{QStringLiteral("status"), rawValue(state)}};
}

// The members stand caller first, not sorted as in the document id. Their order carries no
// meaning: the query tests membership and otherMember compares values.
QVariantMap relationData(const Pair &pair, qint64 now)
{
    return {{QStringLiteral("members"), QVariantList{pair.me, pair.other}},
            {QStringLiteral("requesterUid"), pair.me},
            {QStringLiteral("status"), pending},
            {QStringLiteral("createdAtEpochMillis"), now},
            {QStringLiteral("updatedAtEpochMillis"), now}};
}

// Holds only the changed fields and is meant for update; the members and the requester must
// survive, or relationsOf would no longer find the relation.
QVariantMap acceptance(qint64 now)
{
    return {{QStringLiteral("status"), accepted}, {QStringLiteral("updatedAtEpochMillis"), now}};
}

// The pair is taken by value so that the coroutine owns it while it waits for the database.
QCoro::Task<FriendState> currentState(DocumentDatabase *database, Pair pair)
{
    const DocumentSnapshot relation = co_await database->getDocument(relationPath(pair));
    co_return stateFor(relation, pair.me);
}

QCoro::Task<QVariant> getStatus(DocumentDatabase *database, QVariantMap request, CallContext context)
{
    const Pair pair = pairOf(request, context);
    co_return answer(co_await currentState(database, pair));
}

// No friendship comes about while a block stands between the two, whichever made it: neither by a
// request nor by saying yes to one made before the block.
QCoro::Task<> requireNoBlock(DocumentDatabase *database, Pair pair)
{
    // blockBetween tells only that a block stands, not who made it, so the refusal reads the same
    // in both cases.
    if (co_await blockBetween(database, pair.me, pair.other))
        throw RiderBlocks::refusal(QStringLiteral("Freundschaftsanfragen sind hier nicht möglich."));
}

QCoro::Task<> requireRequestable(DocumentDatabase *database, Pair pair)
{
    // The profile is looked up before the blocks, so a rider whose record is gone is reported as
    // missing even if a block record remains.
    const DocumentSnapshot other = co_await database->getDocument(SocialIds::userDocument(pair.other));
    if (!other.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Dieses Profil gibt es nicht mehr."));
    co_await requireNoBlock(database, pair);
}

QCoro::Task<QVariant> sendRequest(DocumentDatabase *database, Clock *clock, QVariantMap request, CallContext context)
{
    const Pair pair = pairOf(request, context);
    const FriendState state = co_await currentState(database, pair);
    // Repeating a request writes nothing and keeps the stored times. This comes before the block
    // check, so existing friends get their state even while a block stands.
    if (state == FriendState::requested || state == FriendState::friends)
        co_return answer(state);
    // Guards both branches below: the new request and the acceptance of the other rider's.
    co_await requireRequestable(database, pair);
    // Asking a rider who already asked is saying yes.
    if (state == FriendState::incoming) {
        co_await database->update(relationPath(pair), acceptance(clock->nowMs()));
    } else {
        // The state was read before several awaits, and the other rider may have asked meanwhile.
        // A create stands for a new document only, whereas a set could replace their request.
        WriteBatch create;
        create.create(relationPath(pair), relationData(pair, clock->nowMs()));
        co_await database->commit(std::move(create));
    }
    // Read back from the store: REQUESTED after a create, FRIENDS after an acceptance.
    co_return answer(co_await currentState(database, pair));
}

QCoro::Task<QVariant> respond(DocumentDatabase *database, Clock *clock, QVariantMap request, CallContext context)
{
    const Pair pair = pairOf(request, context);
    const QVariant accept = request.value(QStringLiteral("accept"));
    // A missing value would convert to false and delete the request as if declined, so only a real
    // boolean passes.
    if (accept.typeId() != QMetaType::Bool)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"accept\" must be a boolean."));
    // The requester sees their own request as requested, so they cannot accept it themself. A
    // second answer fails here too, since the relation is then accepted or gone.
    if (co_await currentState(database, pair) != FriendState::incoming)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Es gibt keine offene Anfrage."));
    if (accept.toBool()) {
        // Only acceptance is barred by a block; a request can still be declined while one stands.
        co_await requireNoBlock(database, pair);
        co_await database->update(relationPath(pair), acceptance(clock->nowMs()));
    } else {
        // Declining leaves no trace: the pair is back at NONE and either rider may ask again.
        co_await database->deleteDocument(relationPath(pair));
    }
    co_return answer(co_await currentState(database, pair));
}

QCoro::Task<QVariant> removeFriend(DocumentDatabase *database, QVariantMap request, CallContext context)
{
    const Pair pair = pairOf(request, context);
    const FriendState state = co_await currentState(database, pair);
    // Without this, deleting the shared document would silently decline the other rider's request.
    if (state == FriendState::incoming)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Eine fremde Anfrage wird beantwortet, nicht zurückgezogen."));
    // Both riders share the one document, so deleting it ends the friendship for both. With no
    // relation there is nothing to write and the call still succeeds.
    if (state != FriendState::none)
        co_await database->deleteDocument(relationPath(pair));
    co_return answer(FriendState::none);
}

// Copies just these three fields, so nothing else in the user record reaches the caller. An absent
// field is left out; a record with none of them gives a person with only a uid.
QVariantMap personFrom(const QString &uid, const QVariantMap &user)
{
    QVariantMap person{{QStringLiteral("uid"), uid}};
    for (const QString &key : {QStringLiteral("username"), QStringLiteral("displayName"), QStringLiteral("avatarUrl")}) {
        if (const std::optional<QString> value = str(user, key))
            person.insert(key, *value);
    }
    return person;
}

// A friend the caller has blocked stays a friend, but neither sees the other's position while the
// block stands; the caller's list says so. A block the other rider made is never told to the caller.
QCoro::Task<QVariantMap> friendFrom(DocumentDatabase *database, QString me, QString other, QVariantMap person)
{
    const DocumentSnapshot block = co_await database->getDocument(SocialIds::blockRecord(me, other));
    // The key is added only when the caller made a block; its absence does not rule out one made
    // by the other rider.
    if (block.exists)
        person.insert(QStringLiteral("blocked"), true);
    co_return person;
}

QVariantMap overviewAnswer(const QVariantList &friends, const QVariantList &incoming, const QVariantList &outgoing)
{
    return {{QStringLiteral("friends"), friends},
            {QStringLiteral("incoming"), incoming},
            {QStringLiteral("outgoing"), outgoing}};
}

// The other member of a relation of `me`; empty when the record names none.
QString otherMember(const DocumentSnapshot &relation, const QString &me)
{
    QString other;
    for (const QVariant &member : relation.data.value(QStringLiteral("members")).toList()) {
        if (member.toString() != me)
            other = member.toString();
    }
    // The result goes into document paths, so an unusable id counts as no member. For members "a3"
    // and "b7" and me "a3" this gives "b7"; a list naming only "a3" gives an empty string.
    return SocialIds::isValidUid(other) ? other : QString();
}

// The uid decides between equal names. The comparison goes by character code, so "Zoe" comes
// before "anna", and a person without a username sorts first.
void sortByUsername(QVariantList &people)
{
    std::stable_sort(people.begin(), people.end(), [](const QVariant &a, const QVariant &b) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        const QString leftName = left.value(QStringLiteral("username")).toString();
        const QString rightName = right.value(QStringLiteral("username")).toString();
        if (leftName != rightName)
            return leftName < rightName;
        return left.value(QStringLiteral("uid")).toString() < right.value(QStringLiteral("uid")).toString();
    });
}

// Finds relations in either role and with any status, so callers must sort them out with stateFor.
QCoro::Task<QList<DocumentSnapshot>> relationsOf(DocumentDatabase *database, QString uid)
{
    const Query query = Query(CollectionPath(relations)).where(QStringLiteral("members"), Query::Op::ArrayContains, uid);
    const QuerySnapshot found = co_await database->getDocuments(query);
    co_return found.documents;
}

QCoro::Task<QVariant> listFriends(DocumentDatabase *database, QVariantMap, CallContext context)
{
    if (context.uid.isEmpty())
        throw refuse(BackendCode::Unauthenticated, QStringLiteral("Sign-in required."));
    const QList<DocumentSnapshot> found = co_await relationsOf(database, context.uid);
    QVariantList friends;
    QVariantList incoming;
    QVariantList outgoing;
    for (const DocumentSnapshot &relation : found) {
        const QString other = otherMember(relation, context.uid);
        // One unusable relation is skipped instead of failing the whole list.
        if (other.isEmpty())
            continue;
        // The reads run one after another, one per relation and a further one per friend, so the
        // call takes longer as relations grow. Whether the user record exists is not tested; the
        // relation is listed either way.
        const DocumentSnapshot user = co_await database->getDocument(SocialIds::userDocument(other));
        const QVariantMap person = personFrom(other, user.data);
        switch (stateFor(relation, context.uid)) {
        case FriendState::friends:
            friends.append(co_await friendFrom(database, context.uid, other, person));
            break;
        case FriendState::incoming:
            incoming.append(person);
            break;
        case FriendState::requested:
            outgoing.append(person);
            break;
        case FriendState::none:
            break;
        }
    }
    // Relations are stored under their members' random ids; each list is sorted by name so that it
    // reads the same at every call.
    for (QVariantList *list : {&friends, &incoming, &outgoing})
        sortByUsername(*list);
    co_return overviewAnswer(friends, incoming, outgoing);
}

} // namespace

// Gives the same result with a and b swapped. The second direction is read only when the first
// finds no block.
QCoro::Task<bool> blockBetween(DocumentDatabase *database, QString a, QString b)
{
    if (co_await RiderBlocks::hasBlocked(*database, a, b))
        co_return true;
    co_return co_await RiderBlocks::hasBlocked(*database, b, a);
}

QCoro::Task<QStringList> confirmedLocalFriends(DocumentDatabase *database, QString uid)
{
    QStringList friends;
    const QList<DocumentSnapshot> found = co_await relationsOf(database, uid);
    for (const DocumentSnapshot &relation : found) {
        const QString other = otherMember(relation, uid);
        // Open requests are left out, but a friend behind a block is still returned; callers that
        // must respect blocks ask blockBetween themselves.
        if (!other.isEmpty() && stateFor(relation, uid) == FriendState::friends)
            friends.append(other);
    }
    co_return friends;
}

void registerLocalFriendRules(RuledDocumentDatabase &rules)
{
    const auto serverOnly = [](const QString &path) {
        // Only the first path segment counts: "friendRelations/a3_b7" gives "friendRelations", so
        // anything nested below such a document is refused as well.
        const QString collection = path.section(QLatin1Char('/'), 0, 0);
        if (collection == relations || collection == friendLocationsCollection)
            throw RuledDocumentDatabase::refused(QStringLiteral("Friend relations and shared positions go through the friend functions."));
    };
    rules.addRule([serverOnly](WriteBatch::Write write, QString) -> QCoro::Task<> {
        serverOnly(write.path.toString());
        co_return;
    });
    // A read names either one document or a query; for a query, the collection it runs on is
    // checked. The caller's uid is ignored, so being a member of a relation opens nothing.
    rules.addReadRule([serverOnly](RuledDocumentDatabase::Read read, QString) -> QCoro::Task<> {
        serverOnly(read.document ? read.document->toString() : read.query->collection().toString());
        co_return;
    });
}

void registerLocalFriendFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock)
{
    // The handlers capture plain pointers, and request and context are moved into the coroutine's
    // own parameters, so they remain valid across its awaits.
    DocumentDatabase *db = &database;
    Clock *time = &clock;
    functions.setHandler(QStringLiteral("getFriendStatus"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return getStatus(db, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("sendFriendRequest"),
                         LocalFunctions::Handler([db, time](QVariantMap request, CallContext context) {
                             return sendRequest(db, time, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("respondFriendRequest"),
                         LocalFunctions::Handler([db, time](QVariantMap request, CallContext context) {
                             return respond(db, time, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("removeFriend"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return removeFriend(db, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("listFriends"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return listFriends(db, std::move(request), std::move(context));
                         }));
    registerLocalFriendLocations(functions, database, clock);
}
