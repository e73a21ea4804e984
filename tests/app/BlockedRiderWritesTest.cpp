/*
 * Checks what a block that ana laid on cy stops and what it leaves open, across comments,
 * stickers, likes, follows, friendships and groups. A test installs the access fixture, registers
 * the local functions it needs, stores its starting documents through platform.database, and then
 * signs in the acting rider, who writes through the client side. refusalOf turns that write into
 * an optional error, which is compared with what the data row expects. The stored documents are
 * then read back, so that a refused write must also have left nothing behind. Roles travel through
 * the data rows as ints and become uids once the fixture exists.
 */
#include "AccessFixture.h"
#include "TestRunner.h"

#include "data/localserver/LocalFeedFunctions.h"
#include "friends/FriendRepository.h"
#include "localserver/LocalChatFunctions.h"
#include "localserver/LocalFriendFunctions.h"
#include "repository/ChatGroupRepository.h"
#include "SocialRepository.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/Functions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QTest>

using namespace accessfixture;

namespace {

constexpr qint64 blockedNowMs = 1'700'000'000'000;

// A text comment of the caller under `item` ("posts/p1"), counted in the same batch, as the app
// writes it; a reply in the thread `thread` answering `answeredName` when that is set.
QCoro::Task<> commentUnder(Riders r, QString item, QString thread = {}, QString answeredName = {})
{
    // The author's name follows r.caller, not the signed-in session, so a test must set
    // riders.caller to the same rider it signs in. A caller who is neither ana nor ben writes as
    // cy.
    const QString name = r.caller == r.ana ? "ana" : r.caller == r.ben ? "ben" : "cy";
    QVariantMap comment{{"parentId", item.section('/', 1)},
                        {"authorUid", r.caller},
                        {"authorUsername", name},
                        {"authorAvatarUrl", QVariant::fromValue(nullptr)},
                        {"authorIsVerified", false},
                        {"text", "Hier bin ich"},
                        {"createdAtEpochMillis", blockedNowMs},
                        {"heartedByAuthor", false}};
    // A comment that begins a thread carries neither of these fields; a reply carries both. The
    // name is stored as the caller gave it, even when it differs in case from the one in the
    // thread.
    if (!thread.isEmpty())
        comment.insert({{"parentCommentId", thread}, {"replyToUsername", answeredName}});
    // The comment and the raised count travel in one batch, and the tests expect a refusal to
    // leave both untouched. The fixed id "n1" is enough because no test lets more than one such
    // comment through.
    WriteBatch batch;
    batch.set(DocumentPath::parse(item + "/comments/n1"), comment);
    batch.update(DocumentPath::parse(item), {{"commentCount", FieldValue::increment(qint64(1))}});
    co_await clientDatabase().commit(std::move(batch));
}

// A sticker of the caller under `item`, answering `answeredName` in the thread `replyTo` unless that
// is empty.
QCoro::Task<> stickerUnder(QString item, QString replyTo, QString answeredName = {})
{
    // The path is split for the server function: "shorts/i1" becomes collection "shorts" and
    // parentId "i1". Unlike commentUnder, nothing here raises commentCount; that is left to the
    // function, and the tests check the count after a sticker too.
    QVariantMap request{{"collection", item.section('/', 0, 0)},
                        {"parentId", item.section('/', 1)},
                        {"stickerId", "crew"},
                        {"clientRequestId", "A1B2C3D4-0000-4000-8000-000000000001"}};
    // The thread alone decides whether this is a reply. A thread without a name still sends an
    // empty replyToUsername, as the sticker reply of writeUnder does.
    if (!replyTo.isEmpty())
        request.insert({{"replyToId", replyTo}, {"replyToUsername", answeredName}});
    co_await clientFunctions().call("sendCommentSticker", request);
}

// Gives or takes back the like of the signed-in rider, who is not named in the request. Both
// directions use the same function, so only the liked flag tells a new like from the unlike that a
// blocked rider keeps.
QCoro::Task<> likeOf(QString item, bool liked)
{
    co_await clientFunctions().call("setFeedLike",
                                    {{"collection", item.section('/', 0, 0)}, {"contentId", item.section('/', 1)}, {"liked", liked}});
}

// The data rows carry these values as ints, and the test casts them back before it calls
// writeUnder.
enum class Write { comment, reply, sticker, stickerReply, like, unlike };

// The words end the name of a data row, as in "cy under ana's post: a reply". A kind of write that
// is not listed here gets no row and so is not tested.
const std::pair<Write, const char *> blockedWrites[] = {
    {Write::comment, "a comment"},   {Write::reply, "a reply"},     {Write::sticker, "a sticker"},
    {Write::stickerReply, "a sticker reply"}, {Write::like, "a like"}, {Write::unlike, "taking a like back"},
};

// This is a plain function, not a coroutine: it returns the task of the helper it picks. The
// helpers take their arguments by value, so the moved rider data and path live in the helper's own
// coroutine frame while the write is suspended.
QCoro::Task<> writeUnder(Riders r, QString item, Write write)
{
    switch (write) {
    case Write::comment:
    case Write::reply:
        // Both kinds of reply aim at "c1", the comment the test stores under the item. The text
        // reply names ana as the rider it answers in every row, while the sticker reply names
        // nobody.
        return write == Write::reply ? commentUnder(std::move(r), std::move(item), "c1", "ana")
                                     : commentUnder(std::move(r), std::move(item));
    case Write::sticker:
    case Write::stickerReply:
        return stickerUnder(std::move(item), write == Write::stickerReply ? "c1" : "");
    case Write::like:
    case Write::unlike:
        break;
    }
    return likeOf(std::move(item), write == Write::like);
}

// Who writes, toward whom: cy, whom ana blocked, toward ana; ana toward cy; ben, whom nobody blocked,
// toward ana.
enum class Writer { blocked, blocker, stranger };

// A thread under ben's item "i2": its first comment "t1" and, when `replier` is set, a reply "r1" in
// it, stored under the name `replierName`.
void storeThread(TestPlatform &platform, const QString &item, const QString &starter, const QString &starterName,
                 const QString &replier, const QString &replierName)
{
    // The fixture's comment serves as a template, so fields that are not replaced here keep the
    // shape of a stored comment. The parentId "i2" must match the item id that the calling test
    // builds its path with.
    QVariantMap first = storedAt(platform, "posts/p1/comments/c1");
    first.insert({{"parentId", "i2"}, {"authorUid", starter}, {"authorUsername", starterName}});
    awaitTask(platform.database->set(DocumentPath::parse(item + "/comments/t1"), first));
    if (replier.isEmpty())
        return;
    // The reply starts as a copy of the first comment and so keeps its parentId. The uid and the
    // name are set separately, which lets a reply belong to ana's uid while carrying the name
    // "ana-before".
    QVariantMap reply = first;
    reply.insert({{"authorUid", replier},
                  {"authorUsername", replierName},
                  {"parentCommentId", "t1"},
                  {"replyToUsername", starterName}});
    awaitTask(platform.database->set(DocumentPath::parse(item + "/comments/r1"), reply));
}

// What one rider addresses to another outside the comments.
enum class Act { follow, unfollow, friendRequest, friendAcceptance, groupInvitation };

// Puts the smaller uid first, so both riders arrive at the same document whoever acts: "a7" with
// "b2" and "b2" with "a7" both give "a7_b2". The stored request and the later check rely on this.
QString relationId(const QString &a, const QString &b)
{
    return a < b ? a + "_" + b : b + "_" + a;
}

// The acting rider is not a parameter: the repositories work for whoever is signed in, so the test
// signs that rider in before calling this. Acceptance answers a request that the target made,
// which must be stored beforehand.
QCoro::Task<> actToward(Act act, QString target)
{
    switch (act) {
    case Act::follow:
        co_await SocialRepository().follow(target);
        break;
    case Act::unfollow:
        co_await SocialRepository().unfollow(target);
        break;
    case Act::friendRequest:
        co_await FriendRepository::shared().request(target);
        break;
    case Act::friendAcceptance:
        co_await FriendRepository::shared().respond(target, true);
        break;
    case Act::groupInvitation:
        co_await ChatGroupRepository().createGroup("Tour", {target});
        break;
    }
}

// What the act leaves behind when it was let through.
bool actLeftItsMark(TestPlatform &platform, Act act, const QString &actor, const QString &target)
{
    // Follow and unfollow share one lookup and differ in what counts as success: for a follow the
    // follower document must exist, for an unfollow it must be gone.
    switch (act) {
    case Act::follow:
    case Act::unfollow:
        return awaitTask(platform.database->getDocument(DocumentPath::parse("users/" + target + "/followers/" + actor))).exists
            == (act == Act::follow);
    case Act::friendRequest:
    case Act::friendAcceptance: {
        const QVariantMap relation = storedAt(platform, "friendRelations/" + relationId(actor, target));
        // For a request, any relation document is proof enough. For an acceptance it is not, since
        // the test stores a pending one first, so the status must have become "FRIENDS".
        return act == Act::friendRequest ? !relation.isEmpty() : relation.value("status") == QVariant("FRIENDS");
    }
    case Act::groupInvitation:
        // Any group at all counts as the mark. This holds only while neither the fixture nor the
        // test stores a group before the invitation.
        return !awaitTask(platform.database->getDocuments(Query(CollectionPath("groups")))).isEmpty();
    }
    return false;
}

} // namespace

