#include "AccessFixture.h"
#include "TestRunner.h"

#include "data/localserver/LocalFeedFunctions.h"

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
// writes it; a reply to ana's comment "c1" when `reply`.
QCoro::Task<> commentUnder(Riders r, QString item, bool reply)
{
    const QString name = r.caller == r.ana ? "ana" : r.caller == r.ben ? "ben" : "cy";
    QVariantMap comment{{"parentId", item.section('/', 1)},
                        {"authorUid", r.caller},
                        {"authorUsername", name},
                        {"authorAvatarUrl", QVariant::fromValue(nullptr)},
                        {"authorIsVerified", false},
                        {"text", "Hier bin ich"},
                        {"createdAtEpochMillis", blockedNowMs},
                        {"heartedByAuthor", false}};
    if (reply)
        comment.insert({{"parentCommentId", "c1"}, {"replyToUsername", "ana"}});
    WriteBatch batch;
    batch.set(DocumentPath::parse(item + "/comments/n1"), comment);
    batch.update(DocumentPath::parse(item), {{"commentCount", FieldValue::increment(qint64(1))}});
    co_await clientDatabase().commit(std::move(batch));
}

QCoro::Task<> stickerUnder(QString item, bool reply)
{
    QVariantMap request{{"collection", item.section('/', 0, 0)},
                        {"parentId", item.section('/', 1)},
                        {"stickerId", "crew"},
                        {"clientRequestId", "A1B2C3D4-0000-4000-8000-000000000001"}};
    if (reply)
        request.insert("replyToId", "c1");
    co_await clientFunctions().call("sendCommentSticker", request);
}

QCoro::Task<> likeOf(QString item, bool liked)
{
    co_await clientFunctions().call("setFeedLike",
                                    {{"collection", item.section('/', 0, 0)}, {"contentId", item.section('/', 1)}, {"liked", liked}});
}

enum class Write { comment, reply, sticker, stickerReply, like, unlike };

const std::pair<Write, const char *> blockedWrites[] = {
    {Write::comment, "a comment"},   {Write::reply, "a reply"},     {Write::sticker, "a sticker"},
    {Write::stickerReply, "a sticker reply"}, {Write::like, "a like"}, {Write::unlike, "taking a like back"},
};

QCoro::Task<> writeUnder(Riders r, QString item, Write write)
{
    switch (write) {
    case Write::comment:
    case Write::reply:
        return commentUnder(std::move(r), std::move(item), write == Write::reply);
    case Write::sticker:
    case Write::stickerReply:
        return stickerUnder(std::move(item), write == Write::stickerReply);
    case Write::like:
    case Write::unlike:
        break;
    }
    return likeOf(std::move(item), write == Write::like);
}

// Who writes under whose item.
enum class Writer { blocked, blocker, stranger };

} // namespace

class BlockedRiderWritesTest : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private Q_SLOTS:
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
        Riders riders = installAccessFixture(platform);
        registerLocalFeedFunctions(*platform.functions, *platform.database, *platform.clock);
        const QString author = Writer(writer) == Writer::blocker ? riders.cy : riders.ana;
        const QString writerUid = Writer(writer) == Writer::blocked ? riders.cy
            : Writer(writer) == Writer::stranger                    ? riders.ben
                                                                    : riders.ana;
        // The item and a comment "c1" under it, liked by the writer before the block when it is taken back.
        const QString path = (item == "post" ? QStringLiteral("posts/") : QStringLiteral("shorts/")) + "i1";
        QVariantMap stored = storedAt(platform, "posts/p1");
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
        riders.caller = writerUid;
        const std::optional<BackendError> refusal = refusalOf(writeUnder(riders, path, Write(write)));
        QCOMPARE(refusal.has_value(), refused);
        const QVariantMap after = storedAt(platform, path);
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

    // Lifting the block lets the rider comment and like again.
    void liftingTheBlockOpensTheItemsAgain()
    {
        Riders riders = installAccessFixture(platform);
        registerLocalFeedFunctions(*platform.functions, *platform.database, *platform.clock);
        signInUid(platform, riders, riders.cy);
        riders.caller = riders.cy;
        QVERIFY(refusalOf(commentUnder(riders, "posts/p1", false)).has_value());
        awaitTask(platform.database->deleteDocument(DocumentPath::parse("blockedUsers/" + riders.ana + "_" + riders.cy)));
        QVERIFY(!refusalOf(commentUnder(riders, "posts/p1", false)).has_value());
        QVERIFY(!refusalOf(likeOf("posts/p1", true)).has_value());
        QCOMPARE(storedAt(platform, "posts/p1").value("commentCount"), QVariant(qint64(2)));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(BlockedRiderWritesTest)
#include "BlockedRiderWritesTest.moc"
