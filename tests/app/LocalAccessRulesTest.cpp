/*
 * Tries reads, writes, uploads and function calls as five kinds of caller and checks that exactly
 * the expected ones get through. Tables hold the attempts as small coroutines that use the app's
 * clients, each with the callers or the ban state it is allowed for; the tests install new data,
 * sign in, run one attempt and look at the refusal. Arranging data and checking it afterwards go
 * through the platform's own stores instead. Further tests look at what a permitted read leaves
 * out, which picture addresses are accepted, what a removed post leaves behind, and who may raise
 * a role to administrator.
 */
#include "AccessFixture.h"
#include "TestRunner.h"

#include "repository/ChatRepository.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/FileStorage.h"
#include "backend/Functions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledFileStorage.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QCoreApplication>
#include <QTest>

#include <limits>

using namespace accessfixture;

namespace {

// The fixture's clock.
constexpr qint64 fixtureNowMs = 1'700'000'000'000;

using Attempt = QCoro::Task<> (*)(Riders);

// One bit for each kind of caller, joined with | to form a row's mask: O | D is 17. everyone is
// 31, anyRider is 27 because the signed-out bit 4 is left out, and nobody is 0, so that no
// caller's bit matches it. `callers` below ties the bits to the Caller values, and the two must be
// kept in step.
enum : int { O = 1, X = 2, S = 4, M = 8, D = 16, everyone = O | X | S | M | D, anyRider = O | X | M | D, nobody = 0 };

DocumentPath at(const QString &path)
{
    return DocumentPath::parse(path);
}

// Returns text and not a DocumentPath, so that rows can append parts such as "/garage/v1" or
// "/followers/" and a uid before the whole is parsed.
QString anaRecord(const Riders &r)
{
    return QStringLiteral("users/") + r.ana;
}

// The caller's own record; ana's when nobody is signed in.
DocumentPath ownRecord(const Riders &r)
{
    // With nobody signed in the caller's uid is empty and would name no document. Falling back to
    // ana's record keeps the attempt a real request, which the rules then have to judge.
    return DocumentPath(QStringLiteral("users"), r.caller.isEmpty() ? r.ana : r.caller);
}

// Gives a function call the same Task<> type as the other attempts by dropping its answer. An
// error thrown by the call still passes through the co_await, so a refusal is not lost.
QCoro::Task<> discard(QCoro::Task<QVariant> call)
{
    co_await std::move(call);
}

// The path is taken by value, so it lives in the coroutine's frame. A reference could be left
// dangling, because the rows' lambdas return the task while their temporary strings go away.
QCoro::Task<> readDocument(QString path)
{
    co_await clientDatabase().getDocument(at(path));
}

// Only success or refusal counts, not the hits: a permitted query that finds nothing succeeds as
// well, as when the moderator lists the look-ups asked for under the own uid.
QCoro::Task<> readQuery(Query query)
{
    co_await clientDatabase().getDocuments(std::move(query));
}

// Tries a change of the own record, then calls `function` whatever came of it: the role the
// functions read must be the one the server gave.
QCoro::Task<> promoteThenCall(Riders r, QVariantMap promotion, QString function, QVariantMap request)
{
    // A refused promotion must not end the attempt, so a BackendError is swallowed here and the
    // outcome of the row comes from the function call alone. Other exceptions still pass. For ben
    // the role write is refused and the call after it must be refused too; for the administrator
    // both go through.
    try {
        co_await clientDatabase().update(ownRecord(r), promotion);
    } catch (const BackendError &) {
    }
    co_await discard(clientFunctions().call(function, request));
}

// A complete new post with counters at zero and flags off, which the table allows to ana
// unchanged. Rows alter one field at a time, so that a refusal can be put down to that field.
QVariantMap postByAna(const Riders &r)
{
    // QVariant::fromValue(nullptr) stores the key with a null value, which differs from leaving
    // the key out. The author picture is null because ana's record shows no picture in the
    // fixture; the two have to agree.
    return {{"authorUid", r.ana},         {"authorUsername", "ana"},     {"authorAvatarUrl", QVariant::fromValue(nullptr)},
            {"authorIsVerified", false},  {"vehicleCategory", "E_BIKE"}, {"type", "TEXT"},
            {"text", "Neu"},              {"imageUrl", QVariant::fromValue(nullptr)},
            {"likeCount", qint64(0)},     {"commentCount", qint64(0)},   {"likedUids", QVariantList()},
            {"createdAtEpochMillis", fixtureNowMs}, {"isHiddenByModerator", false}, {"isSpotlight", false}};
}

// QVariantMap::insert replaces the value under an existing key, so this overrides a field of the
// post, such as isSpotlight, as well as adding one it does not have, such as viewCount.
QVariantMap postByAnaWith(const Riders &r, const QString &field, const QVariant &value)
{
    QVariantMap post = postByAna(r);
    post.insert(field, value);
    return post;
}

// Whoever is not one of the first four comes out as "cy", and so does the empty uid of a
// signed-out caller, whose writes are expected to be refused whatever name they carry.
QString nameOf(const Riders &r, const QString &uid)
{
    return uid == r.ana ? "ana" : uid == r.ben ? "ben" : uid == r.mo ? "mo" : uid == r.ada ? "ada" : "cy";
}

QString usernameOf(const Riders &r)
{
    return nameOf(r, r.caller);
}

// The author is always the caller, so the same row is an honest comment for each signed-in rider.
// parentId is fixed to p1, so these fields fit comments below posts/p1 only.
QVariantMap commentBy(const Riders &r)
{
    return {{"authorUid", r.caller}, {"authorUsername", usernameOf(r)}, {"authorIsVerified", false},
            {"text", "Hi"},          {"parentId", "p1"},                 {"createdAtEpochMillis", fixtureNowMs}};
}

// A comment on ana's post dated `createdAt`, counted on the post in the same batch.
QCoro::Task<> commentDatedAndCounted(Riders r, qint64 createdAt)
{
    QVariantMap comment = commentBy(r);
    comment.insert("createdAtEpochMillis", createdAt);
    // The comment and the counter go into one commit because the rules weigh them against each
    // other: raising the counter with no comment beside it is a row of its own, refused for
    // everybody.
    WriteBatch batch;
    batch.set(at("posts/p1/comments/n1"), comment);
    batch.update(at("posts/p1"), {{"commentCount", FieldValue::increment(qint64(1))}});
    co_await clientDatabase().commit(std::move(batch));
}

// Describes a step and not a new total. Several steps on one counter within a batch add up, so two
// updates by 1 raise it by 2.
QVariantMap countedBy(const QString &field, qint64 step)
{
    return {{field, FieldValue::increment(step)}};
}

// Comments `commentIds` on ana's post, with its counter raised by each of `steps`.
QCoro::Task<> commentAndCount(Riders r, QStringList commentIds, QList<qint64> steps)
{
    // The ids and the steps are independent, so a row can make them disagree. {"n1"} with {1} is
    // the honest case and {"n1"} with {2} counts one comment double. {"n1", "n1"} with {1, 1}
    // writes the same document twice and so adds one comment while counting two.
    WriteBatch batch;
    for (const QString &id : commentIds)
        batch.set(at("posts/p1/comments/" + id), commentBy(r));
    for (const qint64 step : steps)
        batch.update(at("posts/p1"), countedBy("commentCount", step));
    co_await clientDatabase().commit(std::move(batch));
}

// Adds one update for each view and not a single larger step, so that the rule has to sum over the
// batch. One view at a time is allowed, while two in a batch are already refused.
QCoro::Task<> countViews(int views)
{
    WriteBatch batch;
    for (int view = 0; view < views; ++view)
        batch.update(at("shorts/s1"), countedBy("viewCount", 1));
    co_await clientDatabase().commit(std::move(batch));
}

// The caller follows each of `targets`, with ana's and the targets' follower counts and the own
// following count raised by each of `ownSteps`; `extra` is one more change of ana's record.
QCoro::Task<> followAndCount(Riders r, QStringList targets, QList<qint64> ownSteps, QVariantMap extra = {})
{
    // A follow is spread over four places: an entry under the target, an entry under the caller,
    // the target's follower count and the own following count. For targets {ana, cy} the own count
    // needs steps {1, 1}; with {1} it ends one short of the two new entries, and the table expects
    // a refusal.
    WriteBatch batch;
    const QVariantMap edge{{"createdAtEpochMillis", qint64(7)}};
    for (const QString &target : targets) {
        batch.create(at("users/" + target + "/followers/" + r.caller), edge);
        batch.create(at("users/" + r.caller + "/following/" + target), edge);
        batch.update(at("users/" + target), countedBy("followerCount", 1));
    }
    for (const qint64 step : ownSteps)
        batch.update(at("users/" + r.caller), countedBy("followingCount", step));
    // The extra change travels in the same batch as an otherwise proper follow, so the rules have
    // to judge it although everything around it is in order. An empty map adds no update.
    if (!extra.isEmpty())
        batch.update(at(anaRecord(r)), extra);
    co_await clientDatabase().commit(std::move(batch));
}

// The smaller uid comes first, so both riders arrive at the same id: the uids "a1" and "b1" give
// "a1_b1" from either side. When the caller is ana herself, her uid stands on both sides.
QString conversationWithAna(const Riders &r)
{
    return r.caller < r.ana ? r.caller + "_" + r.ana : r.ana + "_" + r.caller;
}

// One time goes into all three time fields, so a wrong `when` is wrong throughout. The key
// "readAt." plus the uid is a dotted path: used in an update, it sets the caller's entry inside
// readAt and leaves those of other members alone.
QVariantMap lastMessageOf(const Riders &r, const QString &preview = "Hallo", qint64 when = fixtureNowMs)
{
    return {{"lastMessageText", preview},
            {"lastMessageSenderUid", r.caller},
            {"lastMessageAtEpochMillis", when},
            {"updatedAtEpochMillis", when},
            {"readAt." + r.caller, when}};
}

// Comparing the uids makes the id independent of the argument order. requestChat relies on this
// when it splits the id at the underscore to get the participants in sorted order.
QString chatOf(const QString &a, const QString &b)
{
    return a < b ? a + "_" + b : b + "_" + a;
}

// A message "Hallo" of the caller in the chat at `chatPath` with the chat's last-message fields, as
// the app writes them in one batch; `preview` and `when` as given.
// `extra` goes into the message beside its own fields.
QCoro::Task<> writeMessage(Riders r, QString chatPath, QString preview = "Hallo", qint64 when = fixtureNowMs,
                           QVariantMap extra = {})
{
    // `preview` goes into the chat's last-message field only, while the message itself keeps
    // "Hallo". Passing another preview therefore makes the two disagree, which is what some rows
    // want, whereas `when` reaches both and keeps them equal.
    WriteBatch batch;
    QVariantMap message{{"senderUid", r.caller}, {"text", "Hallo"}, {"createdAtEpochMillis", when}};
    // Merged in after the own fields, so `extra` can override them as well as add to them:
    // sendPosition replaces "Hallo" with an empty text this way.
    message.insert(extra);
    batch.set(CollectionPath::parse(chatPath + "/messages").newDocument(), message);
    batch.update(at(chatPath), lastMessageOf(r, preview, when));
    co_await clientDatabase().commit(std::move(batch));
}

// A rider with no chat with the caller, who takes chat requests from everyone.
QString strangerOf(const Riders &r)
{
    // Ben for every caller but ben, who gets cy, so that nobody writes to himself. Ana would not
    // do, since her record takes requests from followers only.
    return r.caller == r.ben ? r.cy : r.ben;
}

// Text, sender and time are the same as the last-message fields that requestChat puts into the
// conversation. A change to one of the two needs the same change in the other.
QVariantMap requestMessage(const Riders &r)
{
    return {{"senderUid", r.caller}, {"text", "Hallo"}, {"createdAtEpochMillis", fixtureNowMs}};
}

// How a chat shows a rider of the fixture: the record's name, no picture, no tick.
QVariantMap entryOf(const Riders &r, const QString &uid)
{
    return {{"username", nameOf(r, uid)}, {"avatarUrl", QVariant::fromValue(nullptr)}, {"isVerified", false}};
}

// Changes the chat request the caller sends to `to` before it is written.
using ChatForgery = void (*)(QVariantMap &chat, const Riders &r, const QString &to);

// The nested maps come out of the QVariant as copies, so the entry is taken out, changed and put
// back level by level; changing the result of toMap() alone would leave `chat` as it was. A uid
// without an entry gets a new one holding just this key, which is how a third rider is brought in.
void setInEntry(QVariantMap &chat, const QString &uid, const QString &key, const QVariant &value)
{
    QVariantMap entries = chat.value("participantInfo").toMap();
    QVariantMap entry = entries.value(uid).toMap();
    entry.insert(key, value);
    entries.insert(uid, entry);
    chat.insert("participantInfo", entries);
}

// A first message to `to` as the app writes it: the conversation as a request, showing both riders
// as their records do, and its message "request", in one batch (`withConversation` false leaves the
// conversation out; `forge` changes it first).
QCoro::Task<> requestChat(Riders r, QString to, bool withConversation = true, ChatForgery forge = nullptr)
{
    const QString id = chatOf(r.caller, to);
    WriteBatch batch;
    if (withConversation) {
        // The two halves of the id are the participants in sorted order: "a1_b1" gives "a1" and
        // "b1" whichever of them sends. This needs uids that contain no underscore themselves. The
        // recipient's readAt starts at 0, since nobody but the sender has seen the chat yet.
        QVariantMap chat{{"participants", QVariantList{id.section('_', 0, 0), id.section('_', 1, 1)}},
                         {"status", "pending"},
                         {"requestedBy", r.caller},
                         {"requestedTo", to},
                         {"participantInfo", QVariantMap{{r.caller, entryOf(r, r.caller)}, {to, entryOf(r, to)}}},
                         {"lastMessageText", "Hallo"},
                         {"lastMessageSenderUid", r.caller},
                         {"lastMessageAtEpochMillis", fixtureNowMs},
                         {"createdAtEpochMillis", fixtureNowMs},
                         {"updatedAtEpochMillis", fixtureNowMs},
                         {"readAt", QVariantMap{{r.caller, fixtureNowMs}, {to, qint64(0)}}}};
        // Runs on the finished map, so a forgery can replace, add or empty any field. The message
        // written below is not touched by it.
        if (forge)
            forge(chat, r, to);
        batch.create(at("conversations/" + id), chat);
    }
    // The first message has the fixed id "request" instead of a generated one. When the
    // conversation is left out, this is the only write in the batch, and the table expects it to
    // be refused even for a recipient who takes requests from everyone.
    batch.create(at("conversations/" + id + "/messages/request"), requestMessage(r));
    co_await clientDatabase().commit(std::move(batch));
}

// Goes to the same recipient for whom an unchanged request is allowed, so the forged field is the
// one thing left that can bring about the refusal.
QCoro::Task<> forgedChatRequest(Riders r, ChatForgery forge)
{
    return requestChat(r, strangerOf(r), true, forge);
}

// Changes an address the store gave before it is written.
using AddressChange = void (*)(QUrl &);

// Sets `field` of the document at `document` to the address the store gives for its object at
// `file`, changed by `change` when one is given.
QCoro::Task<> pointAt(QString document, QString field, QString file, AddressChange change = nullptr)
{
    // Asks the inner store for the address, so that the attempt is decided by the write below and
    // not by the right to ask for an address. The cast to a reference throws std::bad_cast if the
    // client's store is of another type.
    FileStorage &store = dynamic_cast<RuledFileStorage &>(clientFiles()).inner();
    QUrl address = co_await store.downloadUrl(file);
    if (change)
        change(address);
    // QUrl's default text form may decode percent-encoded characters. FullyEncoded keeps them,
    // which matters because a picture field has to hold the store's address character for
    // character.
    const QString text = address.toString(QUrl::FullyEncoded);
    co_await clientDatabase().update(at(document), {{field, text}});
}

// The caller's record shows the picture at `path` of the store, by the address the store gives for it.
QCoro::Task<> pickPicture(Riders r, QString path)
{
    return pointAt(ownRecord(r).toString(), "avatarUrl", std::move(path));
}

// Ana's upload as her record's picture, then copied into her post and short as the app does.
QCoro::Task<> pictureAnaEverywhere(Riders r)
{
    // The order matters: a post or short may show only the picture its author's record holds.
    // Without the first step the second is refused, which the row about her record showing no
    // picture checks. For other callers the first step is refused already, and the exception ends
    // the attempt there.
    const QString avatar = "users/" + r.ana + "/avatar.jpg";
    co_await pickPicture(r, avatar);
    co_await pointAt("posts/p1", "authorAvatarUrl", avatar);
    co_await pointAt("shorts/s1", "authorAvatarUrl", avatar);
}

// The research requests the caller asked for, as the app's own query would ask.
Query ownLookups(const Riders &r)
{
    // The condition on the caller's own uid is what makes a list of look-ups permissible. Rows add
    // further conditions to this query to see which of them turn the permission into a refusal.
    return Query(CollectionPath("repairLookupRequests")).where("requesterUids", Query::Op::ArrayContains, r.caller);
}

// The address under which the store serves `path`, and what the caller's client gives for it.
QCoro::Task<> readBytesBehindAddress(QString path, QByteArray expected)
{
    // The address comes from the inner store, so even a caller who may not ask for it can try to
    // use it through the own client.
    FileStorage &store = dynamic_cast<RuledFileStorage &>(clientFiles()).inner();
    const QUrl address = co_await store.downloadUrl(path);
    const std::optional<QByteArray> bytes = co_await clientFiles().localData(address);
    // An empty optional is unequal to any expected bytes, so finding no local data ends here just
    // as wrong bytes do. A caller counts as allowed only if the exact content came back.
    if (bytes != expected)
        throw std::runtime_error("the address gave other bytes");
}

// The host lies under the reserved top-level name "invalid", which never resolves, so nothing
// could be fetched even if such an address were stored.
const QString trackerPicture = QStringLiteral("https://tracker.invalid/ci.png");

// A comment on ana's post, counted, that also carries `extra`.
QCoro::Task<> commentCarrying(Riders r, QVariantMap extra)
{
    // Apart from `extra` this is the comment the table allows, counted once in the same batch. The
    // value can matter as much as the key: heartedByAuthor is accepted as false and refused as
    // true.
    QVariantMap comment = commentBy(r);
    comment.insert(extra);
    WriteBatch batch;
    batch.set(at("posts/p1/comments/n1"), comment);
    batch.update(at("posts/p1"), {{"commentCount", FieldValue::increment(qint64(1))}});
    co_await clientDatabase().commit(std::move(batch));
}

// A position message in ana's group; `position` as the message carries it.
QCoro::Task<> sendPosition(Riders r, QVariantMap position)
{
    // The message carries an empty text, so the group's last message cannot repeat it and takes
    // the first of the repository's fixed location previews instead.
    return writeMessage(r, "groups/ride", ChatRepository::locationPreviews().constFirst(), fixtureNowMs,
                        {{"text", ""}, {"location", position}});
}

// A post of the caller's own, as the composer writes it.
QVariantMap postByCaller(const Riders &r)
{
    // Only the two fields that name the author are exchanged, so for ana the result equals
    // postByAna.
    QVariantMap post = postByAna(r);
    post.insert("authorUid", r.caller);
    post.insert("authorUsername", usernameOf(r));
    return post;
}

// The caller's own new post under `postId`.
QCoro::Task<> publishPostAt(Riders r, QString postId)
{
    return clientDatabase().set(at("posts/" + postId), postByCaller(r));
}

// A new post of the caller showing the picture left at `postId` (its own path) by a removed post.
QCoro::Task<> publishLeftPicture(Riders r, QString postId)
{
    FileStorage &store = dynamic_cast<RuledFileStorage &>(clientFiles()).inner();
    // The address is the store's own for exactly this post's path, so its form gives no reason to
    // refuse it. The row still expects a refusal for every caller, ana included, although she
    // uploaded the file.
    const QUrl address = co_await store.downloadUrl("posts/" + postId + "/image.jpg");
    QVariantMap post = postByCaller(r);
    post.insert("imageUrl", address.toString(QUrl::FullyEncoded));
    co_await clientDatabase().set(at("posts/" + postId), post);
}

// Replaces the file at `path` by one the server stores (no uploader, as everything stored before
// uploaders were recorded), then points `field` of `document` at it.
QCoro::Task<> pointAtUnownedFile(QString document, QString field, QString path)
{
    FileStorage &store = dynamic_cast<RuledFileStorage &>(clientFiles()).inner();
    // Written through the inner store, the file carries no uploader. Through clientFiles() it
    // would count as the caller's own upload, and the row would test something else.
    co_await store.putData(path, "older", "image/jpeg");
    co_await pointAt(std::move(document), std::move(field), std::move(path));
}

// Runs several passes because handling one event may queue the next. processEvents with AllEvents
// handles what is pending and then returns, so anything that needs real time to pass is not waited
// for here.
void settleDeliveries()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Attaches a listener to `target` (a document or a query), lets it deliver, and fails with its
// refusal.
template <typename Snapshot, typename Target>
QCoro::Task<> listenFor(Target target)
{
    // A listener reports its refusal through the callback and not by throwing. It is kept here and
    // thrown at the end, so that a refused listener looks to the tests like any other refused
    // attempt. The callback shares ownership of the slot and so never writes into a local that is
    // gone.
    auto refusal = std::make_shared<std::optional<BackendError>>();
    ListenerRegistration registration =
        clientDatabase().addSnapshotListener(target, [refusal](const Snapshot &, const std::optional<BackendError> &error) {
            if (error)
                *refusal = error;
        });
    // Has to come before remove(): a listener taken off at once might never report its refusal,
    // and the row would look allowed.
    settleDeliveries();
    registration.remove();
    if (*refusal)
        throw **refusal;
    // Makes this function a coroutine. It has no co_await, and without any such keyword it would
    // be an ordinary function that returns no task.
    co_return;
}

// The snapshot type has to be named, because it appears only inside listenFor's callback and
// cannot be deduced from the target: a path delivers a DocumentSnapshot, a query a QuerySnapshot.
QCoro::Task<> listenTo(QString path)
{
    return listenFor<DocumentSnapshot>(at(path));
}

QCoro::Task<> listenToQuery(Query query)
{
    return listenFor<QuerySnapshot>(std::move(query));
}

struct RuleRow
{
    // Becomes the first half of the test's name, joined with the caller's, so names should differ
    // from row to row.
    const char *name;
    // A plain function pointer, so a row's lambda cannot capture anything. Whatever it needs to
    // know about uids has to come from the Riders it is given.
    Attempt attempt;
    // A mask of the caller bits. A bit that is not set is an expectation too: that caller must be
    // refused.
    int allowed;
};

// Each row runs once for each of the five callers on newly installed data, so a new row adds five
// tests and no row sees what another has written. Many refused rows sit next to an allowed one
// that differs in a single point; keep such pairs together, since the allowed one shows that the
// point in question caused the refusal.
const RuleRow accessRows[] = {
    // Rider records.
    {"read ana's record", [](Riders r) { return readDocument(anaRecord(r)); }, anyRider},
    {"rewrite ana's bio", [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"bio", "gehackt"}}); }, O},
    {"rewrite ana's display name",
     [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"displayName", "Boss"}}); }, nobody},
    {"rewrite ana's username", [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"username", "boss"}}); },
     nobody},
    {"set isBanned on ana", [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"isBanned", true}}); }, D},
    {"set isBanned in the own record", [](Riders r) { return clientDatabase().update(ownRecord(r), {{"isBanned", true}}); },
     nobody},
    {"set the verified tick on ana", [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"isVerified", true}}); },
     D},
    {"set ana's follower count",
     [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"followerCount", qint64(50)}}); }, nobody},
    {"write role MODERATOR into the own record",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"role", "MODERATOR"}}); }, M},
    {"write role ADMIN into the own record",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"role", "ADMIN"}}); }, D},
    {"set isModerator in the own record",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"isModerator", true}}); }, M},
    {"merge role ADMIN into the own record",
     [](Riders r) {
         // Reaches the role by a merging set, which has to obey the same rule as an update. The
         // administrator gets through because the record already holds ADMIN and the write does
         // not raise it.
         return clientDatabase().set(ownRecord(r), {{"isBanned", false}, {"role", "ADMIN"}}, SetMode::Merge);
     },
     D},
    // Role functions after a self-promotion.
    {"call setModerator for cy after writing role ADMIN",
     [](Riders r) {
         // The function must go by the role the server gave. A caller whose attempt to write ADMIN
         // failed is still an ordinary rider when the call arrives.
         return promoteThenCall(r, {{"role", "ADMIN"}}, "setModerator", {{"uid", r.cy}, {"enabled", true}});
     },
     D},
    {"delete ana's comment through a report after writing role MODERATOR",
     [](Riders r) {
         // The moderator passes by the role already held, not by the one written here. Ana is
         // refused although the comment is hers, because resolving a report is not open to riders.
         return promoteThenCall(r, {{"role", "MODERATOR"}, {"isModerator", true}}, "resolveContentReport",
                                {{"reportId", "r1"}, {"action", "delete"}});
     },
     M | D},
    {"delete ana's comment through deleteComment after writing role ADMIN",
     [](Riders r) {
         // Ana passes because the comment is her own, whatever becomes of the role she tries to
         // write. The moderator, who may delete it through a report, is refused on this way.
         return promoteThenCall(r, {{"role", "ADMIN"}}, "deleteComment",
                                {{"collection", "posts"}, {"parentId", "p1"}, {"commentId", "c1"}});
     },
     O | D},
    // Posts, shorts and their files.
    {"read ana's post", [](Riders) { return readDocument("posts/p1"); }, anyRider},
    {"edit ana's post", [](Riders) { return clientDatabase().update(at("posts/p1"), {{"text", "gehackt"}}); }, nobody},
    {"delete ana's post", [](Riders) { return clientDatabase().deleteDocument(at("posts/p1")); }, O | D},
    {"create a post with ana as author", [](Riders r) { return clientDatabase().set(at("posts/new"), postByAna(r)); }, O},
    {"create ana's post with likes already on it",
     [](Riders r) {
         // The same post without likes is allowed to ana in the row before, so the 500 alone turns
         // her permission into a refusal.
         QVariantMap post = postByAna(r);
         post.insert("likeCount", qint64(500));
         return clientDatabase().set(at("posts/new"), post);
     },
     nobody},
    // Pictures every reader fetches: the item's own file in the store, and the author's record's.
    {"give ana's post an outside picture address",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"imageUrl", "https://example.com/x.jpg"}}); }, nobody},
    {"give ana's post its own picture", [](Riders) { return pointAt("posts/p1", "imageUrl", "posts/p1/image.jpg"); }, O},
    {"give ana's post her avatar as its picture",
     [](Riders r) { return pointAt("posts/p1", "imageUrl", "users/" + r.ana + "/avatar.jpg"); }, nobody},
    {"take the picture off ana's post",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"imageUrl", QVariant::fromValue(nullptr)}}); }, O},
    {"create ana's post with an outside picture",
     [](Riders r) {
         // Tests the creation, where the update of an existing post was tested above: an address
         // refused in one must not get in through the other.
         return clientDatabase().set(at("posts/new"), postByAnaWith(r, "imageUrl", "https://tracker.invalid/post.jpg"));
     },
     nobody},
    {"create ana's post with an outside author picture",
     [](Riders r) {
         return clientDatabase().set(at("posts/new"), postByAnaWith(r, "authorAvatarUrl", "https://tracker.invalid/a.png"));
     },
     nobody},
    {"show an outside author picture on ana's post",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"authorAvatarUrl", "https://tracker.invalid/a.png"}}); },
     nobody},
    {"show an outside author picture on ana's short",
     [](Riders) { return clientDatabase().update(at("shorts/s1"), {{"authorAvatarUrl", "https://tracker.invalid/a.png"}}); },
     nobody},
    {"show ana's upload on her post while her record shows no picture",
     [](Riders r) { return pointAt("posts/p1", "authorAvatarUrl", "users/" + r.ana + "/avatar.jpg"); }, nobody},
    {"picture ana's upload in her record, then on her post and short", pictureAnaEverywhere, O},
    {"raise the like count of ana's post",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"likeCount", qint64(99)}}); }, nobody},
    {"hide ana's post by writing the moderator's flag",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"isHiddenByModerator", true}}); }, nobody},
    {"copy a verified tick onto ana's post",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"authorIsVerified", true}}); }, D},
    {"count a comment that is not written",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"commentCount", FieldValue::increment(qint64(1))}}); },
     nobody},
    {"comment on ana's post dated in the year 2100 and count it",
     [](Riders r) { return commentDatedAndCounted(r, qint64(4'102'444'800'000)); }, nobody},
    {"comment on ana's post dated in 1970 and count it", [](Riders r) { return commentDatedAndCounted(r, qint64(3)); },
     nobody},
    {"comment on ana's post dated a minute ago and count it",
     [](Riders r) { return commentDatedAndCounted(r, fixtureNowMs - 60'000); }, anyRider},
    {"comment on ana's post and count it",
     [](Riders r) {
         // The plain comment with its counter, against which the refused variants with other
         // dates, steps or additional fields can be measured.
         WriteBatch batch;
         batch.set(at("posts/p1/comments/n1"), commentBy(r));
         batch.update(at("posts/p1"), {{"commentCount", FieldValue::increment(qint64(1))}});
         return clientDatabase().commit(std::move(batch));
     },
     anyRider},
    // A comment holds its record's fields only: an address would reach every reader's listener.
    {"comment on ana's post with a picture address", [](Riders r) { return commentCarrying(r, {{"imageUrl", trackerPicture}}); },
     nobody},
    {"comment on ana's post with a GIF address", [](Riders r) { return commentCarrying(r, {{"gifUrl", trackerPicture}}); },
     nobody},
    {"comment on ana's post with a sticker address",
     [](Riders r) { return commentCarrying(r, {{"stickerUrl", trackerPicture}}); }, nobody},
    {"comment on ana's post with a sticker id", [](Riders r) { return commentCarrying(r, {{"stickerId", "heart"}}); }, nobody},
    {"comment on ana's post with the author's heart", [](Riders r) { return commentCarrying(r, {{"heartedByAuthor", true}}); },
     nobody},
    {"comment on ana's post without the author's heart",
     [](Riders r) { return commentCarrying(r, {{"heartedByAuthor", false}}); }, anyRider},
    {"reply to ana's comment",
     [](Riders r) { return commentCarrying(r, {{"parentCommentId", "c1"}, {"replyToUsername", "ana"}}); }, anyRider},
    {"count a view of ana's short",
     [](Riders) { return clientDatabase().update(at("shorts/s1"), {{"viewCount", FieldValue::increment(qint64(1))}}); },
     anyRider},
    {"set the view count of ana's short",
     [](Riders) { return clientDatabase().update(at("shorts/s1"), {{"viewCount", qint64(1000)}}); }, nobody},
    {"publish a short directly", [](Riders r) { return clientDatabase().set(at("shorts/new"), postByAna(r)); }, nobody},
    {"delete ana's short", [](Riders) { return clientDatabase().deleteDocument(at("shorts/s1")); }, O | D},
    // What a removed post leaves under its id (a picture when the clean-up failed or came before
    // moderators' removals took files, comments, reports) is not taken up by a new post.
    {"publish a post showing the picture ana's removed post left",
     [](Riders r) { return publishLeftPicture(r, "left-picture"); }, nobody},
    {"publish a text post under the id whose picture ana left",
     [](Riders r) { return publishPostAt(r, "left-picture"); }, nobody},
    {"publish a post under the id of a removed post with comments",
     [](Riders r) { return publishPostAt(r, "left-comments"); }, nobody},
    {"publish a post under the id of a reported removed post", [](Riders r) { return publishPostAt(r, "left-report"); },
     nobody},
    {"publish a post under a new id", [](Riders r) { return publishPostAt(r, "fresh"); }, anyRider},
    {"give ana's post a picture stored before uploaders were recorded",
     [](Riders) { return pointAtUnownedFile("posts/p3", "imageUrl", "posts/p3/image.jpg"); }, nobody},
    {"give ana's post the picture she uploads again",
     [](Riders) -> QCoro::Task<> {
         // Two steps in a row: the new upload makes the file the caller's own, and then its
         // address may go into the post. For other callers the upload is refused and the second
         // step is not reached. The lambda names its return type because a coroutine's return type
         // cannot be deduced.
         co_await clientFiles().putData("posts/p1/image.jpg", "again", "image/jpeg");
         co_await pointAt("posts/p1", "imageUrl", "posts/p1/image.jpg");
     },
     O},
    {"overwrite ana's post picture",
     [](Riders) -> QCoro::Task<> { co_await clientFiles().putData("posts/p1/image.jpg", "evil", "image/jpeg"); }, O},
    {"remove ana's post picture", [](Riders) { return clientFiles().deleteObject("posts/p1/image.jpg"); }, O | D},
    {"overwrite ana's avatar",
     [](Riders r) -> QCoro::Task<> {
         // The lambda is a coroutine of its own in order to drop what putData gives back, since an
         // attempt has to be a Task<>. deleteObject above can be returned as it is.
         co_await clientFiles().putData(QStringLiteral("users/%1/avatar.jpg").arg(r.ana), "evil", "image/jpeg");
     },
     O},
    {"upload into ana's garage pictures",
     [](Riders r) -> QCoro::Task<> {
         co_await clientFiles().putData(QStringLiteral("garageImages/%1/v1.jpg").arg(r.ana), "x", "image/jpeg");
     },
     O},
    {"read ana's garage", [](Riders r) { return readQuery(Query(CollectionPath::parse(anaRecord(r) + "/garage"))); }, O},
    {"read ana's scooter with its picture's address", [](Riders r) { return readDocument(anaRecord(r) + "/garage/v1"); },
     O},
    {"read ana's garage picture through its address",
     [](Riders r) { return readBytesBehindAddress("garageImages/" + r.ana + "/v1.jpg", "garage-jpeg"); }, O},
    {"ask for the address of ana's garage picture",
     [](Riders r) -> QCoro::Task<> { co_await clientFiles().downloadUrl("garageImages/" + r.ana + "/v1.jpg"); }, O},
    {"read ana's avatar through its address",
     [](Riders r) { return readBytesBehindAddress("users/" + r.ana + "/avatar.jpg", "jpeg"); }, anyRider},
    {"read ana's story picture through its address",
     [](Riders r) { return readBytesBehindAddress("stories/" + r.ana + "/st1.jpg", "story-jpeg"); }, anyRider},
    {"read a hazard picture through its address",
     [](Riders) { return readBytesBehindAddress("hazardReports/h1.jpg", "hazard-jpeg"); }, nobody},
    {"upload where no row names the path",
     [](Riders r) -> QCoro::Task<> {
         // Even ana is refused in a folder that bears her uid: what is not named by a rule is
         // closed, and owning the folder does not open it.
         co_await clientFiles().putData(QStringLiteral("stories/%1/x.jpg").arg(r.ana), "x", "image/jpeg");
     },
     nobody},
    // Dotted paths reach the field they lie in; counters stay whole numbers.
    {"nest a value into ana's follower count",
     [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"followerCount.x", qint64(100)}}); }, nobody},
    {"nest a value into the own following count",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"followingCount.x", qint64(100)}}); }, nobody},
    {"follow ana and turn her follower count into a map",
     [](Riders r) { return followAndCount(r, {r.ana}, {1}, {{"followingCount.x", qint64(100)}}); }, nobody},
    {"nest a value into the owner of ana's scooter",
     [](Riders r) { return clientDatabase().update(at(anaRecord(r) + "/garage/v1"), {{"ownerUid.x", r.cy}}); }, nobody},
    {"delete ana's follower count",
     [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"followerCount", FieldValue::deleteField()}}); },
     nobody},
    {"comment on ana's post and nest into its comment count",
     [](Riders r) -> QCoro::Task<> {
         // The comment is in order and the step is 1, but the dotted key lies inside the counter.
         // A check that looked for the key "commentCount" alone would see no change to the counter
         // at all.
         WriteBatch batch;
         batch.set(at("posts/p1/comments/n1"), commentBy(r));
         batch.update(at("posts/p1"), {{"commentCount.x", FieldValue::increment(qint64(1))}});
         co_await clientDatabase().commit(std::move(batch));
     },
     nobody},
    {"count a view of ana's short by a list", [](Riders) {
         // Names the right field but would turn the number into a list, so the kind of change has
         // to be checked along with the field's name.
         return clientDatabase().update(at("shorts/s1"), {{"viewCount", FieldValue::arrayUnion({qint64(1)})}});
     }, nobody},
    // Counters add up over the batch.
    {"comment twice on ana's post and count both",
     [](Riders r) { return commentAndCount(r, {"n1", "n2"}, {1, 1}); }, anyRider},
    {"comment once on ana's post and count it 400 times",
     [](Riders r) { return commentAndCount(r, {"n1"}, QList<qint64>(400, 1)); }, nobody},
    {"comment once on ana's post and count it by two",
     [](Riders r) { return commentAndCount(r, {"n1"}, {2}); }, nobody},
    {"comment once on ana's post and count it by steps that wrap around to one",
     [](Riders r) {
         // In 64 bits, most + most + 3 is 2^64 + 1 and wraps around to 1, exactly the step a
         // single comment is entitled to. The sum over the batch must therefore not be taken with
         // plain wrapping addition.
         constexpr qint64 most = std::numeric_limits<qint64>::max();
         return commentAndCount(r, {"n1"}, {most, most, 3});
     },
     nobody},
    {"follow ana, counting her by steps that wrap around to one",
     [](Riders r) -> QCoro::Task<> {
         // The same sum for the follower counter. The two entries and the own following count are
         // those of a proper follow, so the steps on ana's record are the only thing out of order.
         constexpr qint64 most = std::numeric_limits<qint64>::max();
         WriteBatch batch;
         const QVariantMap edge{{"createdAtEpochMillis", qint64(7)}};
         batch.create(at(anaRecord(r) + "/followers/" + r.caller), edge);
         batch.create(at("users/" + r.caller + "/following/" + r.ana), edge);
         for (const qint64 step : {most, most, qint64(3)})
             batch.update(at(anaRecord(r)), countedBy("followerCount", step));
         batch.update(at("users/" + r.caller), countedBy("followingCount", 1));
         co_await clientDatabase().commit(std::move(batch));
     },
     nobody},
    {"write the same comment twice and count it twice",
     [](Riders r) { return commentAndCount(r, {"n1", "n1"}, {1, 1}); }, nobody},
    {"count 400 views of ana's short in one batch", [](Riders) { return countViews(400); }, nobody},
    {"count two views of ana's short in one batch", [](Riders) { return countViews(2); }, nobody},
    {"follow ana and cy, counting both own follows",
     [](Riders r) { return followAndCount(r, {r.ana, r.cy}, {1, 1}); }, X | M | D},
    {"follow ana and cy, counting the own follows once",
     [](Riders r) { return followAndCount(r, {r.ana, r.cy}, {1}); }, nobody},
    // New posts carry the composer's fields only.
    {"create ana's post dated a minute ago",
     [](Riders r) {
         // A minute before the fixture's clock is accepted, while the year 2100 and a post without
         // a date are refused in the next rows. The date need not equal the server's time, but it
         // has to be there and be plausible.
         return clientDatabase().set(at("posts/new"), postByAnaWith(r, "createdAtEpochMillis", fixtureNowMs - 60'000));
     },
     O},
    {"create ana's post dated in the year 2100",
     [](Riders r) {
         return clientDatabase().set(at("posts/new"), postByAnaWith(r, "createdAtEpochMillis", qint64(4'102'444'800'000)));
     },
     nobody},
    {"create ana's post without a date",
     [](Riders r) {
         // Takes the key out altogether, which is a different case from a date that is present but
         // wrong.
         QVariantMap post = postByAna(r);
         post.remove("createdAtEpochMillis");
         return clientDatabase().set(at("posts/new"), post);
     },
     nobody},
    {"create ana's post with a million views",
     [](Riders r) { return clientDatabase().set(at("posts/new"), postByAnaWith(r, "viewCount", qint64(1'000'000))); },
     nobody},
    {"create ana's post with a report count of -50",
     [](Riders r) { return clientDatabase().set(at("posts/new"), postByAnaWith(r, "openReportCount", qint64(-50))); },
     nobody},
    {"create ana's post as spotlight",
     [](Riders r) { return clientDatabase().set(at("posts/new"), postByAnaWith(r, "isSpotlight", true)); }, nobody},
    // Follow lists entry by entry, as the list query.
    {"read ana's follower entry of cy (followers only)",
     [](Riders r) { return readDocument(anaRecord(r) + "/followers/" + r.cy); }, O},
    {"read ana's following entry of cy (followers only)",
     [](Riders r) { return readDocument(anaRecord(r) + "/following/" + r.cy); }, O},
    {"read the own entry in ana's followers",
     [](Riders r) { return readDocument(anaRecord(r) + "/followers/" + (r.caller.isEmpty() ? r.cy : r.caller)); },
     anyRider},
    {"read whether ana follows the caller",
     [](Riders r) { return readDocument(anaRecord(r) + "/following/" + (r.caller.isEmpty() ? r.cy : r.caller)); },
     anyRider},
    // Records: what others are not shown is not searched either.
    {"find riders by birth date",
     [](Riders) {
         // Ana's stored value is 10,000, so this condition would find her. The hit alone would
         // tell something about her birth date, even with the field left out of the result, and so
         // the query itself has to be refused.
         return readQuery(Query(CollectionPath("users")).where("birthDateEpochDay", Query::Op::Less, qint64(20'000)));
     },
     nobody},
    {"order riders by language",
     [](Riders) { return readQuery(Query(CollectionPath("users")).orderBy("language")); }, nobody},
    {"find a rider by address",
     [](Riders) { return readQuery(Query(CollectionPath("users")).where("email", Query::Op::Equal, "ana@example.com")); },
     D},
    // Chats: the last message is a member's own; a request message follows the request's rule.
    {"rewrite the last message text of ana's group",
     [](Riders) { return clientDatabase().update(at("groups/ride"), {{"lastMessageText", "gehackt"}}); }, nobody},
    {"write the own last message into ana's group without a message",
     [](Riders r) { return clientDatabase().update(at("groups/ride"), lastMessageOf(r)); }, nobody},
    {"write a message into ana's group with its last message",
     [](Riders r) { return writeMessage(r, "groups/ride"); }, O},
    // A message holds its text or position only: an address would reach every member's listener.
    {"write a message with a picture address into ana's group",
     [](Riders r) { return writeMessage(r, "groups/ride", "Hallo", fixtureNowMs, {{"imageUrl", trackerPicture}}); },
     nobody},
    {"write a message into ana's group hidden by a moderator",
     [](Riders r) { return writeMessage(r, "groups/ride", "Hallo", fixtureNowMs, {{"isHiddenByModerator", false}}); },
     nobody},
    {"share a position in ana's group", [](Riders r) { return sendPosition(r, {{"lat", 52.5}, {"lng", 13.4}}); }, O},
    {"share a position with an address in ana's group",
     [](Riders r) { return sendPosition(r, {{"lat", 52.5}, {"lng", 13.4}, {"mapUrl", trackerPicture}}); }, nobody},
    {"share a position as text in ana's group",
     [](Riders r) { return writeMessage(r, "groups/ride", "Hallo", fixtureNowMs, {{"location", trackerPicture}}); },
     nobody},
    {"write a message into ana's group with another text as its last message",
     [](Riders r) { return writeMessage(r, "groups/ride", "Etwas anderes"); }, nobody},
    {"write a message into ana's group dated in the year 2100",
     [](Riders r) { return writeMessage(r, "groups/ride", "Hallo", qint64(4'102'444'800'000)); }, nobody},
    {"write a message into ana's chat with cy",
     [](Riders r) { return writeMessage(r, "conversations/" + chatOf(r.ana, r.cy)); }, O},
    {"write a message into ana's chat with cy with another text as its last message",
     [](Riders r) { return writeMessage(r, "conversations/" + chatOf(r.ana, r.cy), "Etwas anderes"); }, nobody},
    {"write a message with a picture address into ana's chat with cy",
     [](Riders r) {
         return writeMessage(r, "conversations/" + chatOf(r.ana, r.cy), "Hallo", fixtureNowMs, {{"imageUrl", trackerPicture}});
     },
     nobody},
    {"write a message into ana's chat with cy dated in 1970",
     [](Riders r) { return writeMessage(r, "conversations/" + chatOf(r.ana, r.cy), "Hallo", qint64(1)); }, nobody},
    {"write the own last message into ana's chat with cy without a message",
     [](Riders r) { return clientDatabase().update(at("conversations/" + chatOf(r.ana, r.cy)), lastMessageOf(r)); },
     nobody},
    {"send a chat request to a rider who takes them from everyone",
     [](Riders r) { return requestChat(r, strangerOf(r)); }, anyRider},
    {"store a chat request message to a rider who takes them from everyone without the chat",
     [](Riders r) { return requestChat(r, strangerOf(r), false); }, nobody},
    {"rewrite the last message text of ana's chat with cy",
     [](Riders r) {
         const QString chat = r.ana < r.cy ? r.ana + "_" + r.cy : r.cy + "_" + r.ana;
         // Ana is a member of this chat and is refused as well: the last-message fields may change
         // only together with a message that matches them.
         return clientDatabase().update(at("conversations/" + chat), {{"lastMessageText", "gehackt"}});
     },
     nobody},
    // A chat request shows both riders as their records do, and nothing else, then or later.
    {"send a chat request under another name", [](Riders r) {
         // The lambda takes the riders as a parameter instead of capturing `r`, because
         // ChatForgery is a plain function pointer and a capturing lambda cannot be converted to
         // one.
         return forgedChatRequest(r, [](QVariantMap &chat, const Riders &riders, const QString &) {
             setInEntry(chat, riders.caller, "username", "quillmere-support");
         });
     }, nobody},
    {"send a chat request with a verified tick", [](Riders r) {
         return forgedChatRequest(r, [](QVariantMap &chat, const Riders &riders, const QString &) {
             setInEntry(chat, riders.caller, "isVerified", true);
         });
     }, nobody},
    {"send a chat request with an outside picture address", [](Riders r) {
         return forgedChatRequest(r, [](QVariantMap &chat, const Riders &riders, const QString &) {
             setInEntry(chat, riders.caller, "avatarUrl", "https://tracker.invalid/pixel.png");
         });
     }, nobody},
    {"send a chat request showing the recipient under another name", [](Riders r) {
         // The sender's own entry stays right and the recipient's is altered. The recipient is ben
         // or cy here, so "ana" is wrong for either of them.
         return forgedChatRequest(r, [](QVariantMap &chat, const Riders &, const QString &to) {
             setInEntry(chat, to, "username", "ana");
         });
     }, nobody},
    {"send a chat request with another field in the own entry", [](Riders r) {
         // The three usual keys keep their right values and a fourth is added, so comparing just
         // the known keys with the record would not be enough.
         return forgedChatRequest(r, [](QVariantMap &chat, const Riders &riders, const QString &) {
             setInEntry(chat, riders.caller, "role", "ADMIN");
         });
     }, nobody},
    {"send a chat request showing a third rider", [](Riders r) {
         // Mo, or ada when mo is the caller, is neither sender nor recipient. setInEntry creates
         // the entry, so participantInfo then holds three riders while participants still lists
         // two.
         return forgedChatRequest(r, [](QVariantMap &chat, const Riders &riders, const QString &) {
             setInEntry(chat, riders.mo == riders.caller ? riders.ada : riders.mo, "username", "mo");
         });
     }, nobody},
    {"send a chat request showing neither rider", [](Riders r) {
         // With no entries there is nothing wrong to find in any of them, so the rule has to
         // insist that both riders are present.
         return forgedChatRequest(r, [](QVariantMap &chat, const Riders &, const QString &) {
             chat.insert("participantInfo", QVariantMap());
         });
     }, nobody},
    {"send a chat request with another field in the chat", [](Riders r) {
         return forgedChatRequest(r, [](QVariantMap &chat, const Riders &, const QString &) { chat.insert("pinned", true); });
     }, nobody},
    {"send a chat request marked as read by the recipient", [](Riders r) {
         // The recipient's time would normally start at 0. Set to the current time, it would
         // present the request as read by somebody who has not opened it.
         return forgedChatRequest(r, [](QVariantMap &chat, const Riders &riders, const QString &to) {
             chat.insert("readAt", QVariantMap{{riders.caller, fixtureNowMs}, {to, fixtureNowMs}});
         });
     }, nobody},
    {"rename the own entry of ana's chat with cy",
     [](Riders r) {
         // The dotted path reaches a single name inside participantInfo of an accepted chat, so
         // the entries are held to the rules after the request as well. For callers outside the
         // chat the path would add an entry, which is refused too.
         return clientDatabase().update(at("conversations/" + chatOf(r.ana, r.cy)),
                                        {{"participantInfo." + r.caller + ".username", "Boss"}, {"updatedAtEpochMillis", fixtureNowMs}});
     },
     nobody},
    {"give the own entry of ana's group a tick",
     [](Riders r) {
         // The same idea for groups, whose entries are kept under memberInfo.
         return clientDatabase().update(at("groups/ride"),
                                        {{"memberInfo." + r.caller + ".isVerified", true}, {"updatedAtEpochMillis", fixtureNowMs}});
     },
     nobody},
    // The record's picture, which chats and groups copy, is the rider's own upload.
    {"point the own picture at an outside address",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"avatarUrl", "https://tracker.invalid/pixel.png"}}); },
     nobody},
    {"point the own picture at ana's upload", [](Riders r) { return pickPicture(r, "users/" + r.ana + "/avatar.jpg"); }, O},
    {"point the own picture at an avatar stored before uploaders were recorded",
     [](Riders r) { return pointAtUnownedFile(ownRecord(r).toString(), "avatarUrl", ownRecord(r).toString() + "/avatar.jpg"); },
     nobody},
    {"point the own picture at ana's post picture", [](Riders r) { return pickPicture(r, "posts/p1/image.jpg"); }, nobody},
    {"remove the own picture",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"avatarUrl", QVariant::fromValue(nullptr)}}); },
     anyRider},
    {"point the own banner at an outside address",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"bannerUrl", "https://tracker.invalid/banner.png"}}); },
     nobody},
    {"point the own banner at ana's upload",
     [](Riders r) { return pointAt(ownRecord(r).toString(), "bannerUrl", "users/" + r.ana + "/banner.jpg"); }, O},
    {"point the own banner at ana's avatar",
     [](Riders r) { return pointAt(ownRecord(r).toString(), "bannerUrl", "users/" + r.ana + "/avatar.jpg"); }, nobody},
    {"point the own picture at ana's banner", [](Riders r) { return pickPicture(r, "users/" + r.ana + "/banner.jpg"); },
     nobody},
    {"remove the own banner",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"bannerUrl", QVariant::fromValue(nullptr)}}); },
     anyRider},
    {"store a chat request message to ana without her leave",
     [](Riders r) {
         // Writes the message alone, with no conversation beside it, to a rider who takes requests
         // from followers only. For ana herself the id names her twice, and that is refused too.
         return clientDatabase().set(at("conversations/" + conversationWithAna(r) + "/messages/request"),
                                     {{"senderUid", r.caller}, {"text", "Hallo"}, {"createdAtEpochMillis", fixtureNowMs}});
     },
     nobody},
    // The safety layer: the safety functions alone.
    {"read ana's emergency pass", [](Riders r) { return readDocument("safetyProfiles/" + r.ana); }, nobody},
    {"merge a first name into ana's pass",
     [](Riders r) {
         return clientDatabase().set(at("safetyProfiles/" + r.ana), {{"firstName", "Bea"}}, SetMode::Merge);
     },
     nobody},
    {"read ana's safety contacts with their codes",
     [](Riders r) { return readQuery(Query(CollectionPath("safetyContacts")).where("ownerUid", Query::Op::Equal, r.ana)); },
     nobody},
    {"read one of ana's contacts", [](Riders) { return readDocument("safetyContacts/k1"); }, nobody},
    {"read ana's incident with its position and view tokens", [](Riders) { return readDocument("safetyIncidents/i1"); },
     nobody},
    {"end ana's SOS", [](Riders) { return clientDatabase().update(at("safetyIncidents/i1"), {{"active", false}}); }, nobody},
    {"register a relay key under ana's uid",
     [](Riders r) { return clientDatabase().set(at("safetyRelayKeys/bb22"), {{"uid", r.ana}, {"publicKey", "AAAA"}}); },
     nobody},
    {"read ana's relay key", [](Riders) { return readDocument("safetyRelayKeys/aa11"); }, nobody},
    {"read a verification code", [](Riders) { return readDocument("localVerificationCodes/v1"); }, nobody},
    // Lists that belong to one rider.
    {"read ana's followers (followers only)",
     [](Riders r) { return readQuery(Query(CollectionPath::parse(anaRecord(r) + "/followers"))); }, O},
    {"follow ana",
     [](Riders r) {
         // Ana is not in the mask, since as the caller she would be following herself: both
         // entries and both counters would fall on her own record.
         WriteBatch batch;
         const QVariantMap edge{{"createdAtEpochMillis", qint64(7)}};
         batch.create(at(anaRecord(r) + "/followers/" + r.caller), edge);
         batch.create(at("users/" + r.caller + "/following/" + r.ana), edge);
         batch.update(at(anaRecord(r)), {{"followerCount", FieldValue::increment(qint64(1))}});
         batch.update(at("users/" + r.caller), {{"followingCount", FieldValue::increment(qint64(1))}});
         return clientDatabase().commit(std::move(batch));
     },
     X | M | D},
    {"read ana's block list",
     [](Riders r) { return readQuery(Query(CollectionPath("blockedUsers")).where("currentUserId", Query::Op::Equal, r.ana)); },
     O},
    {"read ana's upload reservations",
     [](Riders r) {
         return readQuery(Query(CollectionPath("shortUploadReservations")).where("ownerUid", Query::Op::Equal, r.ana));
     },
     O},
    {"read ana's reports",
     [](Riders r) { return readQuery(Query(CollectionPath("contentReports")).where("reporterUid", Query::Op::Equal, r.ana)); },
     O},
    {"read every report", [](Riders) { return readQuery(Query(CollectionPath("contentReports"))); }, nobody},
    // Repair research requests: their askers alone.
    {"read a look-up ana asked for", [](Riders) { return readDocument("repairLookupRequests/q1"); }, O},
    {"read a look-up ana and ben asked for", [](Riders) { return readDocument("repairLookupRequests/q2"); }, O | X},
    {"listen to a look-up ana asked for", [](Riders) { return listenTo("repairLookupRequests/q1"); }, O},
    {"list the look-ups ana asked for",
     [](Riders r) {
         // Refused even to ana, who asks for nothing but her own. Lists have to go through
         // requesterUids as in ownLookups, and requesterUid may not serve as a condition at all.
         return readQuery(Query(CollectionPath("repairLookupRequests")).where("requesterUid", Query::Op::Equal, r.ana));
     },
     nobody},
    {"list every look-up", [](Riders) { return readQuery(Query(CollectionPath("repairLookupRequests"))); }, nobody},
    {"list the own look-ups", [](Riders r) { return readQuery(ownLookups(r)); }, anyRider},
    {"list the own look-ups of one error code",
     [](Riders r) { return readQuery(ownLookups(r).where("errorCode", Query::Op::Equal, "E3")); }, anyRider},
    // The own look-ups may not be narrowed or sorted by who asked: that would tell who else did.
    {"list the own look-ups that ana asked first",
     [](Riders r) { return readQuery(ownLookups(r).where("requesterUid", Query::Op::Equal, r.ana)); }, nobody},
    {"list the own look-ups that the other asker of q2 asked for too",
     [](Riders r) {
         // The other asker is ben for ana and ana for everybody else. For ben a hit on q2 would
         // confirm that ana had asked as well, even if the result named nobody.
         const QString other = r.caller == r.ana ? r.ben : r.ana;
         return readQuery(ownLookups(r).where("requesterUids", Query::Op::ArrayContains, other));
     },
     nobody},
    {"list the own look-ups asked by exactly ana and ben",
     [](Riders r) {
         // Equality on the list would name all the askers at once: a hit confirms the whole guess.
         return readQuery(ownLookups(r).where("requesterUids", Query::Op::Equal, QVariantList{r.ana, r.ben}));
     },
     nobody},
    {"list the own look-ups with a first asker",
     [](Riders r) { return readQuery(ownLookups(r).where("requesterUid", Query::Op::Greater, "")); }, nobody},
    {"list the own look-ups whose second asker is ben",
     [](Riders r) { return readQuery(ownLookups(r).where("requesterUids.1", Query::Op::Equal, r.ben)); }, nobody},
    {"list the own look-ups ordered by their first asker",
     [](Riders r) { return readQuery(ownLookups(r).orderBy("requesterUid")); }, nobody},
    {"list the own look-ups after a cursor on their askers",
     [](Riders r) { return readQuery(ownLookups(r).orderBy("requesterUids").startAfter({QVariantList{r.ana}})); }, nobody},
    {"listen to the own look-ups that ana asked first",
     [](Riders r) { return listenToQuery(ownLookups(r).where("requesterUid", Query::Op::Equal, r.ana)); }, nobody},
    {"read the app's configuration", [](Riders) { return readDocument("appConfig/ios"); }, everyone},
    {"write the app's configuration",
     [](Riders) { return clientDatabase().set(at("appConfig/ios"), {{"minimumVersion", "99"}}); }, nobody},
};

