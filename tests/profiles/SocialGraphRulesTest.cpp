/*
 * Runs the checks that guard social graph writes and follow list reads directly against a local
 * document database. A write case builds a batch, has it checked for the current caller and
 * commits it only if the check passes; refused batches are followed by a comparison with the state
 * from before. Seed documents go into the store directly and so bypass the checks. The caller is
 * shared state that a case may change before its check, with an empty uid meaning signed out.
 */
#include "ProfilesFixtures.h"
#include "TestRunner.h"

#include "SocialBatches.h"
#include "localserver/SocialGraphRules.h"

#include "backend/FieldValue.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestClock.h"

#include <QTest>

using namespace profilesfixtures;

namespace {

DocumentPath path(const QString &text)
{
    return DocumentPath::parse(text);
}

// The refusal test compares ben's whole document with profile(0, 0), so a field added here changes
// both the seed and that expectation.
QVariantMap profile(qint64 followers, qint64 following, const QString &visibility = QStringLiteral("EVERYONE"))
{
    return {{"username", "x"},
            {"followerCount", followers},
            {"followingCount", following},
            {"followListVisibility", visibility}};
}

// A record with just these three fields passes the rules; the refusal test adds a fourth to show
// that extras are turned away.
QVariantMap block(const QString &me, const QString &other)
{
    return {{"currentUserId", me}, {"blockedUserId", other}, {"createdAtEpochMillis", qint64(5)}};
}

// The batch as the clients' database writes it: checked by the graph's rules, then committed whole.
QCoro::Task<> commitChecked(LocalDocumentDatabase *store, QString caller, WriteBatch batch)
{
    // A refusal leaves this coroutine as an exception, so the commit below is not reached. The
    // batch may be moved only after the check, which still reads its writes.
    co_await checkSocialGraphWrites(*store, batch.writes(), std::move(caller));
    co_await store->commit(std::move(batch));
}

} // namespace

class SocialGraphRulesTest : public QObject
{
    Q_OBJECT

    TestClock clock;
    // Declared after the clock it is built with, so the database is destroyed first. The raw
    // pointer below borrows from it and must be renewed whenever init replaces it.
    std::unique_ptr<LocalDocumentDatabase> owned;
    LocalDocumentDatabase *store = nullptr;
    QString caller = QStringLiteral("ana");

    // The caller is copied at the call, so a case has to change it before calling this.
    QCoro::Task<> checked(WriteBatch batch) { return commitChecked(store, caller, std::move(batch)); }

    // Success and failures of another kind both give false. A batch that fails in the commit, for
    // instance on a missing document, therefore does not pass for a refusal by the rules.
    bool denied(QCoro::Task<> write)
    {
        const std::optional<BackendError> refusal = failureOf(std::move(write));
        return refusal && refusal->is(ErrorDomain::database, BackendCode::PermissionDenied);
    }

    QVariantMap data(const QString &text) { return awaitTask(store->getDocument(path(text))).data; }
    bool has(const QString &text) { return awaitTask(store->getDocument(path(text))).exists; }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The caller has to be restored
    // along with the store, because one refusal row clears it and the list reads replace it.
    void init()
    {
        owned = std::make_unique<LocalDocumentDatabase>(clock);
        store = owned.get();
        caller = "ana";
        awaitTask(store->set(path("users/ana"), profile(0, 0)));
        awaitTask(store->set(path("users/ben"), profile(0, 0)));
    }

    // Guards against rules so strict that they refuse the batches the app itself builds: ben's
    // follower count goes from 0 to 1 and back to 0, then a block record is set and deleted.
    void theRepositorysBatchesPassForTheirOwnRider()
    {
        awaitTask(checked(SocialBatches::follow("ana", "ben", 7)));
        QCOMPARE(data("users/ben").value("followerCount").toLongLong(), 1);
        QCOMPARE(data("users/ana").value("followingCount").toLongLong(), 1);
        awaitTask(checked(SocialBatches::unfollow("ana", "ben")));
        QCOMPARE(data("users/ben").value("followerCount").toLongLong(), 0);
        QVERIFY(!has("users/ana/following/ben"));

        awaitTask(checked(WriteBatch().set(path("blockedUsers/ana_ben"), block("ana", "ben"))));
        awaitTask(checked(WriteBatch().deleteDocument(path("blockedUsers/ana_ben"))));
        QVERIFY(!has("blockedUsers/ana_ben"));
    }

