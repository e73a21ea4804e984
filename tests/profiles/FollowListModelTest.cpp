/*
 * Drives a follower or following list model against a local database and reads back the rows,
 * title and messages a screen would show. Each test stores links and profiles, gives the model an
 * owner uid and a kind, awaits load() and checks the outcome. The kind picks which of the owner's
 * links are listed and is also the title. Failures are injected under a database path, so a test
 * can hit the owner's profile or the links separately, and the load after one is expected to
 * succeed.
 */
#include "ProfilesFixtures.h"
#include "TestRunner.h"

#include "follows/FollowListModel.h"

#include "SocialRepository.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace profilesfixtures;

class FollowListModelTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    QString owner;

    // Writes only the link in the owner's followers collection, not a profile for uid, so a test
    // can also make a follower without a user document. Needs owner to be set by init().
    void follower(const QString &uid)
    {
        awaitTask(p.database->set(DocumentPath("users", owner).collection("followers").document(uid),
                                  {{"createdAtEpochMillis", qint64(1)}}));
    }

    // Reads through data() in row order, so a comparison checks the sorting and the role together.
    QStringList names(const FollowListModel &list)
    {
        QStringList result;
        for (int i = 0; i < list.rowCount(); ++i)
            result.append(list.index(i).data(FollowListModel::UsernameRole).toString());
        return result;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        owner = addRider(p, "owner");
    }

    void cleanup() { Platform::uninstall(); }

    void followersAreSortedByTheDeviceLanguagesCollation()
    {
        p.setLanguage("de");
        int n = 0;
        // The uids run r1 to r5 in this order, which differs from the expected one, so neither uid
        // nor insertion order can pass for the sorting.
        for (const QString name : {"Zoe", "émile", "bob", "alice", "Alice"}) {
            const QString uid = QStringLiteral("r%1").arg(++n);
            awaitTask(p.database->set(DocumentPath("users", uid), {{"username", name}}));
            follower(uid);
        }
        // A link without a user document: six links are stored and five rows are expected.
        follower("missing");
        FollowListModel list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setOwnerUid(owner);
        list.setKind("Follower");
        QVERIFY(list.isLoading());
        awaitTask(list.load());
        QVERIFY(!list.isLoading());
        QVERIFY(!list.failed());
        const QStringList sorted = names(list);
        QCOMPARE(sorted.size(), 5);
        // Plain code unit order would put Zoe before bob and émile after both. alice and Alice are
        // compared as a set, because their order between themselves is left open.
        QCOMPARE(sorted.mid(2), (QStringList{"bob", "émile", "Zoe"}));
        QCOMPARE(QSet<QString>(sorted.cbegin(), sorted.cbegin() + 2), (QSet<QString>{"alice", "Alice"}));
        QVERIFY(list.isOwnList());
        QVERIFY(list.hasOwnerProfile());
        QCOMPARE(list.title(), QStringLiteral("Follower"));
    }

    void anUnreadableListOrOwnerFailsAndARetryRepeatsEverything()
    {
        follower(owner);
        FollowListModel list;
        list.setOwnerUid(owner);
        list.setKind("Follower");
        // users/owner is the owner's profile and, through the self-link above, the only follower's
        // too. The failure is not renewed, so the second load has to read everything again and
        // find one row.
        p.database->injectFailure(DatabaseOperation::Read, "users/" + owner, BackendCode::Unavailable);
        awaitTask(list.load());
        QVERIFY(list.failed());
        QCOMPARE(list.count(), 0);
        awaitTask(list.load());
        QVERIFY(!list.failed());
        QCOMPARE(list.count(), 1);
    }

    // A list its owner keeps private is refused by the backend's rules: the screen says why, in the
    // rider's language, and offers no retry that would only fail again; any other failure keeps its
    // words and its retry.
    void aListItsOwnerKeepsPrivateSaysWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("withheld");
        QTest::addColumn<QString>("message");
        QTest::newRow("private, English") << "en" << int(BackendCode::PermissionDenied) << true
                                          << QStringLiteral("This list is private: its owner does not show it to everyone.");
        QTest::newRow("private, German") << "de" << int(BackendCode::PermissionDenied) << true
                                         << QStringLiteral("Diese Liste ist privat: Die Person zeigt sie nicht jedem.");
        QTest::newRow("unreachable") << "en" << int(BackendCode::Unavailable) << false
                                     << QStringLiteral("Die Liste konnte nicht geladen werden.");
    }

    void aListItsOwnerKeepsPrivateSaysWhy()
    {
        QFETCH(QString, language);
        QFETCH(int, code);
        QFETCH(bool, withheld);
        QFETCH(QString, message);
        p.setLanguage(language);
        follower(owner);
        FollowListModel list;
        list.setOwnerUid(owner);
        list.setKind("Follower");
        p.database->injectFailure(DatabaseOperation::Read, "users/" + owner + "/followers", BackendCode(code));
        awaitTask(list.load());
        QVERIFY(list.failed());
        QCOMPARE(list.withheld(), withheld);
        QCOMPARE(list.failureMessage(), message);
        awaitTask(list.load());
        QVERIFY(!list.failed());
        QVERIFY(!list.withheld());
        QVERIFY(list.failureMessage().isEmpty());
    }

    void anyOtherKindListsTheFollowedRiders()
    {
        const QString other = addRider(p, "zed");
        signInAs(p, "owner");
        FollowListModel list;
        list.setOwnerUid(other);
        list.setKind("Gefolgt");
        awaitTask(list.load());
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.title(), QStringLiteral("Gefolgt"));
        QCOMPARE(list.emptyMessage(), QStringLiteral("Folgt noch niemandem."));
        QVERIFY(!list.isOwnList());
        // The link runs from owner to zed, so zed's own list stays empty and only the owner's
        // shows zed, although zed is signed in by then: the uid set on the model decides, not the
        // session.
        awaitTask(SocialRepository().follow(other));
        signInAs(p, "zed");
        awaitTask(list.load());
        QCOMPARE(list.count(), 0);
        list.setOwnerUid(owner);
        awaitTask(list.load());
        QCOMPARE(names(list), QStringList{"zed"});
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FollowListModelTest)
#include "FollowListModelTest.moc"