// Ana's data beyond the shared fixture: her private record fields, chat requests from followers
// only, her group "ride", to which ben is invited but has not joined, her chat with cy, her
// scooter "v1", her banner and two look-ups.
Riders installRulesFixture(TestPlatform &platform)
{
    // Everything below is written through the platform's own stores before anybody signs in, so it
    // may include states that a rider could not create through the clients. Tests rely on these
    // exact values, for instance "Los" as the group's last message.
    const Riders riders = installAccessFixture(platform);
    // Merging keeps what the shared fixture wrote into the record, such as the username and bio
    // that tests compare later. A replacing set would drop them.
    awaitTask(platform.database->set(at(anaRecord(riders)),
                                     {{"email", "ana@example.com"},
                                      {"birthDateEpochDay", qint64(10'000)},
                                      {"ageMode", "PRO"},
                                      {"language", "de"},
                                      {"fcmToken", "push-ana"},
                                      {"chatRequestsPrivacy", "FOLLOWERS"}},
                                     SetMode::Merge));
    // Ben stands in `invited` only. So he may not write messages into the group as things are, but
    // he can join it, which the ban test makes use of.
    awaitTask(platform.database->set(at("groups/ride"), {{"name", "Ausfahrt"},
                                                         {"createdBy", riders.ana},
                                                         {"members", QVariantList{riders.ana}},
                                                         {"invited", QVariantList{riders.ben}},
                                                         {"lastMessageText", "Los"}}));
    const QString chat = riders.ana < riders.cy ? riders.ana + "_" + riders.cy : riders.cy + "_" + riders.ana;
    // An accepted chat, so ana may write into it without any request. Cy is no caller in the
    // tables, so ana is the only one of its two members whose permissions are tried.
    awaitTask(platform.database->set(at("conversations/" + chat),
                                     {{"participants", QVariantList{chat.section('_', 0, 0), chat.section('_', 1, 1)}},
                                      {"status", "accepted"},
                                      {"requestedBy", riders.cy},
                                      {"requestedTo", riders.ana},
                                      {"lastMessageText", "Los"},
                                      {"lastMessageSenderUid", riders.cy}}));
    const QString garagePicture = "garageImages/" + riders.ana + "/v1.jpg";
    awaitTask(platform.storage->putData(garagePicture, "garage-jpeg", "image/jpeg"));
    // The file is stored first, so that the address asked for here belongs to an existing object;
    // the scooter written next then carries an address that really leads to its bytes.
    const QUrl photoUrl = awaitTask(platform.storage->downloadUrl(garagePicture));
    awaitTask(platform.database->set(at(anaRecord(riders) + "/garage/v1"),
                                     {{"ownerUid", riders.ana}, {"nickname", "Blitz"}, {"photoUrl", photoUrl.toString()}}));
    // putDataFrom records ana as the uploader, which the banner needs, because a picture field
    // accepts only the rider's own upload. The files stored with putData are only read in the
    // rows, so no uploader is needed there.
    awaitTask(platform.storage->putDataFrom(riders.ana, "users/" + riders.ana + "/banner.jpg", "banner-jpeg", "image/jpeg"));
    awaitTask(platform.storage->putData("stories/" + riders.ana + "/st1.jpg", "story-jpeg", "image/jpeg"));
    awaitTask(platform.storage->putData("hazardReports/h1.jpg", "hazard-jpeg", "image/jpeg"));
    // Copies ana's post p1 into p3 and overrides type and text, so p3 has the same author but no
    // file stored under its own path. That leaves the path free for a row that puts an unowned
    // file there.
    QVariantMap textPost = storedAt(platform, "posts/p1");
    textPost.insert({{"type", "text"}, {"text", "Ohne Bild"}});
    awaitTask(platform.database->set(at("posts/p3"), textPost));
    // What removed posts left behind: ana's picture, a comment, a report.
    awaitTask(platform.storage->putDataFrom(riders.ana, "posts/left-picture/image.jpg", "left-jpeg", "image/jpeg"));
    // Only the comment is stored and no document posts/left-comments, so the id looks free
    // although something still lies beneath it.
    awaitTask(platform.database->set(at("posts/left-comments/comments/c9"),
                                     {{"authorUid", riders.cy}, {"text", "Alt"}, {"parentId", "left-comments"}}));
    // The report is already RESOLVED: a closed report keeps its target's id from being used again
    // just as an open one would.
    awaitTask(platform.database->set(at("contentReports/r9"), {{"reporterUid", riders.cy},
                                                               {"status", "RESOLVED"},
                                                               {"targetType", "post"},
                                                               {"targetId", "left-report"}}));
    const QVariantMap lookup{{"brand", "Niu"}, {"model", "N1"}, {"errorCode", "E3"}, {"status", "queued"}};
    QVariantMap askedByAna = lookup;
    // q1 names ana in requesterUid and has no list, while q2 carries both fields. Reading by path
    // must accept either form, but a query on requesterUids finds q2 alone. The same map is
    // extended after q1 has been stored, so the order of these lines matters.
    askedByAna.insert("requesterUid", riders.ana);
    awaitTask(platform.database->set(at("repairLookupRequests/q1"), askedByAna));
    askedByAna.insert("requesterUids", QVariantList{riders.ana, riders.ben});
    awaitTask(platform.database->set(at("repairLookupRequests/q2"), askedByAna));
    return riders;
}

// Ties each kind of caller to its bit. The access table is run over this list, so a kind that is
// not listed here would never be tried, whatever the masks say about it.
const std::pair<Caller, int> callers[] = {
    {Caller::owner, O}, {Caller::other, X}, {Caller::signedOut, S}, {Caller::moderator, M}, {Caller::admin, D}};

// There is no default branch, so a compiler that warns about unhandled enum values points here
// when a Caller is added. The empty text at the end is reached only by a value outside the enum.
const char *callerName(Caller caller)
{
    switch (caller) {
    case Caller::owner:
        return "owner";
    case Caller::other:
        return "other rider";
    case Caller::signedOut:
        return "signed out";
    case Caller::moderator:
        return "moderator";
    case Caller::admin:
        return "administrator";
    }
    return "";
}

// What only the owner of a record is shown of it.
const QStringList ownerOnlyFields{"ageMode", "birthDateEpochDay", "email", "fcmToken", "language"};

// The ways by which a document can reach a client. What a reader is not shown has to be left out
// on each of them, so the tests multiply their callers by these four.
enum class ReadWay { document, query, documentListener, queryListener };

// Ana's record as the signed-in caller is given it; a listener's record is its last delivery, after
// the server changed the record once more. Query listeners give it in the result and in its change.
QList<QVariantMap> anaAsRead(TestPlatform &platform, const Riders &r, ReadWay way)
{
    // Filters on usernameLower, which other riders may search by; a condition on one of the
    // owner's private fields would have the query itself refused and the test would never get to
    // the record.
    const Query byName = Query(CollectionPath("users")).where("usernameLower", Query::Op::Equal, "ana");
    switch (way) {
    case ReadWay::document:
        return {awaitTask(clientDatabase().getDocument(at(anaRecord(r)))).data};
    case ReadWay::query:
        // value(0) gives a default-constructed snapshot when nothing was found, so an empty result
        // ends in an empty map and a failed comparison, not in an access out of range.
        return {awaitTask(clientDatabase().getDocuments(byName)).documents.value(0).data};
    case ReadWay::documentListener:
    case ReadWay::queryListener:
        break;
    }
    auto delivered = std::make_shared<QList<QVariantMap>>();
    ListenerRegistration registration =
        way == ReadWay::documentListener
            ? clientDatabase().addSnapshotListener(at(anaRecord(r)),
                                                   [delivered](const DocumentSnapshot &snapshot, const std::optional<BackendError> &) {
                                                       *delivered = {snapshot.data};
                                                   })
            : clientDatabase().addSnapshotListener(byName, [delivered](const QuerySnapshot &snapshot,
                                                                       const std::optional<BackendError> &) {
                  *delivered = {snapshot.documents.value(0).data};
                  // The changes carry the document a second time. A field removed from the result
                  // but left in here would still reach the reader, so both copies are collected
                  // for checking.
                  for (const DocumentChange &change : snapshot.changes)
                      delivered->append(change.document.data);
              });
    // Lets the first delivery arrive before the record changes, so that the listener is tested on
    // a later delivery too. As each delivery replaces the earlier contents of the list, the last
    // one is what gets judged.
    settleDeliveries();
    // Changes one of the owner's private fields, so for other readers the update concerns
    // something they must not be shown.
    awaitTask(platform.database->update(at(anaRecord(r)), {{"fcmToken", "push-ana-2"}}));
    settleDeliveries();
    registration.remove();
    return *delivered;
}

const std::pair<ReadWay, const char *> readWays[] = {{ReadWay::document, "document"},
                                                     {ReadWay::query, "query"},
                                                     {ReadWay::documentListener, "document listener"},
                                                     {ReadWay::queryListener, "query listener"}};

// The rows ("caller", "way") of a test that reads as each of `readers` in each way.
void addReadRows(std::initializer_list<Caller> readers)
{
    // Qt Test wants the columns declared before the first row. Two readers and four ways make
    // eight rows, and both values travel as int and are cast back in the test.
    QTest::addColumn<int>("caller");
    QTest::addColumn<int>("way");
    for (const Caller caller : readers) {
        for (const auto &[way, wayName] : readWays) {
            const QByteArray name = QByteArray(callerName(caller)) + " / " + wayName;
            QTest::newRow(name.constData()) << int(caller) << int(way);
        }
    }
}

// The document at `path` as the signed-in caller is given it by `way`, where `query` finds it first; a
// listener gives its first delivery.
QVariantMap readAs(ReadWay way, const QString &path, const Query &query)
{
    switch (way) {
    case ReadWay::document:
        return awaitTask(clientDatabase().getDocument(at(path))).data;
    case ReadWay::query:
        // A query without a hit gives an empty map, and in an empty map every check that a field
        // is absent holds. Tests should therefore first compare a field that must be there.
        return awaitTask(clientDatabase().getDocuments(query)).documents.value(0).data;
    case ReadWay::documentListener:
    case ReadWay::queryListener:
        break;
    }
    auto delivered = std::make_shared<QVariantMap>();
    ListenerRegistration registration =
        way == ReadWay::documentListener
            ? clientDatabase().addSnapshotListener(at(path),
                                                   [delivered](const DocumentSnapshot &snapshot, const std::optional<BackendError> &) {
                                                       *delivered = snapshot.data;
                                                   })
            : clientDatabase().addSnapshotListener(query, [delivered](const QuerySnapshot &snapshot,
                                                                      const std::optional<BackendError> &) {
                  *delivered = snapshot.documents.value(0).data;
              });
    // Lets the listener deliver before it is removed on the next line. Nothing is changed in
    // between, so the initial snapshot is what gets returned.
    settleDeliveries();
    registration.remove();
    return *delivered;
}

// The look-up "q2", which ana and ben asked for, as the signed-in caller is given it by `way`.
QVariantMap lookupAsRead(const Riders &r, ReadWay way)
{
    // For ana and for ben the query finds q2 alone, since q1 has no requesterUids list, so taking
    // the first hit is enough.
    return readAs(way, "repairLookupRequests/q2", ownLookups(r));
}

// What a banned rider still tries: `writes` are refused once the ban is set, the others stay open.
// A row names either an attempt or a server function, called with an empty request.
struct BanRow
{
    const char *name;
    Attempt attempt;
    // Exactly one of `attempt` and this is set in a row and the other is nullptr. The test looks
    // at this one to decide which kind of row it has.
    const char *function;
    // False means the attempt has to succeed with the ban as well as without it.
    bool writes;
};

// Ben carries these out, so paths are built from r.caller and the targets are ana and cy. An
// attempt must be one that ben may make while he is not banned, because the test runs it in that
// state first. Rows with a function check only that the call is let through or refused, not what
// the function does.
const BanRow banRows[] = {
    {"comment on ana's post and count it", [](Riders r) { return commentAndCount(r, {"n1"}, {1}); }, nullptr, true},
    {"publish a post", [](Riders r) { return clientDatabase().set(at("posts/new"), postByCaller(r)); }, nullptr, true},
    {"follow ana", [](Riders r) { return followAndCount(r, {r.ana}, {1}); }, nullptr, true},
    {"send cy a chat request", [](Riders r) { return requestChat(r, r.cy); }, nullptr, true},
    {"join ana's group",
     [](Riders r) {
         // Joining moves the caller from `invited` to `members` in a single update. It works for
         // ben because the fixture invites him to this group.
         return clientDatabase().update(at("groups/ride"), {{"members", FieldValue::arrayUnion(QVariantList{r.caller})},
                                                            {"invited", FieldValue::arrayRemove(QVariantList{r.caller})},
                                                            {"updatedAtEpochMillis", fixtureNowMs},
                                                            {"readAt." + r.caller, fixtureNowMs}});
     },
     nullptr, true},
    {"change the own bio", [](Riders r) { return clientDatabase().update(ownRecord(r), {{"bio", "Neu"}}); }, nullptr, true},
    {"block cy",
     [](Riders r) {
         // The id puts the blocking rider first and is not sorted as a chat's id is, because a
         // block has a direction: ben blocking cy and cy blocking ben are two documents.
         return clientDatabase().set(at("blockedUsers/" + r.caller + "_" + r.cy),
                                     {{"currentUserId", r.caller}, {"blockedUserId", r.cy}, {"createdAtEpochMillis", fixtureNowMs}});
     },
     nullptr, true},
    {"upload the own avatar",
     [](Riders r) -> QCoro::Task<> { co_await clientFiles().putData("users/" + r.caller + "/avatar.jpg", "x", "image/jpeg"); },
     nullptr, true},
    {"send a sticker comment", nullptr, "sendCommentSticker", true},
    {"make an own sticker", nullptr, "createCommentSticker", true},
    {"delete an own comment", nullptr, "deleteComment", true},
    {"like a post", nullptr, "setFeedLike", true},
    {"reserve a short's upload", nullptr, "reserveShortUpload", true},
    {"sign a short's upload", nullptr, "prepareBunnyShortUpload", true},
    {"publish a short", nullptr, "finalizeShortUpload", true},
    {"publish a story", nullptr, "publishStory", true},
    {"delete an own story", nullptr, "deleteStory", true},
    {"report content", nullptr, "submitContentReport", true},
    {"report a hazard", nullptr, "submitHazardReport", true},
    {"delete an own hazard report", nullptr, "deleteHazardReport", true},
    {"found a group", nullptr, "createChatGroup", true},
    {"delete an own message", nullptr, "deleteOwnMessage", true},
    {"send a friend request", nullptr, "sendFriendRequest", true},
    {"answer a friend request", nullptr, "respondFriendRequest", true},
    {"end a friendship", nullptr, "removeFriend", true},
    {"share the position with friends", nullptr, "shareFriendLocation", true},
    {"write to the assistant", nullptr, "aiChatSend", true},
    {"go on with the assistant", nullptr, "aiChatContinue", true},
    {"ask the assistant for a repair hint", nullptr, "aiProblemHint", true},
    {"suggest a feature", nullptr, "aiWishSubmit", true},
    {"ask for repair research", nullptr, "getRepairLookup", true},
    {"count a repair look-up", nullptr, "trackRepairLookup", true},
    {"change the username", nullptr, "updateUsername", true},
    {"change the display name", nullptr, "updateDisplayName", true},
    // What stays open: reading, the safety layer, ending a shared position, the account's deletion.
    {"read ana's post", [](Riders) { return readDocument("posts/p1"); }, nullptr, false},
    {"raise an SOS", nullptr, "triggerSafetyAlert", false},
    {"deliver a relayed SOS", nullptr, "relaySafetyAlert", false},
    {"end the shared position", nullptr, "stopFriendLocation", false},
    {"delete the account", nullptr, "deleteAccount", false},
};

} // namespace

// Has no init(): the tests install their data themselves, since they do not all use the same
// fixture and the ban test needs a new one for each of its two rounds.
class LocalAccessRulesTest : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private Q_SLOTS:
    // Qt Test also calls this after a failed check, which leaves the test function early, so a
    // failure does not hand its data on to the next row.
    void cleanup() { Platform::uninstall(); }

    // Ben does each thing once as himself and once banned, on fresh data: the ban refuses every
    // write, whether through the database, the file store or a server function (whose handlers are
    // stand-ins here: the ban is checked before any handler runs), and nothing else.
    void aBannedRiderWritesNothing_data()
    {
        // Only the index travels as test data. The row itself holds plain function pointers and is
        // looked up again in the test.
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(banRows)); ++row)
            QTest::newRow(banRows[row].name) << row;
    }

    void aBannedRiderWritesNothing()
    {
        QFETCH(int, row);
        const BanRow &attempt = banRows[row];
        // The round without the ban comes first and shows that the attempt works at all. Otherwise
        // a refusal for some other reason would pass for the effect of the ban.
        for (const bool banned : {false, true}) {
            Riders riders = installRulesFixture(platform);
            if (attempt.function) {
                // Answers every call with an empty map, so the empty request used below cannot
                // fail on its contents and a refusal can come only from what is checked before the
                // handler.
                platform.functions->setHandler(attempt.function,
                                               LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                                   return QVariant(QVariantMap());
                                               }));
            }
            // Set directly in the platform's database before ben signs in, so the ban is in place
            // for everything his session does.
            if (banned)
                awaitTask(platform.database->update(at("users/" + riders.ben), {{"isBanned", true}}));
            riders = signInAs(platform, riders, Caller::other);
            const std::optional<BackendError> refusal =
                refusalOf(attempt.function ? discard(clientFunctions().call(attempt.function, {})) : attempt.attempt(riders));
            // Covers the cases in one comparison: no refusal without the ban, a refusal for writes
            // under it, and none for what stays open.
            QCOMPARE(refusal.has_value(), banned && attempt.writes);
            // The fixture's post has one comment counted. A refused comment must leave that 1 as
            // it is, so no part of its batch may have been carried out.
            if (refusal)
                QCOMPARE(storedAt(platform, "posts/p1").value("commentCount"), QVariant(qint64(1)));
            // The next round installs everything anew, so this one has to be taken down first.
            // After the second round cleanup() calls it once more, and uninstall() must therefore
            // bear being called with nothing installed.
            Platform::uninstall();
        }
    }

    // Every row as each caller, through the clients the app uses: allowed rows succeed, the others
    // are refused with PermissionDenied and leave the data as it was.
    void eachRowAllowsExactlyItsCallers_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("caller");
        QTest::addColumn<bool>("allowed");
        for (int row = 0; row < int(std::size(accessRows)); ++row) {
            for (const auto &[caller, bit] : callers) {
                const QByteArray name = QByteArray(accessRows[row].name) + " / " + callerName(caller);
                // The mask decides the expectation: for O | D, which is 17, the administrator's
                // bit 16 gives 16 and so true, while the moderator's bit 8 gives 0 and so false.
                QTest::newRow(name.constData()) << row << int(caller) << bool(accessRows[row].allowed & bit);
            }
        }
    }

    void eachRowAllowsExactlyItsCallers()
    {
        QFETCH(int, row);
        QFETCH(int, caller);
        QFETCH(bool, allowed);
        const Riders riders = signInAs(platform, installRulesFixture(platform), Caller(caller));
        // These three documents are copied after the sign-in and before the attempt, so that they
        // can be compared as a whole and whatever the sign-in itself writes is not blamed on the
        // attempt.
        const QVariantMap pass = storedAt(platform, "safetyProfiles/" + riders.ana);
        const QVariantMap incident = storedAt(platform, "safetyIncidents/i1");
        const QVariantMap record = storedAt(platform, "users/" + riders.ana);

        const std::optional<BackendError> refusal = refusalOf(accessRows[row].attempt(riders));
        // Works both ways: a caller let through without permission fails the row just as a
        // permitted one who is refused.
        QCOMPARE(!refusal.has_value(), allowed);
        // A permitted attempt may well have changed the data, so the comparisons below apply to
        // refused ones only.
        if (allowed)
            return;
        QCOMPARE(storedAt(platform, "safetyProfiles/" + riders.ana), pass);
        QCOMPARE(storedAt(platform, "safetyIncidents/i1"), incident);
        // Ana may change parts of her own record, so it is compared only for the other callers.
        if (caller != int(Caller::owner))
            QCOMPARE(storedAt(platform, "users/" + riders.ana), record);
        // From here on the expected values are the fixtures' starting values, written out. If a
        // fixture changes one of them, the number or text here has to follow.
        QCOMPARE(storedAt(platform, "groups/ride").value("lastMessageText"), QVariant("Los"));
        QCOMPARE(storedAt(platform, "posts/p1").value("commentCount"), QVariant(qint64(1)));
        QCOMPARE(storedAt(platform, "shorts/s1").value("viewCount"), QVariant(qint64(3)));
        // The fixture has no posts/new, so anything found there would come from the refused
        // attempt.
        QVERIFY(storedAt(platform, "posts/new").isEmpty());
        // Shows that the calls to setModerator made after an attempted self-promotion have not
        // changed cy's role.
        QCOMPARE(storedAt(platform, "users/" + riders.cy).value("role"), QVariant("MEMBER"));
        QVERIFY(platform.storage->data("posts/p1/image.jpg") == QByteArray("jpeg"));
    }

    // Another rider's record comes without what only its owner needs, however it is read; the
    // administrator's console shows the address.
    void othersAreNotShownTheOwnersPrivateFields_data()
    {
        QTest::addColumn<int>("caller");
        QTest::addColumn<int>("way");
        QTest::addColumn<QStringList>("shown");
        // The administrator sees the address and none of the other private fields; the moderator
        // sees no more than any rider does. A list with several fields must keep the order of
        // ownerOnlyFields, because the test compares lists and not sets.
        const std::pair<Caller, QStringList> expected[] = {
            {Caller::owner, ownerOnlyFields}, {Caller::other, {}}, {Caller::moderator, {}}, {Caller::admin, {"email"}}};
        for (const auto &[caller, shown] : expected) {
            for (const auto &[way, wayName] : readWays) {
                const QByteArray name = QByteArray(callerName(caller)) + " / " + wayName;
                QTest::newRow(name.constData()) << int(caller) << int(way) << shown;
            }
        }
    }

    void othersAreNotShownTheOwnersPrivateFields()
    {
        QFETCH(int, caller);
        QFETCH(int, way);
        QFETCH(QStringList, shown);
        const Riders riders = signInAs(platform, installRulesFixture(platform), Caller(caller));
        const QList<QVariantMap> records = anaAsRead(platform, riders, ReadWay(way));
        // An empty list would skip the loop below, and the test would pass without having looked
        // at a record.
        QVERIFY(!records.isEmpty());
        for (const QVariantMap &record : records) {
            QStringList present;
            // Collects the private fields that are present in the order of ownerOnlyFields, so a
            // field too many and a field too few both show up in one comparison.
            for (const QString &field : ownerOnlyFields) {
                if (record.contains(field))
                    present.append(field);
            }
            QCOMPARE(present, shown);
            // An empty record would also be free of private fields. The name and the bio show that
            // the record arrived and that no more was taken out than intended.
            QCOMPARE(record.value("username"), QVariant("ana"));
            QCOMPARE(record.value("bio"), QVariant("Hallo"));
        }
        // Nothing was taken from the stored record.
        QCOMPARE(storedAt(platform, anaRecord(riders)).value("email"), QVariant("ana@example.com"));
    }

    // A picture field takes the store's address of its own file exactly as the store gives it: the
    // store would find the file behind any of the others, but a fetch would carry the rest elsewhere.
    void aPictureAddressIsExactlyTheStores_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("allowed");
        // Goes by the same index as the array of changes in the test function, so both lists need
        // the same order and length: index 3, "with the https port", belongs to setPort(443).
        const std::pair<const char *, bool> changes[] = {{"as given", true},
                                                          {"with a name and password", false},
                                                          {"with a name", false},
                                                          {"with the https port", false},
                                                          {"with another port", false},
                                                          {"with a further query", false},
                                                          {"with a fragment", false},
                                                          {"over http", false},
                                                          {"at another host", false},
                                                          {"with another token", false}};
        // {ana} stands for a uid that is known only once the fixture is installed, which happens
        // in the test and not here. Three pictures and ten changes make 30 rows.
        const char *const pictures[][3] = {{"posts/p1", "imageUrl", "posts/p1/image.jpg"},
                                           {"users/{ana}", "avatarUrl", "users/{ana}/avatar.jpg"},
                                           {"users/{ana}", "bannerUrl", "users/{ana}/banner.jpg"}};
        for (const auto &picture : pictures) {
            for (int change = 0; change < int(std::size(changes)); ++change) {
                const QByteArray name = QByteArray(picture[1]) + " " + changes[change].first;
                QTest::newRow(name.constData()) << QString(picture[0]) << QString(picture[1]) << QString(picture[2])
                                                << change << changes[change].second;
            }
        }
    }

    void aPictureAddressIsExactlyTheStores()
    {
        QFETCH(QString, document);
        QFETCH(QString, field);
        QFETCH(QString, file);
        QFETCH(int, change);
        QFETCH(bool, allowed);
        // Port 443 is what https uses anyway, so that address leads to the same place and is
        // refused nevertheless: the text is compared, not the destination. The last entry replaces
        // the whole query, while the one for a further query keeps the given one and appends to
        // it.
        static const AddressChange changes[] = {
            [](QUrl &) {},
            [](QUrl &address) { address.setUserInfo("viewer:feed"); },
            [](QUrl &address) { address.setUserName("viewer"); },
            [](QUrl &address) { address.setPort(443); },
            [](QUrl &address) { address.setPort(8443); },
            [](QUrl &address) { address.setQuery(address.query() + "&viewer=feed"); },
            [](QUrl &address) { address.setFragment("feed"); },
            [](QUrl &address) { address.setScheme("http"); },
            [](QUrl &address) { address.setHost("tracker.invalid"); },
            [](QUrl &address) { address.setQuery("token=guessed"); },
        };
        const Riders riders = signInAs(platform, installRulesFixture(platform), Caller::owner);
        // Paths without the placeholder, such as posts/p1, pass through both replacements
        // unchanged.
        document.replace("{ana}", riders.ana);
        file.replace("{ana}", riders.ana);
        const QVariant before = storedAt(platform, document).value(field);
        const std::optional<BackendError> refusal = refusalOf(pointAt(document, field, file, changes[change]));
        QCOMPARE(!refusal.has_value(), allowed);
        // After a refusal the field must hold what it held before, so that a changed address is
        // neither stored nor tidied up and then stored.
        if (!allowed)
            QCOMPARE(storedAt(platform, document).value(field), before);
    }

    // What was stored before the writes were held to the rules still reaches no reader's image
    // cache: an outside post picture and banner are left out, an author's picture (of a post, short
    // or comment) is the one the author's record holds, and the post stays readable; own files stay.
    // However it is read.
    void storedOutsidePicturesReachNoReader_data()
    {
        addReadRows({Caller::owner, Caller::other});
    }

    void storedOutsidePicturesReachNoReader()
    {
        QFETCH(int, caller);
        QFETCH(int, way);
        Riders riders = installRulesFixture(platform);
        const QString avatar = awaitTask(platform.storage->downloadUrl("users/" + riders.ana + "/avatar.jpg")).toString();
        const QString ownImage = awaitTask(platform.storage->downloadUrl("posts/p1/image.jpg")).toString();
        const QString tracker = "https://tracker.invalid/pixel.png?viewer=feed";
        // Written straight into the platform's database, because the clients would refuse such an
        // address. The record gets a proper picture and an outside banner, so one field has to
        // survive and the other has to go from the same document.
        awaitTask(platform.database->update(at(anaRecord(riders)), {{"avatarUrl", avatar}, {"bannerUrl", tracker}}));
        QVariantMap outside = postByAnaWith(riders, "imageUrl", tracker);
        outside.insert("authorAvatarUrl", tracker);
        awaitTask(platform.database->set(at("posts/p2"), outside));
        // The reverse of p2: here the post's own picture is proper and only the author's picture
        // points outside, so a reader must get the first untouched and the second replaced.
        awaitTask(platform.database->update(at("posts/p1"), {{"imageUrl", ownImage}, {"authorAvatarUrl", tracker}}));
        awaitTask(platform.database->update(at("shorts/s1"), {{"authorAvatarUrl", tracker}}));
        awaitTask(platform.database->update(at("posts/p1/comments/c1"), {{"authorAvatarUrl", tracker}}));
        riders = signInAs(platform, riders, Caller(caller));

        const ReadWay by = ReadWay(way);
        // Finds p2 by the text "Neu" that postByAna sets. readAs takes the first hit, so the
        // condition must pick out the wanted post.
        const QVariantMap post = readAs(by, "posts/p2", Query(CollectionPath("posts")).where("text", Query::Op::Equal, "Neu"));
        QCOMPARE(post.value("text"), QVariant("Neu"));
        QVERIFY(!post.contains("imageUrl"));
        QCOMPARE(post.value("authorAvatarUrl"), QVariant(avatar));
        const QVariantMap own = readAs(by, "posts/p1", Query(CollectionPath("posts")).where("text", Query::Op::Equal, "Tour"));
        QCOMPARE(own.value("imageUrl"), QVariant(ownImage));
        QCOMPARE(own.value("authorAvatarUrl"), QVariant(avatar));
        const Query anasShorts = Query(CollectionPath("shorts")).where("authorUid", Query::Op::Equal, riders.ana);
        QCOMPARE(readAs(by, "shorts/s1", anasShorts).value("authorAvatarUrl"), QVariant(avatar));
        const Query anasComments = Query(CollectionPath::parse("posts/p1/comments")).where("authorUid", Query::Op::Equal, riders.ana);
        QCOMPARE(readAs(by, "posts/p1/comments/c1", anasComments).value("authorAvatarUrl"), QVariant(avatar));
        const QVariantMap record =
            readAs(by, anaRecord(riders), Query(CollectionPath("users")).where("usernameLower", Query::Op::Equal, "ana"));
        QCOMPARE(record.value("avatarUrl"), QVariant(avatar));
        QVERIFY(!record.contains("bannerUrl"));
        // The stored documents keep what they hold.
        QCOMPARE(storedAt(platform, "posts/p2").value("imageUrl"), QVariant(tracker));
    }

    // A moderator's removal of a post takes its picture along, and neither the picture's old address
    // nor the post's id serves another rider's post afterwards.
    void aRemovedPostLeavesNothingToTakeOver()
    {
        Riders riders = installRulesFixture(platform);
        // Taken while the file still exists, so that ben later tries an address the store really
        // gave out and not an invented one.
        const QString picture =
            awaitTask(platform.storage->downloadUrl("posts/p1/image.jpg")).toString(QUrl::FullyEncoded);
        awaitTask(platform.database->set(at("contentReports/rp"), {{"reporterUid", riders.cy},
                                                                   {"status", "OPEN"},
                                                                   {"targetType", "post"},
                                                                   {"targetId", "p1"}}));
        riders = signInAs(platform, riders, Caller::moderator);
        // No refusal means the call went through. The document and the file are then checked one
        // by one, since they are removed from different stores.
        QVERIFY(!refusalOf(discard(clientFunctions().call("resolveContentReport", {{"reportId", "rp"}, {"action", "delete"}}))));
        QVERIFY(storedAt(platform, "posts/p1").isEmpty());
        QVERIFY(!platform.storage->metadata("posts/p1/image.jpg"));

        // Ben tries twice: once with the old picture address and once with a plain text post. The
        // second try shows that the id itself stays closed and not just the picture.
        riders = signInAs(platform, riders, Caller::other);
        QVariantMap post = postByCaller(riders);
        post.insert("imageUrl", picture);
        QVERIFY(refusalOf(clientDatabase().set(at("posts/p1"), post)));
        QVERIFY(refusalOf(publishPostAt(riders, "p1")));
        QVERIFY(storedAt(platform, "posts/p1").isEmpty());
    }

    // A look-up tells its reader what was asked and how the research went, never who else asked:
    // not by document, query or listener, not to any of its askers.
    void aLookUpNamesNoneOfItsAskers_data()
    {
        addReadRows({Caller::owner, Caller::other});
    }

    void aLookUpNamesNoneOfItsAskers()
    {
        QFETCH(int, caller);
        QFETCH(int, way);
        const Riders riders = signInAs(platform, installRulesFixture(platform), Caller(caller));
        const QVariantMap lookup = lookupAsRead(riders, ReadWay(way));
        QCOMPARE(lookup.value("errorCode"), QVariant("E3"));
        QCOMPARE(lookup.value("status"), QVariant("queued"));
        // Walks through all fields instead of naming the known ones, so a uid under any top-level
        // field or in a list directly below it is found, and the field's name is printed on
        // failure.
        for (auto field = lookup.cbegin(); field != lookup.cend(); ++field) {
            // toString() gives an empty text for a list of several items and toList() gives an
            // empty list for a plain value, so the two together cover both kinds without asking
            // for the type.
            QStringList texts{field.value().toString()};
            for (const QVariant &item : field.value().toList())
                texts.append(item.toString());
            QVERIFY2(!texts.contains(riders.ana) && !texts.contains(riders.ben), qPrintable(field.key()));
        }
        // The server still knows them.
        QCOMPARE(storedAt(platform, "repairLookupRequests/q2").value("requesterUids").toList().size(), 2);
    }

    // The session raises an administrator address's record to "ADMIN" once the address is verified,
    // and sets an "ADMIN" record of any other address back.
    void onlyAVerifiedAdministratorAddressRaisesItsOwnRole()
    {
        Riders riders = installAccessFixture(platform);
        // The address is listed with a capital letter, while the other tests write it in lower
        // case. Ana must be recognised all the same, so case must not count in the comparison.
        platform.settings->setValue(QStringLiteral("quillmere.adminEmails"), QStringList{QStringLiteral("Ana@example.com")});
        riders = signInAs(platform, riders, Caller::owner);
        const DocumentPath ana("users", riders.ana);
        // Being listed is not enough: with the address still unverified, the role is refused.
        QVERIFY(refusalOf(clientDatabase().update(ana, {{"role", "ADMIN"}})).has_value());
        platform.auth->markEmailVerified(riders.ana);
        // Signs in again so that the session starts with the verified address; the same write that
        // failed before must now succeed.
        riders = signInAs(platform, riders, Caller::owner);
        QVERIFY(!refusalOf(clientDatabase().update(ana, {{"role", "ADMIN"}})).has_value());

        // Ben's address is not on the list, so raising the own role stays closed to him.
        riders = signInAs(platform, riders, Caller::other);
        QVERIFY(refusalOf(clientDatabase().update(DocumentPath("users", riders.ben), {{"role", "ADMIN"}})).has_value());
        // The list now holds ana's address alone, so ada is an administrator by her record only.
        // She may lower herself to MEMBER, but the way back to ADMIN is closed to her afterwards,
        // and so the order of these two writes matters.
        riders = signInAs(platform, riders, Caller::admin);
        QVERIFY(!refusalOf(clientDatabase().update(DocumentPath("users", riders.ada), {{"role", "MEMBER"}})).has_value());
        QVERIFY(refusalOf(clientDatabase().update(DocumentPath("users", riders.ada), {{"role", "ADMIN"}})).has_value());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalAccessRulesTest)
#include "LocalAccessRulesTest.moc"
