// Every record a rider writes holds its fields' kinds within their bounds: a hostile client's map,
// list, number, endless or missing number, or text past the record's bound or the store's size is
// refused in each, and what the app writes passes.
#include "AccessFixture.h"
#include "TestRunner.h"

#include "data/localserver/LocalFeedFunctions.h"
#include "feedback/LocalFeedbackFunctions.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/Functions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QTest>

#include <limits>

using namespace accessfixture;

namespace {

// Runs a table of writes, one record field and value per row, as a signed-in rider against the
// local backend. Each row starts from a fresh fixture; writeRow puts the value into an otherwise
// complete record or function call and sends it through the client's database or functions. The
// test then checks twice: whether the call failed with a refusal code, and whether rowWasStored
// finds the write in the platform's own database. Both must agree with the row's accepted flag, so
// a refusal that still leaves data behind fails as well. The fixed time keeps the timestamps
// inside the records the same on every run.
constexpr qint64 boundsNowMs = 1'700'000'000'000;

// Where a row writes, as the app would: a field of ana's own record, of her new post, of her garage
// vehicle, of her comment, of her message in a group, her read mark in a chat or a group, the name
// her sticker reply answers, or her feedback.
enum class Record { profile, post, vehicle, comment, groupMessage, chatReadMark, groupReadMark, stickerReply, feedback };

// One case of the table. A row differs from a valid write in a single value, so a refusal can be
// traced to that value.
struct BoundRow
{
    // Becomes the data row's name in the test report, so it states the record and the value tried.
    const char *name;
    Record record;
    // Names the key to overwrite in a profile, post, vehicle or comment. The other records have
    // their key fixed in writeRow, which ignores this text there.
    const char *field;
    QVariant value;
    // The expected result of both checks: true means the call succeeds and the data is in the
    // store, false means neither.
    bool accepted;
};

// Counts repetitions of the piece, not bytes. A bio of 150 times "ä" takes 300 bytes in UTF-8 and
// must still pass, so the bound cannot be one on bytes.
QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

// Nested two levels deep, so it also tries a map inside a map where a plain value belongs.
const QVariant aMap = QVariantMap{{"x", QVariantMap{{"y", "z"}}}};
// Its one entry is a text, so a text field has to refuse it for being a list and not for what it
// holds.
const QVariant aList = QVariantList{"x"};
const QVariant aNumber = qint64(7);
// A finite double far beyond the range of a 64-bit integer, which ends near 9.2e18.
const QVariant huge = 1e308;
// Every ordered comparison with NaN is false, so a check written as "below the minimum or above
// the maximum" would let it through.
const QVariant notANumber = std::numeric_limits<double>::quiet_NaN();
// 10,485,760 UTF-16 units. QString shares its data between copies, so the rows and the copies
// handed to writeRow do not each hold their own buffer.
const QVariant tenMegabytes = QString(10 * 1024 * 1024, u'a');
// 2000 characters as a reader counts them, each of four UTF-16 code units.
const QVariant twoThousandThumbs = repeated(QStringLiteral("👍🏽"), 2000);

// Where a bound is tried from both sides, the rows lie one character apart: 150 and 151 for a bio,
// 2000 and 2001 for comments and group messages. The 2000 thumbs are 8000 code units and pass,
// while 2001 plain letters are refused, which shows that characters are counted. The accepted rows
// matter as much as the refused ones: they prove that the base record is valid, and without them a
// refusal could come from some other field.
const BoundRow boundRows[] = {
    {"profile: a bio as the editor writes it", Record::profile, "bio", "Fährt Roller", true},
    {"profile: a bio of 150 characters", Record::profile, "bio", repeated("ä", 150), true},
    {"profile: a bio of 151 characters", Record::profile, "bio", repeated("ä", 151), false},
    {"profile: a bio of ten megabytes", Record::profile, "bio", tenMegabytes, false},
    {"profile: a bio as a map", Record::profile, "bio", aMap, false},
    {"profile: a bio as a list", Record::profile, "bio", aList, false},
    {"profile: a bio as a number", Record::profile, "bio", aNumber, false},
    {"profile: the follow lists for followers", Record::profile, "followListVisibility", "FOLLOWERS", true},
    {"profile: the follow lists for an unknown audience", Record::profile, "followListVisibility", "FRIENDS", false},
    {"profile: the follow lists as a map", Record::profile, "followListVisibility", aMap, false},
    {"profile: the follow lists as 1e308", Record::profile, "followListVisibility", huge, false},
    {"profile: chat requests from nobody", Record::profile, "chatRequestsPrivacy", "NOBODY", true},
    {"profile: chat requests as not a number", Record::profile, "chatRequestsPrivacy", notANumber, false},
    {"profile: chat requests as a list", Record::profile, "chatRequestsPrivacy", aList, false},
    {"profile: two interests", Record::profile, "vehicleCategories", QVariantList{"MOPED", "E_BIKE"}, true},
    {"profile: an unknown interest", Record::profile, "vehicleCategories", QVariantList{"MOPED", "JET"}, false},
    {"profile: interests as a text", Record::profile, "vehicleCategories", "MOPED", false},
    {"profile: an interest as a map", Record::profile, "vehicleCategories", QVariantList{aMap}, false},
    {"post: as the composer writes it", Record::post, "text", "Neue Tour", true},
    {"post: a text of ten megabytes", Record::post, "text", tenMegabytes, false},
    {"post: the text as a map", Record::post, "text", aMap, false},
    {"post: the text as 1e308", Record::post, "text", huge, false},
    {"post: an unknown category", Record::post, "vehicleCategory", "EBIKE", false},
    {"post: the category as a list", Record::post, "vehicleCategory", aList, false},
    {"post: an unknown kind", Record::post, "type", "VIDEO", false},
    {"post: the kind as a number", Record::post, "type", aNumber, false},
    {"post: a made-up field", Record::post, "tracker", "https://tracker.invalid/p.png", false},
    {"vehicle: as the garage writes it", Record::vehicle, "brand", "Simson", true},
    {"vehicle: the brand as a map", Record::vehicle, "brand", aMap, false},
    {"vehicle: the brand as a number", Record::vehicle, "brand", aNumber, false},
    {"vehicle: a brand of ten megabytes", Record::vehicle, "brand", tenMegabytes, false},
    {"vehicle: a nickname of 41 characters", Record::vehicle, "nickname", repeated("x", 41), false},
    {"vehicle: the purchase year not a number", Record::vehicle, "purchaseYear", notANumber, false},
    {"vehicle: an unknown category", Record::vehicle, "vehicleCategory", "JET", false},
    {"comment: a text of 2000 characters", Record::comment, "text", twoThousandThumbs, true},
    {"comment: a text of 2001 characters", Record::comment, "text", repeated("a", 2001), false},
    {"comment: a text of ten megabytes", Record::comment, "text", tenMegabytes, false},
    {"group message: a text of 2000 characters", Record::groupMessage, "text", twoThousandThumbs, true},
    {"group message: a text of 2001 characters", Record::groupMessage, "text", repeated("a", 2001), false},
    {"group message: a text of ten megabytes", Record::groupMessage, "text", tenMegabytes, false},
    {"chat: the own read mark now", Record::chatReadMark, "", boundsNowMs, true},
    {"chat: the own read mark as a nested map", Record::chatReadMark, "", aMap, false},
    {"chat: the own read mark as a text", Record::chatReadMark, "", "gelesen", false},
    {"chat: the own read mark as a fraction", Record::chatReadMark, "", 1.5, false},
    {"group: the own read mark now", Record::groupReadMark, "", boundsNowMs, true},
    {"group: the own read mark as a nested map", Record::groupReadMark, "", aMap, false},
    {"group: the own read mark as a list", Record::groupReadMark, "", aList, false},
    {"sticker reply: answering a name", Record::stickerReply, "", "ana", true},
    {"sticker reply: answering ten megabytes", Record::stickerReply, "", tenMegabytes, false},
    {"feedback: a message of 2000 characters", Record::feedback, "", repeated("a", 2000), true},
    {"feedback: a message of ten megabytes", Record::feedback, "", tenMegabytes, false},
};

// A complete post that is accepted as it stands when its text is changed to another short one.
// writeRow overwrites one key or, for the made-up "tracker", adds one. The nullptr values keep
// their keys present with a null, which is not the same as leaving the key out.
QVariantMap newPostOfAna(const Riders &r)
{
    return {{"authorUid", r.ana},       {"authorUsername", "ana"},      {"authorAvatarUrl", QVariant::fromValue(nullptr)},
            {"authorIsVerified", false}, {"vehicleCategory", "E_BIKE"}, {"type", "TEXT"},
            {"text", "Neu"},            {"imageUrl", QVariant::fromValue(nullptr)},
            {"likeCount", qint64(0)},   {"commentCount", qint64(0)},    {"likedUids", QVariantList()},
            {"createdAtEpochMillis", boundsNowMs}, {"isHiddenByModerator", false}, {"isSpotlight", false}};
}

// The garage record before a row changes it. The purchase year is null here, so the NaN row
// replaces a null and not a valid year.
QVariantMap vehicleOfAna(const Riders &r)
{
    return {{"id", "v1"},          {"ownerUid", r.ana},          {"vehicleCategory", "SIMSON"}, {"brand", "Simson"},
            {"model", "S51"},      {"nickname", "Schwalbe"},     {"purchaseYear", QVariant::fromValue(nullptr)},
            {"photoUrl", QVariant::fromValue(nullptr)},           {"modifications", QVariantList()},
            {"notes", ""},         {"isSelected", true}};
}

// The comment goes under p1, and parentId has to name the same post as the path in writeRow.
QVariantMap commentOfAna(const Riders &r)
{
    return {{"parentId", "p1"},     {"authorUid", r.ana},        {"authorUsername", "ana"},
            {"authorAvatarUrl", QVariant::fromValue(nullptr)}, {"authorIsVerified", false},
            {"text", "Schön"},      {"createdAtEpochMillis", boundsNowMs}, {"heartedByAuthor", false}};
}

// The smaller uid comes first, so the pair has one path whichever rider asks: uids "b" and "a"
// both ways give "conversations/a_b".
QString anasChatWithBen(const Riders &r)
{
    return QStringLiteral("conversations/") + (r.ana < r.ben ? r.ana + u'_' + r.ben : r.ben + u'_' + r.ana);
}

// Ana's accepted chat with ben, and the group "crew" of both; a thread "c1" of ben under p1.
void storeAnasChats(TestPlatform &platform, const Riders &r)
{
    // Drops "conversations/" and leaves the id, whose two halves become the participants in the
    // same order as in the path. Splitting at '_' relies on uids that contain no underscore.
    const QString id = anasChatWithBen(r).section('/', 1);
    awaitTask(platform.database->set(DocumentPath::parse(anasChatWithBen(r)), {{"participants", QVariantList{id.section('_', 0, 0), id.section('_', 1, 1)}},
                                                                      {"status", "accepted"},
                                                                      {"requestedBy", r.ana},
                                                                      {"requestedTo", r.ben}}));
    // Neither the group nor the chat gets a "readAt" here. rowWasStored takes the presence of that
    // key as proof that the row's write went through.
    awaitTask(platform.database->set(DocumentPath::parse("groups/crew"),
                                     {{"name", "Crew"}, {"createdBy", r.ana}, {"members", QVariantList{r.ana, r.ben}}, {"invited", QVariantList()}}));
}

// Performs the row's write and lets a refusal leave as an exception, which the test reads from its
// probe. Both parameters are taken by value because a coroutine may outlive the expression that
// started it, and references could then dangle.
QCoro::Task<> writeRow(Riders r, BoundRow row)
{
    const QString field = QString::fromLatin1(row.field);
    switch (row.record) {
    case Record::profile:
        co_await clientDatabase().update(DocumentPath("users", r.ana), {{field, row.value}});
        break;
    case Record::post: {
        QVariantMap post = newPostOfAna(r);
        // insert replaces the value of an existing key, so the rest of the post stays valid.
        post.insert(field, row.value);
        co_await clientDatabase().set(DocumentPath("posts", "n1"), post);
        break;
    }
    case Record::vehicle: {
        QVariantMap vehicle = vehicleOfAna(r);
        vehicle.insert(field, row.value);
        co_await clientDatabase().set(DocumentPath::parse("users/" + r.ana + "/garage/v1"), vehicle);
        break;
    }
    case Record::comment: {
        QVariantMap comment = commentOfAna(r);
        comment.insert(field, row.value);
        co_await clientDatabase().set(DocumentPath::parse("posts/p1/comments/n1"), comment);
        break;
    }
    case Record::groupMessage:
        co_await clientDatabase().set(DocumentPath::parse("groups/crew/messages/m1"),
                                      {{"senderUid", r.ana}, {"text", row.value}, {"createdAtEpochMillis", boundsNowMs}});
        break;
    case Record::chatReadMark:
    case Record::groupReadMark: {
        const QString chat = row.record == Record::chatReadMark ? anasChatWithBen(r) : QStringLiteral("groups/crew");
        // The dotted key addresses ana's entry inside the readAt map, so the update leaves the
        // other members' marks alone. The value is the row's, while updatedAtEpochMillis stays
        // valid in each of these rows.
        co_await clientDatabase().update(DocumentPath::parse(chat),
                                         {{"readAt." + r.ana, row.value}, {"updatedAtEpochMillis", boundsNowMs}});
        break;
    }
    case Record::stickerReply:
        // This write goes through a server function and not through the database, so the name is
        // checked by the function's handler. A failure has to come from replyToUsername, as the
        // other arguments are the same in the accepted row.
        co_await clientFunctions().call("sendCommentSticker", {{"collection", "posts"},
                                                               {"parentId", "p1"},
                                                               {"stickerId", "crew"},
                                                               {"clientRequestId", "A1B2C3D4-0000-4000-8000-000000000002"},
                                                               {"replyToId", "c1"},
                                                               {"replyToUsername", row.value}});
        break;
    case Record::feedback:
        co_await clientFunctions().call("submitFeedback", {{"text", row.value}, {"category", "bug"}});
        break;
    }
}

// Whether the row's write left its mark in the store.
bool rowWasStored(TestPlatform &platform, const Riders &r, const BoundRow &row)
{
    // An empty map counts as no document, which is enough for the records that the row itself
    // creates.
    const auto has = [&platform](const QString &path) { return !storedAt(platform, path).isEmpty(); };
    switch (row.record) {
    case Record::profile:
        // The profile exists before the write, so its presence proves nothing and the field's
        // value is compared.
        return storedAt(platform, "users/" + r.ana).value(row.field) == row.value;
    case Record::post:
        return has("posts/n1");
    case Record::vehicle:
        return has("users/" + r.ana + "/garage/v1");
    case Record::comment:
        return has("posts/p1/comments/n1");
    case Record::groupMessage:
        return has("groups/crew/messages/m1");
    case Record::chatReadMark:
        return storedAt(platform, anasChatWithBen(r)).contains("readAt");
    case Record::groupReadMark:
        return storedAt(platform, "groups/crew").contains("readAt");
    case Record::stickerReply:
        // Two comments mean that the reply was added to the one already under p1. Another comment
        // in the fixture would upset this count.
        return awaitTask(platform.database->getDocuments(Query(CollectionPath::parse("posts/p1/comments")))).size() == 2;
    case Record::feedback:
        // Any document counts, so the feedback collection must be empty before the row runs.
        return !awaitTask(platform.database->getDocuments(Query(CollectionPath("feedback")))).isEmpty();
    }
    // Each Record value returns above; this is reached only by a value outside the enum.
    return false;
}

} // namespace

