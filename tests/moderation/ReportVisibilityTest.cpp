// The memory of the rider's own open reports: content keys, account binding, listener deliveries.
#include "reports/ReportContentKey.h"
#include "reports/ReportVisibility.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// signUp and signIn share this one value, so a test can return to an account it created by giving
// the email alone.
const QString password = QStringLiteral("secret123");

// Carries no parentId or parentCollection, so it suits only types whose key needs the target
// alone: type post with id p1 gives posts/p1. A closed report is made by passing the fourth
// argument.
QVariantMap report(const QString &reporter, const QString &type, const QString &targetId,
                   const QString &status = QStringLiteral("OPEN"))
{
    return {{QStringLiteral("reporterUid"), reporter},
            {QStringLiteral("targetType"), type},
            {QStringLiteral("targetId"), targetId},
            {QStringLiteral("status"), status}};
}

// Lets queued listener deliveries run.
void settle()
{
    // processEvents handles what is pending and returns without waiting, so the repeats give work
    // queued by an earlier pass its turn. A delivery that needed more than five passes would be
    // missed.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The tests work on the one instance from ReportVisibility::shared(), so the order of steps inside
// a test matters: sign in, store reports, refresh, then check. Reordering them changes which
// account the keys are bound to.
class ReportVisibilityTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

    // Also leaves the new account signed in, which the tests rely on: after two calls the second
    // account is the current one. The returned uid is what report() needs as reporterUid.
    QString signUp(const QString &email) { return awaitTask(p.auth->createAccount(email, password)).uid; }
    void signIn(const QString &email) { awaitTask(p.auth->signInWithPassword(email, password)); }
    void store(const QString &id, const QVariantMap &data)
    {
        // Storing under an id already used changes that report instead of adding another, which is
        // how a test turns an open r1 into a resolved one.
        awaitTask(p.database->set(DocumentPath(QStringLiteral("contentReports"), id), data));
    }
    void refresh() { awaitTask(ReportVisibility::shared().refresh()); }

private Q_SLOTS:
    // Qt Test runs init and cleanup around every test function and every data row, so ids such as
    // r1 and the same emails can be reused between tests.
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void contentKey_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("key"); // empty: no key

        // Entries in extra win over the two defaults, because inserting a map replaces the values
        // of keys already present. No reporter is set, so these rows show that a key does not
        // depend on one.
        const auto open = [](QVariantMap extra) {
            QVariantMap fields{{QStringLiteral("status"), QStringLiteral("OPEN")},
                               {QStringLiteral("targetId"), QStringLiteral("t1")}};
            fields.insert(extra);
            return fields;
        };
        const QString type = QStringLiteral("targetType");
        const QString parentId = QStringLiteral("parentId");
        const QString parentCollection = QStringLiteral("parentCollection");

        QTest::newRow("short") << open({{type, QStringLiteral("short")}}) << "shorts/t1";
        QTest::newRow("post") << open({{type, QStringLiteral("post")}}) << "posts/t1";
        QTest::newRow("profile") << open({{type, QStringLiteral("profile")}}) << "users/t1";
        // A message lives below its parent, so its key has four parts: collection groups, parent
        // g1, then messages and target t1.
        QTest::newRow("group message")
            << open({{type, QStringLiteral("message")}, {parentId, QStringLiteral("g1")},
                     {parentCollection, QStringLiteral("groups")}})
            << "groups/g1/messages/t1";
        QTest::newRow("chat message")
            << open({{type, QStringLiteral("message")}, {parentId, QStringLiteral("a_b")},
                     {parentCollection, QStringLiteral("conversations")}})
            << "conversations/a_b/messages/t1";
        // Conversations is the fallback for messages. A missing collection and one that cannot
        // hold messages, such as posts below, both give conversations/a_b/messages/t1.
        QTest::newRow("message without collection")
            << open({{type, QStringLiteral("message")}, {parentId, QStringLiteral("a_b")}})
            << "conversations/a_b/messages/t1";
        QTest::newRow("message with an unknown collection")
            << open({{type, QStringLiteral("message")}, {parentId, QStringLiteral("a_b")},
                     {parentCollection, QStringLiteral("posts")}})
            << "conversations/a_b/messages/t1";
        QTest::newRow("message without parent") << open({{type, QStringLiteral("message")}}) << "";
        QTest::newRow("comment on a short")
            << open({{type, QStringLiteral("comment")}, {parentId, QStringLiteral("s1")},
                     {parentCollection, QStringLiteral("shorts")}})
            << "shorts/s1/comments/t1";
        // Comments have no fallback collection, unlike messages: parent s1 without its collection
        // yields no key at all.
        QTest::newRow("comment without collection")
            << open({{type, QStringLiteral("comment")}, {parentId, QStringLiteral("s1")}}) << "";
        QTest::newRow("comment without parent")
            << open({{type, QStringLiteral("comment")}, {parentCollection, QStringLiteral("posts")}}) << "";
        QTest::newRow("story") << open({{type, QStringLiteral("story")}}) << "";
        QTest::newRow("repair") << open({{type, QStringLiteral("repair")}}) << "";
        // The status is overwritten after open() has built an otherwise valid post, so it alone
        // can be the reason for the missing key. The next row shows that the comparison is
        // case-sensitive.
        QVariantMap resolved = open({{type, QStringLiteral("post")}});
        resolved[QStringLiteral("status")] = QStringLiteral("RESOLVED");
        QTest::newRow("resolved") << resolved << "";
        QVariantMap lowerCase = open({{type, QStringLiteral("post")}});
        lowerCase[QStringLiteral("status")] = QStringLiteral("open");
        QTest::newRow("status in lower case") << lowerCase << "";
        // A QVariant holding 7 would convert to the text "7" if asked, so this row pins down that
        // the id must really be a string and that posts/7 is not produced.
        QVariantMap numericId = open({{type, QStringLiteral("post")}});
        numericId[QStringLiteral("targetId")] = qint64(7);
        QTest::newRow("number as target id") << numericId << "";
        QTest::newRow("no type") << open({}) << "";
    }

    void contentKey()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, key);
        const std::optional<QString> derived = reportContentKey(fields);
        QCOMPARE(derived.value_or(QString()), key);
        // value_or turns a missing key into an empty string, so the comparison above cannot tell
        // "no key" from an empty key. This one requires the optional itself to be empty.
        QCOMPARE(derived.has_value(), !key.isEmpty());
    }

    void nobodySignedInKeepsNothing()
    {
        ReportVisibility &visibility = ReportVisibility::shared();
        // Refreshing with no account signed in leaves the memory without an owner, so the mark
        // that follows has nobody to belong to and is dropped.
        refresh();
        visibility.mark(QStringLiteral("posts/p1"));
        QVERIFY(!visibility.contains(QStringLiteral("posts/p1")));
        QVERIFY(visibility.ownerUid().isEmpty());
        QVERIFY(!visibility.isListening());
    }

    void refreshReadsOpenReportsOfTheRiderOnly()
    {
        const QString other = signUp(QStringLiteral("other@example.com"));
        // Signed up last so that the rider is the current account when refresh runs. Swapping the
        // two calls would bind the memory to the other account.
        const QString rider = signUp(QStringLiteral("rider@example.com"));
        store(QStringLiteral("r1"), report(rider, QStringLiteral("post"), QStringLiteral("p1")));
        // r2 fails only on its status and r3 only on its reporter, so each of the two filters is
        // checked separately.
        store(QStringLiteral("r2"), report(rider, QStringLiteral("short"), QStringLiteral("s1"), QStringLiteral("DISMISSED")));
        store(QStringLiteral("r3"), report(other, QStringLiteral("post"), QStringLiteral("p2")));

        ReportVisibility &visibility = ReportVisibility::shared();
        refresh();
        QVERIFY(visibility.contains(QStringLiteral("posts/p1")));
        QVERIFY(!visibility.contains(QStringLiteral("shorts/s1")));
        QVERIFY(!visibility.contains(QStringLiteral("posts/p2")));
        QCOMPARE(visibility.ownerUid(), rider);
        QVERIFY(visibility.isListening());
    }

    void listenerFollowsReportsAndReplacesMarkedKeys()
    {
        const QString rider = signUp(QStringLiteral("rider@example.com"));
        ReportVisibility &visibility = ReportVisibility::shared();
        refresh();

        // A report just sent collapses at once, before the backend lists it.
        visibility.mark(QStringLiteral("posts/p1"));
        QVERIFY(visibility.contains(QStringLiteral("posts/p1")));

        // A delivery without that report replaces the whole set.
        store(QStringLiteral("r1"), report(rider, QStringLiteral("short"), QStringLiteral("s1")));
        // The write being finished does not mean the listener has been called, so the queued
        // delivery has to run before the checks.
        settle();
        QVERIFY(visibility.contains(QStringLiteral("shorts/s1")));
        QVERIFY(!visibility.contains(QStringLiteral("posts/p1")));

        // A resolved report no longer collapses anything.
        store(QStringLiteral("r1"), report(rider, QStringLiteral("short"), QStringLiteral("s1"), QStringLiteral("RESOLVED")));
        settle();
        QVERIFY(!visibility.contains(QStringLiteral("shorts/s1")));
    }

    void keysBelongToOneAccount()
    {
        const QString first = signUp(QStringLiteral("first@example.com"));
        store(QStringLiteral("r1"), report(first, QStringLiteral("post"), QStringLiteral("p1")));
        ReportVisibility &visibility = ReportVisibility::shared();
        refresh();
        QVERIFY(visibility.contains(QStringLiteral("posts/p1")));

        // Created after the first refresh, so signals from that refresh are not counted and what
        // it records comes from the account switch.
        QSignalSpy changed(&visibility, &ReportVisibility::changed);
        const QString second = signUp(QStringLiteral("second@example.com"));
        // Before any refresh the old account's keys no longer count, and observers hear of it.
        QVERIFY(!visibility.contains(QStringLiteral("posts/p1")));
        QVERIFY(changed.count() >= 1);

        // A mark for the new account starts from an empty set and drops the old listener.
        visibility.mark(QStringLiteral("users/u9"));
        // Marking binds the memory to the second account but attaches no listener; that is left to
        // refresh.
        QCOMPARE(visibility.ownerUid(), second);
        QVERIFY(!visibility.isListening());
        QVERIFY(visibility.contains(QStringLiteral("users/u9")));
        QVERIFY(!visibility.contains(QStringLiteral("posts/p1")));

        // Back to the first account: nothing of the second one shows, and a refresh brings its own
        // reports back.
        signIn(QStringLiteral("first@example.com"));
        // The memory is still bound to the second account here, so its key is hidden by the owner
        // mismatch before any refresh.
        QVERIFY(!visibility.contains(QStringLiteral("users/u9")));
        refresh();
        QCOMPARE(visibility.ownerUid(), first);
        QVERIFY(visibility.contains(QStringLiteral("posts/p1")));
        // users/u9 was only marked and never stored as a report, so no read could bring it back.
        QVERIFY(!visibility.contains(QStringLiteral("users/u9")));

        // Signing out takes effect at the next refresh, which unbinds.
        p.auth->signOut();
        // The key stops counting as soon as nobody is signed in, while the binding and the
        // listener are checked only after the refresh below.
        QVERIFY(!visibility.contains(QStringLiteral("posts/p1")));
        refresh();
        QVERIFY(visibility.ownerUid().isEmpty());
        QVERIFY(!visibility.isListening());
    }

    void deliveryAfterSignOutIsDiscarded()
    {
        const QString rider = signUp(QStringLiteral("rider@example.com"));
        ReportVisibility &visibility = ReportVisibility::shared();
        refresh();
        // Without an attached listener the check after signing in again would pass even if stale
        // deliveries were kept.
        QVERIFY(visibility.isListening());

        // The listener stays attached until the next refresh; what it delivers meanwhile is stale.
        p.auth->signOut();
        store(QStringLiteral("r1"), report(rider, QStringLiteral("post"), QStringLiteral("p1")));
        // The delivery has to run while nobody is signed in. Settling after the sign-in would let
        // it arrive for a matching account.
        settle();

        signIn(QStringLiteral("rider@example.com"));
        // The same rider is back, so the owner matches again and a stored delivery would show. The
        // missing key proves it was discarded and not merely hidden.
        QVERIFY(!visibility.contains(QStringLiteral("posts/p1")));
        refresh();
        QVERIFY(visibility.contains(QStringLiteral("posts/p1")));
    }

    void failedReadAfterAccountChangeLeavesKeysEmptyUntilTheListenerDelivers()
    {
        const QString first = signUp(QStringLiteral("first@example.com"));
        store(QStringLiteral("r1"), report(first, QStringLiteral("post"), QStringLiteral("p1")));
        ReportVisibility &visibility = ReportVisibility::shared();
        refresh();

        const QString second = signUp(QStringLiteral("second@example.com"));
        store(QStringLiteral("r2"), report(second, QStringLiteral("short"), QStringLiteral("s2")));
        // Injected after the first account's refresh has succeeded and r2 is stored, so the
        // failure hits the second account's read and the listener still has a report to deliver.
        p.database->injectFailure(DatabaseOperation::Read, QStringLiteral("contentReports"), BackendCode::Unavailable);
        refresh(); // never throws
        // The failed read does not stop the rebinding: the owner is already the second account,
        // and the first one's keys are not kept as a substitute.
        QCOMPARE(visibility.ownerUid(), second);
        QVERIFY(!visibility.contains(QStringLiteral("posts/p1")));

        settle();
        // No second refresh is made, so shorts/s2 can only come from the listener, which was
        // attached despite the failed read.
        QVERIFY(visibility.contains(QStringLiteral("shorts/s2")));
    }
};

// The Q_OBJECT class is defined in this .cpp file, so the moc output has to be included after it;
// without that the meta-object that Qt Test uses to find the slots would be undefined.
QUILLMERE_TEST_GUILESS_MAIN(ReportVisibilityTest)
#include "ReportVisibilityTest.moc"
