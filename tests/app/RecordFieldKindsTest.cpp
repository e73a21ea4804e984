/*
 * Checks which values the database accepts in the fields of a comment or a chat message, by
 * writing a well-formed record with a row's changes laid over it and looking at what is stored
 * afterwards. Tables of KindRow hold the changes and the expected outcome; the _data slots cross
 * them with a lone or batched write, and for messages with chat or group. A test slot then
 * installs the fixture, signs in, builds the record from the row and sends it through writeKinds.
 * It compares the refusal, the stored record and the parent document, so a half-applied batch
 * shows up too.
 */
#include "AccessFixture.h"
#include "TestRunner.h"

#include "repository/ChatRepository.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QTest>

#include <limits>

using namespace accessfixture;

namespace {

// Small enough for a double to hold exactly, so the row that stores double(kindsNowMs) differs
// from the good record in type alone, not in value.
constexpr qint64 kindsNowMs = 1'700'000'000'000;
const QString kindsTracker = QStringLiteral("https://tracker.invalid/ci.png");

// `fields` with `changes` over them; an invalid value drops its field.
QVariantMap changedKinds(QVariantMap fields, const QVariantMap &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // A null made with QVariant::fromValue(nullptr) is still valid, so it is stored as null. A
        // default-constructed QVariant is invalid and takes the field out, which lets rows tell
        // "null" from "left out".
        if (it.value().isValid())
            fields.insert(it.key(), it.value());
        else
            fields.remove(it.key());
    }
    return fields;
}

// Ben's comment under ana's post, as the app writes it, with `changes`.
QVariantMap commentOfBen(const Riders &r, const QVariantMap &changes)
{
    // The base record is a reply, so rows about top-level comments have to drop "parentCommentId"
    // and "replyToUsername" themselves.
    const QVariantMap comment{{"parentId", "p1"},
                              {"authorUid", r.ben},
                              {"authorUsername", "ben"},
                              {"authorAvatarUrl", QVariant::fromValue(nullptr)},
                              {"authorIsVerified", false},
                              {"text", "Schöne Tour"},
                              {"createdAtEpochMillis", kindsNowMs},
                              {"heartedByAuthor", false},
                              {"parentCommentId", "c1"},
                              {"replyToUsername", "ana"}};
    return changedKinds(comment, changes);
}

// A message of ben's, a text or a position, with `changes`.
QVariantMap messageOfBen(const Riders &r, bool position, const QVariantMap &changes)
{
    // A position still carries "text", only empty. The field is therefore present in both forms,
    // and "location" alone tells them apart.
    QVariantMap message{{"senderUid", r.ben}, {"text", position ? QString() : QStringLiteral("Hallo")},
                        {"createdAtEpochMillis", kindsNowMs}};
    if (position)
        message.insert("location", QVariantMap{{"lat", 48.137}, {"lng", 11.575}});
    return changedKinds(message, changes);
}

// One case: what to change in the good record and whether the write must go through. An empty
// `changes` tests the good record itself.
struct KindRow
{
    const char *name;
    QVariantMap changes;
    bool accepted;
};

// The tables below copy this value while they are initialised, which happens in order of
// definition within a source file, so it has to stay above them.
const QVariant dropped;

// Mostly one field is changed per row, so a refusal points at that field. Not all refusals are
// about type: "the author's heart given" holds a proper bool, yet must be refused because of its
// value.
const KindRow commentRows[] = {
    {"a reply as the app writes it", {}, true},
    {"a top-level comment as the app writes it", {{"parentCommentId", dropped}, {"replyToUsername", dropped}}, true},
    {"a top-level comment naming a rider it answers", {{"parentCommentId", dropped}}, false},
    {"a comment by a rider without picture, the picture left out", {{"authorAvatarUrl", dropped}}, true},
    {"the text as a map with a tracker", {{"text", QVariantMap{{"imageUrl", kindsTracker}}}}, false},
    {"the text as a list", {{"text", QVariantList{"Schöne", "Tour"}}}, false},
    {"the text as a number", {{"text", qint64(7)}}, false},
    {"the text as null", {{"text", QVariant::fromValue(nullptr)}}, false},
    {"the answered name as a map", {{"replyToUsername", QVariantMap{{"imageUrl", kindsTracker}}}}, false},
    {"the thread's comment as a map", {{"parentCommentId", QVariantMap{{"id", "c1"}}}}, false},
    {"the thread's comment as a list", {{"parentCommentId", QVariantList{"c1"}}}, false},
    {"the author's heart as the text \"false\"", {{"heartedByAuthor", "false"}}, false},
    {"the author's heart as 0", {{"heartedByAuthor", qint64(0)}}, false},
    {"the author's heart as null", {{"heartedByAuthor", QVariant::fromValue(nullptr)}}, false},
    {"the author's heart given", {{"heartedByAuthor", true}}, false},
    {"the tick as the text \"false\"", {{"authorIsVerified", "false"}}, false},
    {"the tick as 0", {{"authorIsVerified", qint64(0)}}, false},
    {"the author's picture as a map", {{"authorAvatarUrl", QVariantMap{{"url", kindsTracker}}}}, false},
    {"the time as a fraction", {{"createdAtEpochMillis", double(kindsNowMs)}}, false},
};