    // Every refused write leaves the store untouched.
    void writesThatBreakTheGraphAreRefused_data()
    {
        QTest::addColumn<int>("write");
        QTest::newRow("another rider's follow") << 0;
        QTest::newRow("an edge without its counters") << 1;
        QTest::newRow("a counter without an edge") << 2;
        QTest::newRow("a counter moved by two") << 3;
        QTest::newRow("an edge set without its precondition") << 4;
        QTest::newRow("an edge whose sides disagree") << 5;
        QTest::newRow("a follow of oneself") << 6;
        QTest::newRow("a counter overwritten") << 7;
        QTest::newRow("another rider's block record") << 8;
        QTest::newRow("a block record naming someone else") << 9;
        QTest::newRow("a block record with extra fields") << 10;
        QTest::newRow("a follow while signed out") << 11;
        QTest::newRow("a profile replaced without its counters") << 12;
    }

    void writesThatBreakTheGraphAreRefused()
    {
        QFETCH(int, write);
        // Nonzero counters make a lost or reset value visible: ana starts at 3 followers and 4
        // following, while ben stays at 0 and 0 from init.
        awaitTask(store->set(path("users/ana"), profile(3, 4)));
        const QVariantMap before = data("users/ana");
        const QVariantMap edge{{"createdAtEpochMillis", qint64(7)}};
        WriteBatch batch;
        switch (write) {
        case 0:
            // The caller is ana, but the batch makes ben the one who follows.
            batch = SocialBatches::follow("ben", "ana", 7);
            break;
        case 1:
            // Both sides of the edge are there, yet neither counter moves with them.
            batch.create(path("users/ana/following/ben"), edge).create(path("users/ben/followers/ana"), edge);
            break;
        case 2:
            batch.update(path("users/ana"), {{"followerCount", FieldValue::increment(qint64(1))}});
            break;
        case 3:
            batch = SocialBatches::follow("ana", "ben", 7);
            // The follow batch already raises ben's followerCount by 1, so this second increment
            // would make it 2 for one edge.
            batch.update(path("users/ben"), {{"followerCount", FieldValue::increment(qint64(1))}});
            break;
        case 4:
            // Unlike create, set also succeeds on a document that exists. Repeating such a batch
            // would raise the counters again without a new edge.
            batch.set(path("users/ana/following/ben"), edge).set(path("users/ben/followers/ana"), edge);
            batch.update(path("users/ben"), {{"followerCount", FieldValue::increment(qint64(1))}});
            batch.update(path("users/ana"), {{"followingCount", FieldValue::increment(qint64(1))}});
            break;
        case 5:
            // The two sides carry different times, 7 and 8, though edge and counters are otherwise
            // complete.
            batch = [] {
                WriteBatch mixed;
                mixed.create(path("users/ben/followers/ana"), {{"createdAtEpochMillis", qint64(7)}});
                mixed.create(path("users/ana/following/ben"), {{"createdAtEpochMillis", qint64(8)}});
                mixed.update(path("users/ben"), {{"followerCount", FieldValue::increment(qint64(1))}});
                mixed.update(path("users/ana"), {{"followingCount", FieldValue::increment(qint64(1))}});
                return mixed;
            }();
            break;
        case 6:
            batch = SocialBatches::follow("ana", "ana", 7);
            break;
        case 7:
            // Merge keeps the other fields, so what is refused here is the absolute value 999 in
            // place of an increment tied to an edge.
            batch.set(path("users/ana"), {{"followerCount", qint64(999)}}, SetMode::Merge);
            break;
        case 8:
            batch.set(path("blockedUsers/ben_ana"), block("ben", "ana"));
            break;
        case 9:
            // The document id names ben, but the record's blockedUserId names cleo.
            batch.set(path("blockedUsers/ana_ben"), block("ana", "cleo"));
            break;
        case 10: {
            QVariantMap extra = block("ana", "ben");
            extra.insert("note", "x");
            batch.set(path("blockedUsers/ana_ben"), extra);
            break;
        }
        case 11:
            // An empty caller is signed out; the same batch passes for ana in the test above.
            caller.clear();
            batch = SocialBatches::follow("ana", "ben", 7);
            break;
        case 12:
            // Without Merge, set replaces the whole document, so both of ana's counters would
            // vanish.
            batch.set(path("users/ana"), {{"username", "ana"}});
            break;
        }
        QVERIFY(denied(checked(batch)));
        // Comparing whole documents also catches a batch that was partly applied.
        QCOMPARE(data("users/ana"), before);
        QCOMPARE(data("users/ben"), profile(0, 0));
        QVERIFY(!has("users/ana/following/ben"));
        QVERIFY(!has("blockedUsers/ana_ben"));
        QVERIFY(!has("blockedUsers/ben_ana"));
    }