class BlockedRiderWritesTest : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private Q_SLOTS:
    // Qt Test runs this after each data row, also when a check in it failed. Every row can
    // therefore install its own fixture and sees no documents left by the row before.
    void cleanup() { Platform::uninstall(); }

    // Ana blocked cy. Cy writes nothing under ana's post or short: no comment, reply or sticker, and
    // no like, though a like given before the block may be taken back. Ben, whom nobody blocked,
    // writes there as before, and so does ana under cy's post: the block is hers, and she chose it.
    void aBlockedRiderWritesNothingUnderTheBlockersItems_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("write");
        QTest::addColumn<bool>("refused");
        const std::pair<Writer, const char *> writers[] = {
            {Writer::blocked, "cy under ana's "}, {Writer::stranger, "ben under ana's "}, {Writer::blocker, "ana under cy's "}};
        // Three writers, two items and six writes make 36 rows. Ten of them expect a refusal: cy's
        // five writes other than the unlike, once under the post and once under the short.
        for (const auto &[writer, writerName] : writers) {
            for (const QString item : {"post", "short"}) {
                for (const auto &[write, writeName] : blockedWrites) {
                    const QByteArray name = QByteArray(writerName) + item.toLatin1() + ": " + writeName;
                    QTest::newRow(name.constData())
                        << int(writer) << item << int(write) << (writer == Writer::blocked && write != Write::unlike);
                }
            }
        }
    }

    void aBlockedRiderWritesNothingUnderTheBlockersItems()
    {
        QFETCH(int, writer);
        QFETCH(QString, item);
        QFETCH(int, write);
        QFETCH(bool, refused);
        // The fixture must come first: it fills platform, whose functions, database and clock are
        // dereferenced in the next line.
        Riders riders = installAccessFixture(platform);
        registerLocalFeedFunctions(*platform.functions, *platform.database, *platform.clock);
        // Only in the blocker's rows does the item belong to cy, so that ana writes toward the
        // rider she blocked. In the other rows it is ana's, whether cy or ben writes.
        const QString author = Writer(writer) == Writer::blocker ? riders.cy : riders.ana;
        const QString writerUid = Writer(writer) == Writer::blocked ? riders.cy
            : Writer(writer) == Writer::stranger                    ? riders.ben
                                                                    : riders.ana;
        // The item and a comment "c1" under it, liked by the writer before the block when it is taken back.
        const QString path = (item == "post" ? QStringLiteral("posts/") : QStringLiteral("shorts/")) + "i1";
        QVariantMap stored = storedAt(platform, "posts/p1");
        // The count of 1 matches the single comment "c1" stored below. The writer's uid stands in
        // likedUids in every row, so a refused write can be checked to have left exactly that
        // list.
        stored.insert({{"authorUid", author},
                       {"authorUsername", author == riders.ana ? "ana" : "cy"},
                       {"commentCount", qint64(1)},
                       {"likeCount", qint64(1)},
                       {"likedUids", QVariantList{writerUid}}});
        awaitTask(platform.database->set(DocumentPath::parse(path), stored));
        QVariantMap comment = storedAt(platform, "posts/p1/comments/c1");
        comment.insert("parentId", "i1");
        awaitTask(platform.database->set(DocumentPath::parse(path + "/comments/c1"), comment));

        signInUid(platform, riders, writerUid);
        // The session and riders.caller are set to the same uid, because commentUnder takes the
        // author from the latter. A mismatch could be refused for a forged author and hide what
        // the block does.
        riders.caller = writerUid;
        const std::optional<BackendError> refusal = refusalOf(writeUnder(riders, path, Write(write)));
        QCOMPARE(refusal.has_value(), refused);
        const QVariantMap after = storedAt(platform, path);
        // A refusal must be complete: still one like, one counted comment and one comment
        // document. The document count matters on its own, since a stored comment without a raised
        // commentCount would slip past the first check.
        if (refused) {
            QCOMPARE(after.value("commentCount"), QVariant(qint64(1)));
            QCOMPARE(after.value("likedUids"), QVariant(QVariantList{writerUid}));
            QCOMPARE(awaitTask(platform.database->getDocuments(Query(CollectionPath::parse(path + "/comments")))).documents.size(), 1);
        } else if (Write(write) == Write::unlike) {
            QCOMPARE(after.value("likedUids"), QVariant(QVariantList()));
        } else if (Write(write) != Write::like) {
            QCOMPARE(after.value("commentCount"), QVariant(qint64(2)));
        }
    }

    // Ana blocked cy. Under ben's post or short, cy answers nothing ana wrote: neither her thread nor
    // her reply in ben's thread, by text or sticker, also not under the name she wrote it under
    // before she renamed. What cy answers of ben stays open, though ana replied in that thread too,
    // and so does ana's answer to cy and ben's to ana.
    void aBlockedRiderAnswersTheBlockerInNobodysThread_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("starter");
        QTest::addColumn<bool>("blockerReplied");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<bool>("sticker");
        QTest::addColumn<bool>("refused");
        // Who writes, who began the thread (ana the blocker, cy the blocked rider, or ben), whether ana
        // replied in it (under the name answered when that is "ana-before"), whom the reply answers.
        struct Row
        {
            const char *name;
            const char *item;
            Writer writer;
            Writer starter;
            bool blockerReplied;
            const char *answered;
            bool sticker;
            bool refused;
        };
        // These are roles, not uids, so that the rows below read like their names. The uids are
        // known only once the test has installed the fixture, which happens after the rows are
        // built.
        const Writer cy = Writer::blocked;
        const Writer ana = Writer::blocker;
        const Writer ben = Writer::stranger;
        // The rows with ben's thread and ana's reply differ mainly in the name answered. "ana",
        // "ANA" and "ana-before" are refused and "ben" is not, so the refusal must hang on who is
        // answered, regardless of case, and not on who took part in the thread.
        const Row rows[] = {
            {"cy answers ana's comment under ben's post", "post", cy, ana, false, "ana", false, true},
            {"cy answers ana's comment under ben's short", "short", cy, ana, false, "ana", false, true},
            {"cy's sticker answers ana's comment", "post", cy, ana, false, "ana", true, true},
            {"cy answers ana's reply in ben's thread", "post", cy, ben, true, "ana", false, true},
            {"cy answers ana's reply under her earlier name", "short", cy, ben, true, "ana-before", false, true},
            {"cy answers ben in a thread ana replied in", "post", cy, ben, true, "ben", false, false},
            {"cy answers ana's reply naming her in capitals", "post", cy, ben, true, "ANA", false, true},
            {"cy's sticker answers ana's reply naming her in capitals", "short", cy, ben, true, "ANA", true, true},
            {"cy's sticker answers ana's reply in ben's thread", "short", cy, ben, true, "ana", true, true},
            {"cy's sticker answers ben's thread ana replied in", "post", cy, ben, true, "ben", true, false},
            {"ana answers cy's comment", "post", ana, cy, false, "cy", false, false},
            {"ana's sticker answers cy's comment", "short", ana, cy, false, "cy", true, false},
            {"ben answers ana's comment", "post", ben, ana, false, "ana", false, false},
        };
        for (const Row &row : rows) {
            // The values must follow the order of the addColumn calls and have exactly the
            // column's type, or Qt Test stops the run. That is why the roles are cast to int.
            QTest::newRow(row.name) << QString(row.item) << int(row.writer) << int(row.starter) << row.blockerReplied
                                    << QString(row.answered) << row.sticker << row.refused;
        }
    }

    void aBlockedRiderAnswersTheBlockerInNobodysThread()
    {
        QFETCH(QString, item);
        QFETCH(int, writer);
        QFETCH(int, starter);
        QFETCH(bool, blockerReplied);
        QFETCH(QString, answered);
        QFETCH(bool, sticker);
        QFETCH(bool, refused);
        Riders riders = installAccessFixture(platform);
        registerLocalFeedFunctions(*platform.functions, *platform.database, *platform.clock);
        const auto uidOf = [&riders](int who) {
            return Writer(who) == Writer::blocked ? riders.cy : Writer(who) == Writer::blocker ? riders.ana : riders.ben;
        };
        const auto nameOf = [&riders](const QString &uid) {
            return uid == riders.ana ? "ana" : uid == riders.ben ? "ben" : "cy";
        };
        const QString path = (item == "post" ? QStringLiteral("posts/") : QStringLiteral("shorts/")) + "i2";
        QVariantMap stored = storedAt(platform, "posts/p1");
        // The count starts at 2 in every row, whether the thread holds one comment or two. It is a
        // baseline for the check of the increment, and the comment documents are counted
        // separately.
        stored.insert({{"authorUid", riders.ben}, {"authorUsername", "ben"}, {"commentCount", qint64(2)}});
        awaitTask(platform.database->set(DocumentPath::parse(path), stored));
        const QString starterUid = uidOf(starter);
        // An empty replier leaves the thread with its first comment alone. Only the "ana-before"
        // row stores ana's reply under that name; the "ANA" rows still store "ana", so there the
        // answered name and the stored one differ in case.
        storeThread(platform, path, starterUid, nameOf(starterUid), blockerReplied ? riders.ana : QString(),
                    answered == "ana-before" ? "ana-before" : "ana");

        riders.caller = uidOf(writer);
        signInUid(platform, riders, riders.caller);
        const std::optional<BackendError> refusal =
            refusalOf(sticker ? stickerUnder(path, "t1", answered) : commentUnder(riders, path, "t1", answered));
        QCOMPARE(refusal.has_value(), refused);
        const QList<DocumentSnapshot> comments =
            awaitTask(platform.database->getDocuments(Query(CollectionPath::parse(path + "/comments")))).documents;
        // When cy answers ben in the thread ana replied in, two documents become three and the
        // count goes from 2 to 3. When cy answers ana's own thread, one document stays one and the
        // count stays 2.
        QCOMPARE(comments.size(), (blockerReplied ? 2 : 1) + (refused ? 0 : 1));
        QCOMPARE(storedAt(platform, path).value("commentCount"), QVariant(qint64(refused ? 2 : 3)));
        // A sticker that went out names the rider it answers, as a text reply does.
        for (const DocumentSnapshot &comment : comments) {
            if (comment.data.contains("stickerId"))
                QCOMPARE(comment.data.value("replyToUsername"), QVariant(answered));
        }
    }

    // Ana blocked cy. Cy does not become ana's follower, friend or group guest, while an earlier
    // follow may still be ended; ana still follows cy and invites cy to a group, since the block is
    // hers. A friendship needs both: no request or acceptance while a block stands either way. Ben,
    // whom nobody blocked, does all of it toward ana.
    void aBlockedRiderAddressesNothingToTheBlocker_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("act");
        QTest::addColumn<bool>("refused");
        const std::pair<Act, const char *> acts[] = {{Act::follow, "follows"},
                                                     {Act::unfollow, "ends an earlier follow"},
                                                     {Act::friendRequest, "asks for friendship"},
                                                     {Act::friendAcceptance, "accepts an earlier friend request"},
                                                     {Act::groupInvitation, "invites to a new group"}};
        const std::pair<Writer, const char *> writers[] = {
            {Writer::blocked, "cy toward ana: "}, {Writer::blocker, "ana toward cy: "}, {Writer::stranger, "ben toward ana: "}};
        for (const auto &[writer, writerName] : writers) {
            for (const auto &[act, actName] : acts) {
                const bool friendship = act == Act::friendRequest || act == Act::friendAcceptance;
                // The two halves show which way the block works: cy may do nothing toward ana but
                // end a follow, while ana is held back only where a friendship would need both. Of
                // the 15 rows, four of cy's and two of ana's are refused.
                const bool refused = (writer == Writer::blocked && act != Act::unfollow) || (writer == Writer::blocker && friendship);
                QTest::newRow((QByteArray(writerName) + actName).constData()) << int(writer) << int(act) << refused;
            }
        }
    }

    void aBlockedRiderAddressesNothingToTheBlocker()
    {
        QFETCH(int, writer);
        QFETCH(int, act);
        QFETCH(bool, refused);
        Riders riders = installAccessFixture(platform);
        registerLocalFriendFunctions(*platform.functions, *platform.database, *platform.clock);
        registerLocalChatFunctions(*platform.functions, *platform.database, *platform.clock);
        const QString actor = Writer(writer) == Writer::blocked ? riders.cy : Writer(writer) == Writer::blocker ? riders.ana : riders.ben;
        const QString target = Writer(writer) == Writer::blocker ? riders.cy : riders.ana;
        // Without an earlier follow the row would prove nothing, since actLeftItsMark looks for a
        // missing follower document. Both edges and both counters go in as one batch, so the
        // unfollow meets a consistent state.
        if (Act(act) == Act::unfollow) {
            WriteBatch edge;
            edge.set(DocumentPath::parse("users/" + target + "/followers/" + actor), {{"createdAtEpochMillis", qint64(1)}});
            edge.set(DocumentPath::parse("users/" + actor + "/following/" + target), {{"createdAtEpochMillis", qint64(1)}});
            edge.update(DocumentPath("users", target), {{"followerCount", qint64(1)}});
            edge.update(DocumentPath("users", actor), {{"followingCount", qint64(1)}});
            awaitTask(platform.database->commit(std::move(edge)));
        }
        // The pending request comes from the target, which makes the actor the one who may answer
        // it. It is stored under relationId, the same id the check reads afterwards.
        if (Act(act) == Act::friendAcceptance) {
            awaitTask(platform.database->set(DocumentPath("friendRelations", relationId(actor, target)),
                                             {{"members", QVariantList{target, actor}},
                                              {"requesterUid", target},
                                              {"status", "PENDING"},
                                              {"createdAtEpochMillis", qint64(1)},
                                              {"updatedAtEpochMillis", qint64(1)}}));
        }

        riders.caller = actor;
        signInUid(platform, riders, actor);
        const std::optional<BackendError> refusal = refusalOf(actToward(Act(act), target));
        QCOMPARE(refusal.has_value(), refused);
        // A refused act must leave no mark, and an accepted one must leave it. This catches a
        // write that reports an error after storing something, and one that reports success
        // without storing it.
        QCOMPARE(actLeftItsMark(platform, Act(act), actor, target), !refused);
    }

    // Ana blocked cy. An invitation made before the block does not let cy in: cy joins no group that
    // ana made or belongs to, however the invitation came, though cy may still decline it. A group
    // ana was only invited to takes cy, and ana, whose block it is, still joins cy's group.
    void anInvitationMadeBeforeABlockLetsNobodyIn_data()
    {
        QTest::addColumn<int>("joiner");
        QTest::addColumn<int>("maker");
        QTest::addColumn<bool>("blockerMember");
        QTest::addColumn<bool>("blockerInvited");
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<bool>("refused");
        const Writer cy = Writer::blocked;
        const Writer ana = Writer::blocker;
        const Writer ben = Writer::stranger;
        QTest::newRow("cy joins ana's group") << int(cy) << int(ana) << true << false << true << true;
        // Ana made this group but is not among its members, so the refusal here can rest only on
        // who created it. The next row is the reverse: ben made the group and ana is merely a
        // member.
        QTest::newRow("cy joins ana's group she left") << int(cy) << int(ana) << false << false << true << true;
        QTest::newRow("cy joins ben's group ana belongs to") << int(cy) << int(ben) << true << false << true << true;
        QTest::newRow("cy declines ana's group") << int(cy) << int(ana) << true << false << false << false;
        // Being invited does not make ana part of the group, so her block does not keep cy out.
        // Together with the row of ben's group above, this separates members from invited riders.
        QTest::newRow("cy joins ben's group ana is only invited to") << int(cy) << int(ben) << false << true << true << false;
        QTest::newRow("ana joins cy's group") << int(ana) << int(cy) << false << false << true << false;
        QTest::newRow("ben joins ana's group") << int(ben) << int(ana) << true << false << true << false;
    }

    void anInvitationMadeBeforeABlockLetsNobodyIn()
    {
        QFETCH(int, joiner);
        QFETCH(int, maker);
        QFETCH(bool, blockerMember);
        QFETCH(bool, blockerInvited);
        QFETCH(bool, accepts);
        QFETCH(bool, refused);
        Riders riders = installAccessFixture(platform);
        const auto uidOf = [&riders](int who) {
            return Writer(who) == Writer::blocked ? riders.cy : Writer(who) == Writer::blocker ? riders.ana : riders.ben;
        };
        const QString joinerUid = uidOf(joiner);
        const QString makerUid = uidOf(maker);
        // The maker is normally the sole member. If ana made the group and left, ben takes her
        // place and the list is ben alone; if she belongs to ben's group, it is ben and ana. The
        // contains check keeps her from being listed twice in her own group.
        QStringList members{makerUid};
        if (makerUid == riders.ana && !blockerMember)
            members = QStringList{riders.ben};
        else if (blockerMember && !members.contains(riders.ana))
            members.append(riders.ana);
        QStringList invited{joinerUid};
        if (blockerInvited)
            invited.append(riders.ana);
        awaitTask(platform.database->set(DocumentPath("groups", "g1"),
                                         {{"name", "Tour"},
                                          {"createdBy", makerUid},
                                          {"members", QVariantList(members.cbegin(), members.cend())},
                                          {"invited", QVariantList(invited.cbegin(), invited.cend())},
                                          {"createdAtEpochMillis", blockedNowMs},
                                          {"updatedAtEpochMillis", blockedNowMs}}));

        signInUid(platform, riders, joinerUid);
        // Declining only takes the rider off the invited list. Accepting adds the membership and
        // the rider's readAt mark to the same update, so the tests can expect a refused acceptance
        // to leave the invitation standing.
        QVariantMap answer{{"invited", FieldValue::arrayRemove({joinerUid})}, {"updatedAtEpochMillis", blockedNowMs}};
        if (accepts)
            answer.insert({{"members", FieldValue::arrayUnion({joinerUid})}, {"readAt." + joinerUid, blockedNowMs}});
        const std::optional<BackendError> refusal = refusalOf(clientDatabase().update(DocumentPath("groups", "g1"), answer));
        QCOMPARE(refusal.has_value(), refused);
        const QVariantMap group = storedAt(platform, "groups/g1");
        // Three endings are told apart here: a rider who joined is a member and no longer invited,
        // one who declined is neither, and one who was refused is still invited but no member.
        QCOMPARE(group.value("members").toStringList().contains(joinerUid), accepts && !refused);
        QCOMPARE(group.value("invited").toStringList().contains(joinerUid), refused);
    }

    // Lifting the block lets the rider comment and like again.
    void liftingTheBlockOpensTheItemsAgain()
    {
        Riders riders = installAccessFixture(platform);
        registerLocalFeedFunctions(*platform.functions, *platform.database, *platform.clock);
        signInUid(platform, riders, riders.cy);
        riders.caller = riders.cy;
        // This first attempt must fail, or the later successes would not show that lifting the
        // block made the difference.
        QVERIFY(refusalOf(commentUnder(riders, "posts/p1")).has_value());
        // The id puts the blocker before the blocked rider, unlike relationId, which sorts the
        // uids. Swapping the two would name a block by cy on ana and leave the tested one in
        // place.
        awaitTask(platform.database->deleteDocument(DocumentPath::parse("blockedUsers/" + riders.ana + "_" + riders.cy)));
        QVERIFY(!refusalOf(commentUnder(riders, "posts/p1")).has_value());
        QVERIFY(!refusalOf(likeOf("posts/p1", true)).has_value());
        // Of the two attempts at the comment only the second may count, so the total rises by one,
        // to 2. The like in between must not touch it.
        QCOMPARE(storedAt(platform, "posts/p1").value("commentCount"), QVariant(qint64(2)));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(BlockedRiderWritesTest)
#include "BlockedRiderWritesTest.moc"