const KindRow messageRows[] = {
    {"a text as the app writes it", {}, true},
    {"the text as a map with a tracker", {{"text", QVariantMap{{"imageUrl", kindsTracker}}}}, false},
    {"the text as a list", {{"text", QVariantList{"Hallo"}}}, false},
    {"the text as a number", {{"text", qint64(7)}}, false},
    {"the sender as a list", {{"senderUid", QVariantList{"x"}}}, false},
    {"the time as a text", {{"createdAtEpochMillis", QString::number(kindsNowMs)}}, false},
};

// Changes replace top-level fields whole, so a row that spoils one coordinate has to spell out the
// other as well. The limits belong to the range: -90 and 180 pass, 90.5 and -180.5 do not.
// Not-a-number has its own row because it compares false against both limits, so a check that only
// looks for values outside them would miss it.
const KindRow positionRows[] = {
    {"a position as the app writes it", {}, true},
    {"a position in whole degrees", {{"location", QVariantMap{{"lat", qint64(48)}, {"lng", qint64(11)}}}}, true},
    {"a position at the date line and the pole", {{"location", QVariantMap{{"lat", -90.0}, {"lng", 180.0}}}}, true},
    {"the latitude as a map", {{"location", QVariantMap{{"lat", QVariantMap{{"x", 1}}}, {"lng", 11.575}}}}, false},
    {"the latitude as an address", {{"location", QVariantMap{{"lat", kindsTracker}, {"lng", 11.575}}}}, false},
    {"the longitude as a text number", {{"location", QVariantMap{{"lat", 48.137}, {"lng", "11.575"}}}}, false},
    {"the latitude as a flag", {{"location", QVariantMap{{"lat", true}, {"lng", 11.575}}}}, false},
    {"the latitude beyond the pole", {{"location", QVariantMap{{"lat", 90.5}, {"lng", 11.575}}}}, false},
    {"the longitude beyond the date line", {{"location", QVariantMap{{"lat", 48.137}, {"lng", -180.5}}}}, false},
    {"the latitude not a number",
     {{"location", QVariantMap{{"lat", std::numeric_limits<double>::quiet_NaN()}, {"lng", 11.575}}}}, false},
    {"the longitude endless", {{"location", QVariantMap{{"lat", 48.137}, {"lng", std::numeric_limits<double>::infinity()}}}},
     false},
    {"a position without longitude", {{"location", QVariantMap{{"lat", 48.137}}}}, false},
    {"the position as a list", {{"location", QVariantList{48.137, 11.575}}}, false},
    {"the position as an address", {{"location", kindsTracker}}, false},
    {"the position's text as a map", {{"text", QVariantMap{{"imageUrl", kindsTracker}}}}, false},
};

QString conversationOfAnaAndBen(const Riders &r)
{
    // The smaller uid comes first, so the path is the same whoever starts the chat: uids "b2" and
    // "a7" give "conversations/a7_b2" either way round.
    return QStringLiteral("conversations/") + (r.ana < r.ben ? r.ana + u'_' + r.ben : r.ben + u'_' + r.ana);
}

// The accepted chat of ana and ben, and the group "crew" of both.
void storeChats(TestPlatform &platform, const Riders &r)
{
    const QString chat = conversationOfAnaAndBen(r);
    const QString id = chat.section('/', 1);
    // The participants are cut back out of the id, in its order, which works as long as neither
    // uid contains an underscore. Neither this chat nor the group gets a "lastMessageText"; the
    // message test relies on that to see whether a batch reached the chat.
    awaitTask(platform.database->set(DocumentPath::parse(chat), {{"participants", QVariantList{id.section('_', 0, 0), id.section('_', 1, 1)}},
                                                                 {"status", "accepted"},
                                                                 {"requestedBy", r.ana},
                                                                 {"requestedTo", r.ben}}));
    awaitTask(platform.database->set(DocumentPath::parse("groups/crew"),
                                     {{"name", "Crew"}, {"createdBy", r.ana}, {"members", QVariantList{r.ana, r.ben}}, {"invited", QVariantList()}}));
}

// Writes `data` at `path` alone, or as the app does in one batch with what goes with it: a comment
// with its item's count, a message with its chat's last message.
QCoro::Task<> writeKinds(QString path, QVariantMap data, QVariantMap withIt, bool batched)
{
    // The parameters are taken by value because a coroutine keeps its own copies across a
    // suspension, where a reference could outlive what it refers to.
    const DocumentPath document = DocumentPath::parse(path);
    if (!batched) {
        co_await clientDatabase().set(document, data);
        co_return;
    }
    WriteBatch batch;
    batch.set(document, data);
    // The first two path segments name the parent document: "posts/p1/comments/n1" gives
    // "posts/p1", and "groups/crew/messages/m1" gives "groups/crew".
    batch.update(DocumentPath::parse(path.section('/', 0, 1)), withIt);
    co_await clientDatabase().commit(std::move(batch));
}