    // A new profile passes with both counters at 0 and is refused with 5 followers. An existing
    // one may name a counter in a merge if the value stays the same: ana's is 0 and is written as
    // 0, so bio goes through.
    void profilesStartAtZeroAndOtherFieldsStayFree()
    {
        awaitTask(checked(WriteBatch().set(path("users/cleo"), profile(0, 0))));
        QVERIFY(denied(checked(WriteBatch().set(path("users/dora"), profile(5, 0)))));
        awaitTask(checked(WriteBatch().update(path("users/ana"), {{"bio", "Hallo"}})));
        awaitTask(checked(WriteBatch().set(path("users/ana"), {{"followerCount", qint64(0)}, {"bio", "x"}}, SetMode::Merge)));
        QCOMPARE(data("users/ana").value("bio").toString(), QStringLiteral("x"));
    }

    void followListsAreReadAsTheOwnerAllows_data()
    {
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("readerFollows");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("everyone, a stranger") << "EVERYONE" << "cleo" << false << true;
        QTest::newRow("everyone, signed out") << "EVERYONE" << "" << false << true;
        QTest::newRow("followers, a follower") << "FOLLOWERS" << "cleo" << true << true;
        QTest::newRow("followers, a stranger") << "FOLLOWERS" << "cleo" << false << false;
        QTest::newRow("followers, signed out") << "FOLLOWERS" << "" << false << false;
        QTest::newRow("only me, a follower") << "PRIVATE" << "cleo" << true << false;
        QTest::newRow("only me, the owner") << "PRIVATE" << "ben" << false << true;
        // An unknown setting closes the list: cleo follows ben and would be let in under
        // FOLLOWERS, but is refused here.
        QTest::newRow("a value the app does not offer") << "NOBODY" << "cleo" << true << false;
    }

    void followListsAreReadAsTheOwnerAllows()
    {
        QFETCH(QString, visibility);
        QFETCH(QString, reader);
        QFETCH(bool, readerFollows);
        QFETCH(bool, allowed);
        awaitTask(store->set(path("users/ben"), profile(0, 0, visibility)));
        // The follower edge is seeded without its counter, because the read check is about the
        // edge and the setting.
        if (readerFollows)
            awaitTask(store->set(path("users/ben/followers/cleo"), {{"createdAtEpochMillis", qint64(1)}}));
        caller = reader;
        // One setting governs both of ben's lists, so the same answer is expected for each.
        for (const QString list : {"followers", "following"}) {
            const RuledDocumentDatabase::Read read{std::nullopt, Query(CollectionPath::parse("users/ben/" + list))};
            const std::optional<BackendError> refusal = failureOf(checkFollowListRead(*store, read, caller));
            QCOMPARE(!refusal, allowed);
        }
    }
};

QUILLMERE_TEST_GUILESS_MAIN(SocialGraphRulesTest)
#include "SocialGraphRulesTest.moc"
