/*
 * Runs a feed view model on the local test backend and watches the list model above it through
 * signal spies. A test stores documents, loads the feed as a rider, acts on the view model and
 * then checks the row data and the signals that arrived. Checks made before the task is awaited
 * prove that the rows change at once, ahead of the backend's answer.
 */
#include "FeedItemListModel.h"
#include "ScreenFixtures.h"
#include "TestRunner.h"

#include "state/FeedViewModel.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using namespace screenfixtures;

namespace {

// The username equals the uid, so a test needs a single string per rider.
User listedRider(const QString &uid, UserRole role)
{
    User user;
    user.uid = uid;
    user.username = uid;
    user.role = role;
    return user;
}

} // namespace

// The rows of the post list: what each row says for whom, and that a like, a follow or a block
// changes the rows it concerns without resetting the list.
class FeedItemListModelTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString me;
    std::unique_ptr<FeedViewModel> feed;
    // Owned by the view model as its QObject parent: valid from loadAs until feed is replaced or
    // reset, and not to be deleted here.
    FeedItemListModel *posts = nullptr;

    // Builds the model before loading, so the rows reach it as changes of the view model, the same
    // way as in later reloads.
    void loadAs(UserRole role)
    {
        feed = std::make_unique<FeedViewModel>();
        posts = new FeedItemListModel(feed.get(), FeedItemListModel::Kind::Posts, feed.get());
        // Checks the model's consistency on every change it signals and reports a breach as a
        // failure of the running test. Its parent deletes it.
        new QAbstractItemModelTester(posts, QAbstractItemModelTester::FailureReportingMode::QtTest, feed.get());
        awaitTask(feed->load(listedRider(me, role)));
        settle();
    }

    // An id without a row gives row -1 and therefore an invalid index, so ask only for ids that
    // are known to be listed.
    QVariant roleOf(const QString &id, int role) const
    {
        return posts->data(posts->index(posts->indexOfId(id)), role);
    }

    static QStringList idsOf(const FeedItemListModel &model)
    {
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.append(model.data(model.index(row), FeedItemListModel::ItemIdRole).toString());
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        registerFunctions(p);
        me = signInRider(p);
        // The fixture by age, newest first: p1 by mara, s1 by mara, p2 by the signed-in rider, p3
        // by jo. The comma right after the address in p1 tests where the link ends.
        storePost(p, QStringLiteral("p1"), 3'000, QStringLiteral("mara"),
                  {{"text", "Treffen: https://roller.example/treffen, bis dann"}});
        storePost(p, QStringLiteral("p2"), 2'000, me);
        storePost(p, QStringLiteral("p3"), 1'000, QStringLiteral("jo"),
                  {{"type", "IMAGE"}, {"imageUrl", "file:///etc/passwd"}});
        storeShort(p, QStringLiteral("s1"), 2'500, QStringLiteral("mara"));
    }

    void cleanup()
    {
        // The view model goes first, while the platform it works on is still installed; settle()
        // runs before that platform is removed.
        feed.reset();
        settle();
        Platform::uninstall();
    }

    void rowsSayWhatTheCardShows()
    {
        loadAs(UserRole::member);
        QCOMPARE(posts->count(), 3); // posts only
        QCOMPARE(roleOf("p1", FeedItemListModel::KeyRole).toString(), QStringLiteral("posts/p1"));
        // The comma and the words after it belong to the sentence, not to the link.
        QCOMPARE(roleOf("p1", FeedItemListModel::LinkUrlRole).toString(), QStringLiteral("https://roller.example/treffen"));
        QCOMPARE(roleOf("p2", FeedItemListModel::LinkUrlRole).toString(), QString());
        QVERIFY(roleOf("p2", FeedItemListModel::IsOwnRole).toBool());
        QVERIFY(!roleOf("p1", FeedItemListModel::IsOwnRole).toBool());
        // A picture address that is no web address shows no picture.
        QVERIFY(roleOf("p3", FeedItemListModel::IsImageRole).toBool());
        QCOMPARE(roleOf("p3", FeedItemListModel::ImageUrlRole).toString(), QString());
    }

    void deletionIsOfferedOnOwnItemsAndToTheAdministrator_data()
    {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<bool>("othersDeletable");
        QTest::newRow("member") << UserRole::member << false;
        // A moderator gets the same answer as a member: the right to delete other riders' items
        // comes with the administrator role alone.
        QTest::newRow("moderator") << UserRole::moderator << false;
        QTest::newRow("administrator") << UserRole::admin << true;
    }

    void deletionIsOfferedOnOwnItemsAndToTheAdministrator()
    {
        QFETCH(UserRole, role);
        QFETCH(bool, othersDeletable);
        loadAs(role);
        // p2 belongs to the signed-in rider, so it is deletable in every row of the table; only
        // the answer for p1 depends on the role.
        QVERIFY(roleOf("p2", FeedItemListModel::CanDeleteRole).toBool());
        QCOMPARE(roleOf("p1", FeedItemListModel::CanDeleteRole).toBool(), othersDeletable);
    }

    void aLikeChangesOneRowAndKeepsTheList()
    {
        loadAs(UserRole::member);
        QSignalSpy resets(posts, &QAbstractItemModel::modelReset);
        QSignalSpy changes(posts, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(posts, &QAbstractItemModel::rowsInserted);
        const int row = posts->indexOfId("p1");
        const FeedItem item = *posts->itemForKey(QStringLiteral("posts/p1"));
        TaskProbe<void> like(feed->toggleLike(item, listedRider(me, UserRole::member)));
        QVERIFY(roleOf("p1", FeedItemListModel::LikedRole).toBool()); // at once
        QVERIFY(like.waitDone());
        // The liked mark is checked at once, but the new count is waited for, so the test does not
        // depend on when exactly it reaches the row.
        QVERIFY(waitFor([&] { return roleOf("p1", FeedItemListModel::LikeCountRole).toLongLong() == 1; }));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserts.count(), 0);
        QVERIFY(!changes.isEmpty());
        // The number of updates is left open, but each must begin and end at the liked row; a
        // range that takes in a neighbour fails.
        for (const QList<QVariant> &change : changes) {
            QCOMPARE(change.at(0).toModelIndex().row(), row);
            QCOMPARE(change.at(1).toModelIndex().row(), row);
        }
        QCOMPARE(posts->indexOfId("p1"), row);
    }

    void aFollowMarksTheAuthorsRowsOnly()
    {
        // A follow moves both riders' counters, so both have their documents.
        awaitTask(p.database->set(DocumentPath("users", me), {{"username", "ria"}}));
        awaitTask(p.database->set(DocumentPath("users", "mara"), {{"username", "mara"}}));
        loadAs(UserRole::member);
        QSignalSpy resets(posts, &QAbstractItemModel::modelReset);
        TaskProbe<void> follow(feed->toggleFollow(QStringLiteral("mara"), listedRider(me, UserRole::member)));
        // Checked before the task is awaited: mara's row is marked at once, while jo's row stays
        // unmarked.
        QVERIFY(roleOf("p1", FeedItemListModel::FollowingAuthorRole).toBool());
        QVERIFY(!roleOf("p3", FeedItemListModel::FollowingAuthorRole).toBool());
        QVERIFY(follow.waitDone());
        QCOMPARE(resets.count(), 0);
    }

    void aBlockRemovesTheAuthorsRows()
    {
        loadAs(UserRole::member);
        QSignalSpy resets(posts, &QAbstractItemModel::modelReset);
        QSignalSpy removals(posts, &QAbstractItemModel::rowsRemoved);
        TaskProbe<void> block(feed->blockUser(QStringLiteral("mara"), listedRider(me, UserRole::member)));
        QCOMPARE(posts->indexOfId("p1"), -1);
        // Three posts become two, since p1 is mara's only post. Her short s1 is not in this model,
        // so exactly one removal is expected below.
        QCOMPARE(posts->count(), 2);
        QVERIFY(block.waitDone());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removals.count(), 1);
    }

    // A reload ranks the shorts anew: the rows move into the new order (no more of them than must),
    // new ones come in and gone ones leave, and every row that stays keeps its identity, so a view
    // keeps its delegates and the pager the short on screen.
    void aNewOrderMovesTheRows_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // The least number of moves is the number of staying rows minus the longest run of them
        // already in the right relative order. For "a b c d e" turned round that run has length 1,
        // so 5 - 1 = 4 moves.
        QTest::addColumn<int>("moves");
        const auto ids = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
        QTest::newRow("two swap places") << ids("a b c d") << ids("b a c d") << 1;
        QTest::newRow("the last moves to the front") << ids("a b c d") << ids("d a b c") << 1;
        QTest::newRow("the first moves to the back") << ids("a b c d") << ids("b c d a") << 1;
        QTest::newRow("the order turns round") << ids("a b c d e") << ids("e d c b a") << 4;
        QTest::newRow("one goes and two come between the others") << ids("a b c d") << ids("e a c f d") << 0;
        // After b has gone, a, c and d stay and must become d, a, c. a and c are already in order,
        // so moving d is enough; inserting f and e does not count as a move.
        QTest::newRow("one goes, two come and one moves") << ids("a b c d") << ids("f d a e c") << 1;
        QTest::newRow("the same order") << ids("a b c") << ids("a b c") << 0;
    }

    void aNewOrderMovesTheRows()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, moves);
        // The short from init would otherwise appear among the ranked ones and upset the
        // comparison of ids.
        awaitTask(p.database->deleteDocument(DocumentPath(QStringLiteral("shorts"), QStringLiteral("s1"))));
        storeRankedShorts(p, me, before);
        feed = std::make_unique<FeedViewModel>();
        auto *videos = new FeedItemListModel(feed.get(), FeedItemListModel::Kind::Videos, feed.get());
        new QAbstractItemModelTester(videos, QAbstractItemModelTester::FailureReportingMode::QtTest, feed.get());
        const User rider = listedRider(me, UserRole::member);
        awaitTask(feed->load(rider));
        QCOMPARE(idsOf(*videos), before);
        // Persistent indexes follow their rows through moves and turn invalid when the row is
        // removed, which is how the test tells a moved row from one taken out and inserted again.
        QList<QPersistentModelIndex> held;
        for (int row = 0; row < videos->rowCount(); ++row)
            held.append(QPersistentModelIndex(videos->index(row)));

        storeRankedShorts(p, me, after, before);
        // The spies start after the first load, so they count only what the reload causes.
        QSignalSpy resets(videos, &QAbstractItemModel::modelReset);
        QSignalSpy moved(videos, &QAbstractItemModel::rowsMoved);
        awaitTask(feed->load(rider));
        settle();
        QCOMPARE(idsOf(*videos), after);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moved.count(), moves);
        // held and before share their positions: the index kept for an id must still show that id,
        // or be invalid if the id is gone.
        for (qsizetype i = 0; i < before.size(); ++i) {
            const QString &id = before.at(i);
            if (after.contains(id))
                QCOMPARE(held.at(i).data(FeedItemListModel::ItemIdRole).toString(), id);
            else
                QVERIFY2(!held.at(i).isValid(), qPrintable(id));
        }
    }

    void anIncludedItemIsAddedWithoutAReset()
    {
        loadAs(UserRole::member);
        QSignalSpy resets(posts, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(posts, &QAbstractItemModel::rowsInserted);
        // This post is never stored, so it can enter the list only through includeSearchItem. Its
        // time of 1 makes it older than every fixture post; the test asks only that it has a row,
        // not which one.
        Post far;
        far.id = QStringLiteral("far");
        far.authorUid = QStringLiteral("jo");
        far.createdAtEpochMillis = 1;
        feed->includeSearchItem(FeedItem::post(far));
        QVERIFY(posts->indexOfId("far") >= 0);
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(resets.count(), 0);
    }
};

QUILLMERE_TEST_MAIN(FeedItemListModelTest)
#include "FeedItemListModelTest.moc"