QVariantMap lastMessageOfBen(const Riders &r, const QVariantMap &message)
{
    const bool position = message.contains("location");
    // Copied as it is, so a row with a malformed text puts the same malformed value into the
    // chat's last message.
    const QVariant text = message.value("text");
    return {{"lastMessageText", position ? ChatRepository::locationPreviews().constFirst() : text},
            {"lastMessageSenderUid", r.ben},
            {"lastMessageAtEpochMillis", kindsNowMs},
            {"updatedAtEpochMillis", kindsNowMs},
            {"readAt." + r.ben, kindsNowMs}};
}

} // namespace

class RecordFieldKindsTest : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private Q_SLOTS:
    // Qt Test runs this after each data row, also after one whose QCOMPARE returned early, so the
    // next row can install its own platform.
    void cleanup() { Platform::uninstall(); }

    // Each field a rider writes into a comment holds the kind the comment record gives it, alone or
    // in the app's batch; a refused comment leaves nothing behind.
    void commentFieldsHoldTheirKinds_data()
    {
        // The column carries an index into commentRows, not the row itself. Column types have to
        // match those in QFETCH and the values streamed in, hence the int(row) below.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("batched");
        for (qsizetype row = 0; row < qsizetype(std::size(commentRows)); ++row) {
            for (const bool batched : {false, true}) {
                const QByteArray name = QByteArray(commentRows[row].name) + (batched ? " / batch" : " / write");
                QTest::newRow(name.constData()) << int(row) << batched;
            }
        }
    }

    void commentFieldsHoldTheirKinds()
    {
        QFETCH(int, row);
        QFETCH(bool, batched);
        const KindRow &kind = commentRows[row];
        // The fixture is installed first, as an argument of the sign-in; the uids in `riders` are
        // needed to build the comment.
        const Riders riders = signInAs(platform, installAccessFixture(platform), Caller::other);
        const QVariantMap counted{{"commentCount", FieldValue::increment(qint64(1))}};
        const std::optional<BackendError> refusal =
            refusalOf(writeKinds("posts/p1/comments/n1", commentOfBen(riders, kind.changes), counted, batched));
        QCOMPARE(!refusal.has_value(), kind.accepted);
        QCOMPARE(storedAt(platform, "posts/p1/comments/n1").isEmpty(), !kind.accepted);
        // The post starts with a count of 1. Only an accepted batch raises it to 2: a lone write
        // never touches the post, and a refused batch must not leave its increment behind.
        QCOMPARE(storedAt(platform, "posts/p1").value("commentCount"), QVariant(qint64(kind.accepted && batched ? 2 : 1)));
    }

    // Each field of a message, in a chat or a group, holds the kind the chat record gives it: the
    // text a text, a position two numbers on the globe; alone or with the chat's last message.
    void messageFieldsHoldTheirKinds_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("batched");
        QTest::addColumn<bool>("position");
        QTest::addColumn<bool>("group");
        // Gives 84 rows: 6 messages and 15 positions, each in a chat and in the group, each
        // written alone and in a batch.
        for (const bool group : {false, true}) {
            const char *where = group ? "group: " : "chat: ";
            for (const bool position : {false, true}) {
                const KindRow *rows = position ? positionRows : messageRows;
                const qsizetype count = position ? std::size(positionRows) : std::size(messageRows);
                for (qsizetype row = 0; row < count; ++row) {
                    for (const bool batched : {false, true}) {
                        const QByteArray name = QByteArray(where) + rows[row].name + (batched ? " / batch" : " / write");
                        QTest::newRow(name.constData()) << int(row) << batched << position << group;
                    }
                }
            }
        }
    }

    void messageFieldsHoldTheirKinds()
    {
        QFETCH(int, row);
        QFETCH(bool, batched);
        QFETCH(bool, position);
        QFETCH(bool, group);
        // Has to pick the table the same way as the _data slot, since the index means nothing
        // without it: row 10 exists in positionRows but lies past the end of messageRows.
        const KindRow &kind = position ? positionRows[row] : messageRows[row];
        const Riders riders = signInAs(platform, installAccessFixture(platform), Caller::other);
        // Comes before the write because the batch updates the chat document, which must already
        // be there.
        storeChats(platform, riders);
        const QString chat = group ? QStringLiteral("groups/crew") : conversationOfAnaAndBen(riders);
        const QVariantMap message = messageOfBen(riders, position, kind.changes);
        const std::optional<BackendError> refusal =
            refusalOf(writeKinds(chat + "/messages/m1", message, lastMessageOfBen(riders, message), batched));
        QCOMPARE(!refusal.has_value(), kind.accepted);
        QCOMPARE(storedAt(platform, chat + "/messages/m1").isEmpty(), !kind.accepted);
        // The field is absent from the stored chats, so finding it proves that the batch's second
        // half was applied, and its absence after a refusal that neither half was.
        QCOMPARE(storedAt(platform, chat).contains("lastMessageText"), kind.accepted && batched);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RecordFieldKindsTest)
#include "RecordFieldKindsTest.moc"
