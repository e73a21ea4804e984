// The administrator's database tools: the username search, the verified tick with its copy into the
// rider's items, and the ban flag.
#include "console/AdminRepository.h"
#include "console/ModerationError.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

// Several tests spell this id out in paths such as "users/u1", so changing it means changing those
// as well.
const QString rider = QStringLiteral("u1");

// Pads the index to four digits, so ("p", 7) gives "p0007". Up to 9999 the ids then sort as text
// in the same order as their indexes, which keeps the index ranges in batches() meaningful.
QString itemId(const QString &prefix, int index)
{
    return prefix + QStringLiteral("%1").arg(index, 4, 10, QLatin1Char('0'));
}

} // namespace

// Each test seeds documents straight into p.database, runs an AdminRepository, and reads the
// documents back by path, so the checks look at what was stored and not only at what the
// repository reports.
class AdminRepositoryTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

    // Stores the name both as typed and in lower case. The search rows need both: a prefix matches
    // whatever its case, while an empty prefix orders by the name as typed.
    void storeUser(const QString &uid, const QString &username)
    {
        awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), uid),
                                  {{QStringLiteral("username"), username},
                                   {QStringLiteral("usernameLower"), username.toLower()}}));
    }

    // `count` items of `author` in `collection`, ids "<prefix>0000" upwards, without the tick.
    void storeItems(const QString &collection, const QString &author, int count)
    {
        // The first letter of the collection becomes the id prefix: "posts" gives "p0000",
        // "shorts" gives "s0000". ticked() builds the same ids, so the two must change together.
        const QString prefix = collection.left(1);
        for (int i = 0; i < count; ++i)
            awaitTask(p.database->set(DocumentPath(collection, itemId(prefix, i)),
                                      {{QStringLiteral("authorUid"), author},
                                       {QStringLiteral("authorIsVerified"), false}}));
    }

    QVariantMap stored(const QString &path)
    {
        return awaitTask(p.database->getDocument(DocumentPath::parse(path))).data;
    }

    // The indexes of the items in `collection` that carry the tick.
    QList<int> ticked(const QString &collection, int count)
    {
        QList<int> indexes;
        for (int i = 0; i < count; ++i) {
            // A document without the field counts as not ticked, because an invalid QVariant reads
            // as false.
            if (stored(collection + QLatin1Char('/') + itemId(collection.left(1), i)).value(QStringLiteral("authorIsVerified")).toBool())
                indexes.append(i);
        }
        return indexes;
    }

    static QStringList names(const QList<User> &users)
    {
        QStringList list;
        for (const User &user : users)
            list.append(user.username);
        return list;
    }