class WrittenFieldBoundsTest : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private Q_SLOTS:
    // Runs after each data row, so the next row installs its fixture without the writes of the one
    // before.
    void cleanup() { Platform::uninstall(); }

    // Passes on the index into boundRows instead of the value itself; the test looks the row up
    // again.
    void everyRiderWrittenFieldHoldsItsKindAndBound_data()
    {
        QTest::addColumn<int>("row");
        for (qsizetype row = 0; row < qsizetype(std::size(boundRows)); ++row)
            QTest::newRow(boundRows[row].name) << int(row);
    }

    // The setup order matters: the fixture, then the function handlers and chats the rows rely on,
    // then the sign-in, and the write last.
    void everyRiderWrittenFieldHoldsItsKindAndBound()
    {
        QFETCH(int, row);
        const BoundRow &bound = boundRows[row];
        Riders riders = installAccessFixture(platform);
        // The sticker and feedback rows call functions by name, so the handlers must be registered
        // before writeRow runs.
        registerLocalFeedFunctions(*platform.functions, *platform.database, *platform.clock);
        registerLocalFeedbackFunctions(*platform.functions, *platform.database, *platform.clock);
        storeAnasChats(platform, riders);
        // The returned riders replace the first set, so writeRow and rowWasStored build their
        // paths from the same uids.
        riders = signInAs(platform, riders, Caller::owner);

        TaskProbe<void> probe(writeRow(riders, bound));
        QVERIFY(probe.waitDone());
        if (probe.failed()) {
            try {
                std::rethrow_exception(probe.error());
            } catch (const BackendError &error) {
                // A failed call alone does not count as a refusal. With any other code, such as
                // one for a missing document, the row fails here and shows the backend's message.
                const bool refusal = error.code() == int(BackendCode::PermissionDenied)
                    || error.code() == int(BackendCode::InvalidArgument);
                QVERIFY2(refusal, qPrintable(error.message()));
            }
        }
        // For the bio of 151 characters the probe has failed, so the left side is false and
        // matches accepted; the next line then makes sure that the long bio is not in the profile.
        QCOMPARE(!probe.failed(), bound.accepted);
        QCOMPARE(rowWasStored(platform, riders, bound), bound.accepted);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(WrittenFieldBoundsTest)
#include "WrittenFieldBoundsTest.moc"