private Q_SLOTS:
    // The storage helpers reach the database through p, so it has to be assigned before any of
    // them runs.
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void search_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("prefix") << "Max" << 30 << QStringList{"Max", "maxi"};
        QTest::newRow("letter case of the prefix does not count") << "max" << 30 << QStringList{"Max", "maxi"};
        // The order is by character code, where capitals come before small letters: "Zed" precedes
        // "anna", and "Max" and "maxi" end up apart.
        QTest::newRow("empty prefix orders by username") << "" << 30 << QStringList{"Mara", "Max", "Zed", "anna", "maxi"};
        // The limit applies after ordering, so it keeps the first two names of the row above.
        QTest::newRow("limit") << "" << 2 << QStringList{"Mara", "Max"};
        QTest::newRow("nobody") << "xy" << 30 << QStringList{};
    }

    void search()
    {
        QFETCH(QString, prefix);
        QFETCH(int, limit);
        QFETCH(QStringList, found);
        storeUser(QStringLiteral("a"), QStringLiteral("anna"));
        storeUser(QStringLiteral("b"), QStringLiteral("Max"));
        storeUser(QStringLiteral("c"), QStringLiteral("maxi"));
        storeUser(QStringLiteral("d"), QStringLiteral("Mara"));
        storeUser(QStringLiteral("e"), QStringLiteral("Zed"));
        AdminRepository repository;
        const QList<User> users = awaitTask(repository.searchUsers(prefix, limit));
        QCOMPARE(names(users), found);
        // The "nobody" row finds no user, and first() must not be called on an empty list.
        if (!users.isEmpty())
            QVERIFY(!users.first().uid.isEmpty());
    }

    // A failed read has to come out as an error. An empty result would look the same as finding
    // nobody.
    void searchFailureReachesTheCaller()
    {
        p.database->injectFailure(DatabaseOperation::Read, QStringLiteral("users"), BackendCode::Unavailable);
        AdminRepository repository;
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repository.searchUsers(QStringLiteral("m"), 30)));
    }

    void tickReachesEveryItem()
    {
        storeUser(rider, QStringLiteral("rider"));
        storeItems(QStringLiteral("shorts"), rider, 2);
        storeItems(QStringLiteral("posts"), rider, 3);
        // A post by someone else in the same collection shows that items are picked by authorUid;
        // it must keep its false value.
        awaitTask(p.database->set(DocumentPath(QStringLiteral("posts"), QStringLiteral("other")),
                                  {{QStringLiteral("authorUid"), QStringLiteral("u2")}, {QStringLiteral("authorIsVerified"), false}}));

        AdminRepository repository;
        awaitTask(repository.setVerified(rider, true));
        QCOMPARE(stored(QStringLiteral("users/u1")).value(QStringLiteral("isVerified")), QVariant(true));
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma inside the braces.
        QCOMPARE(ticked(QStringLiteral("shorts"), 2), (QList<int>{0, 1}));
        QCOMPARE(ticked(QStringLiteral("posts"), 3), (QList<int>{0, 1, 2}));
        QCOMPARE(stored(QStringLiteral("posts/other")).value(QStringLiteral("authorIsVerified")), QVariant(false));

        awaitTask(repository.setVerified(rider, false));
        QCOMPARE(ticked(QStringLiteral("posts"), 3), QList<int>{});
    }

    // Having nothing to copy to counts as success: awaitTask would throw if the task failed.
    void riderWithoutItems()
    {
        storeUser(rider, QStringLiteral("rider"));
        AdminRepository repository;
        awaitTask(repository.setVerified(rider, true));
        QCOMPARE(stored(QStringLiteral("users/u1")).value(QStringLiteral("isVerified")), QVariant(true));
    }

    // Which items a failed batch leaves without the tick shows how the walk cut them into batches.
    void batches_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("failing");    // index of an item whose batch fails; -1 for none
        QTest::addColumn<int>("firstTicked"); // the ticked items are [firstTicked, lastTicked]
        QTest::addColumn<int>("lastTicked");

        QTest::newRow("401, all written") << 401 << -1 << 0 << 400;
        // Items are written 400 at a time, so 401 items form the batches 0 to 399 and 400 alone.
        // Failing item 399 loses the whole first batch, and only item 400 carries the tick. The
        // later batch is still written after the earlier one fails.
        QTest::newRow("401, first batch of 400 fails") << 401 << 399 << 400 << 400;
        QTest::newRow("401, last batch of 1 fails") << 401 << 400 << 0 << 399;
        // An exact multiple of 400, which splits into 0 to 399 and 400 to 799 with nothing left
        // over.
        QTest::newRow("800, all written") << 800 << -1 << 0 << 799;
        QTest::newRow("800, first batch of 400 fails") << 800 << 0 << 400 << 799;
        QTest::newRow("800, second batch of 400 fails") << 800 << 400 << 0 << 399;
    }

    void batches()
    {
        QFETCH(int, count);
        QFETCH(int, failing);
        QFETCH(int, firstTicked);
        QFETCH(int, lastTicked);
        storeUser(rider, QStringLiteral("rider"));
        storeItems(QStringLiteral("posts"), rider, count);
        // The failure is tied to one document, yet the whole batch around it stays unwritten, and
        // that makes the batch borders visible.
        if (failing >= 0)
            p.database->injectFailure(DatabaseOperation::Write, QStringLiteral("posts/") + itemId(QStringLiteral("p"), failing),
                                      BackendCode::Unavailable);

        AdminRepository repository;
        // A probe keeps the error for inspection, where awaitTask would throw it and end the test
        // before the stored ticks are compared.
        TaskProbe<void> tick(repository.setVerified(rider, true));
        QVERIFY(tick.waitDone());
        QList<int> expected;
        for (int i = firstTicked; i <= lastTicked; ++i)
            expected.append(i);
        QCOMPARE(ticked(QStringLiteral("posts"), count), expected);

        if (failing < 0) {
            QVERIFY(!tick.failed());
            return;
        }
        // A partial copy is a failure that names what is missing; setting the tick again finishes it.
        QVERIFY(tick.failed());
        try {
            std::rethrow_exception(tick.error());
        } catch (const ModerationError &error) {
            QCOMPARE(error.kind(), ModerationError::Kind::fanOutIncomplete);
            // The count covers each item of the failed batch, not just the one that caused it:
            // with 401 items and item 399 failing, one is ticked and 400 are reported.
            QCOMPARE(error.failedItems(), count - expected.size());
            QCOMPARE(error.totalItems(), count);
        }
        // The retry has to succeed, so the test counts on the injected failure being used up by
        // the first call.
        awaitTask(repository.setVerified(rider, true));
        QCOMPARE(ticked(QStringLiteral("posts"), count).size(), count);
    }

    // Shorts and posts are handled independently: being unable to list the posts still leaves the
    // shorts ticked. The task fails all the same, with a kind of its own that sets it apart from a
    // partly written copy.
    void shortsAreWrittenEvenWhenPostsCannotBeListed()
    {
        storeUser(rider, QStringLiteral("rider"));
        storeItems(QStringLiteral("shorts"), rider, 2);
        p.database->injectFailure(DatabaseOperation::Read, QStringLiteral("posts"), BackendCode::Unavailable);
        AdminRepository repository;
        TaskProbe<void> tick(repository.setVerified(rider, true));
        QVERIFY(tick.waitDone());
        QVERIFY(tick.failed());
        try {
            std::rethrow_exception(tick.error());
        } catch (const ModerationError &error) {
            QCOMPARE(error.kind(), ModerationError::Kind::itemsUnreadable);
        }
        QCOMPARE(ticked(QStringLiteral("shorts"), 2), (QList<int>{0, 1}));
    }

    // The user document comes before the items. If its write is refused, the backend's error
    // reaches the caller as it is and no post is touched, so items cannot carry a tick that the
    // rider lacks.
    void failedUserWriteTouchesNoItem()
    {
        storeUser(rider, QStringLiteral("rider"));
        storeItems(QStringLiteral("posts"), rider, 2);
        p.database->injectFailure(DatabaseOperation::Write, QStringLiteral("users/u1"), BackendCode::PermissionDenied);
        AdminRepository repository;
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repository.setVerified(rider, true)));
        QCOMPARE(ticked(QStringLiteral("posts"), 2), QList<int>{});
        // Tests for the key itself, because value() would read a missing flag and a stored false
        // alike through toBool().
        QVERIFY(!stored(QStringLiteral("users/u1")).contains(QStringLiteral("isVerified")));
    }

    void banFlagIsWrittenBothWays()
    {
        storeUser(rider, QStringLiteral("rider"));
        storeItems(QStringLiteral("posts"), rider, 1);
        AdminRepository repository;
        awaitTask(repository.setBanned(rider, true));
        QCOMPARE(stored(QStringLiteral("users/u1")).value(QStringLiteral("isBanned")), QVariant(true));
        awaitTask(repository.setBanned(rider, false));
        // Lifting the ban stores an explicit false; a removed field would give an invalid QVariant
        // and fail this comparison.
        QCOMPARE(stored(QStringLiteral("users/u1")).value(QStringLiteral("isBanned")), QVariant(false));
        // The post is stored only for this check: changing the ban must leave the tick on items
        // alone.
        QCOMPARE(stored(QStringLiteral("posts/p0000")).value(QStringLiteral("authorIsVerified")), QVariant(false));
    }

    // No user is stored beforehand. The ban has to fail on a missing document, unlike the plain
    // set() in storeUser, which creates one.
    void banOfAMissingRiderFails()
    {
        AdminRepository repository;
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(repository.setBanned(QStringLiteral("nobody"), true)));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(AdminRepositoryTest)
#include "AdminRepositoryTest.moc"
