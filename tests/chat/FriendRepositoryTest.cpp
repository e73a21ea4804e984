/*
 * Checks how the friend repository turns backend function answers into states and lists, and which
 * arguments it sends. Each test registers scripted answers by function name, awaits a call on the
 * shared repository and compares the result or the recorded call. Answers of a wrong shape are
 * read as harmless defaults, while an error of the function itself is passed on to the caller. The
 * handlers must be set before the call, and they belong to a platform that is installed anew for
 * each test.
 */
#include "TestRunner.h"

#include "friends/FriendRepository.h"

#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

// Makes the named function give the same answer to each call, whatever its arguments; the handler
// keeps its own copy of the value, so the caller's may go out of scope.
void answer(TestPlatform &p, const QString &name, const QVariant &value)
{
    p.functions->setHandler(name, LocalFunctions::PlainHandler([value](const QVariantMap &, const CallContext &) { return value; }));
}

// The uid is a QVariant so that a test can also pass a wrong type, such as the number 7. It is
// inserted last and replaces a uid already in the extra fields.
QVariantMap person(const QVariant &uid, QVariantMap extra = {})
{
    extra.insert("uid", uid);
    return extra;
}

} // namespace

class FriendRepositoryTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void statesReadOnlyTheFourExactWords_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("state");
        QTest::newRow("NONE") << QVariant(QVariantMap{{"status", "NONE"}}) << int(FriendState::none);
        QTest::newRow("REQUESTED") << QVariant(QVariantMap{{"status", "REQUESTED"}}) << int(FriendState::requested);
        QTest::newRow("INCOMING") << QVariant(QVariantMap{{"status", "INCOMING"}}) << int(FriendState::incoming);
        QTest::newRow("FRIENDS") << QVariant(QVariantMap{{"status", "FRIENDS"}}) << int(FriendState::friends);
        // Matching is case-sensitive: "friends" is not "FRIENDS" and falls back to none.
        QTest::newRow("lower case is none") << QVariant(QVariantMap{{"status", "friends"}}) << int(FriendState::none);
        QTest::newRow("an unknown word is none") << QVariant(QVariantMap{{"status", "BEST"}}) << int(FriendState::none);
        QTest::newRow("a number is none") << QVariant(QVariantMap{{"status", 3}}) << int(FriendState::none);
        QTest::newRow("no status is none") << QVariant(QVariantMap{}) << int(FriendState::none);
        // The right word inside a list does not count, because the status is looked up in a
        // dictionary.
        QTest::newRow("no dictionary is none") << QVariant(QVariantList{"FRIENDS"}) << int(FriendState::none);
    }

    void statesReadOnlyTheFourExactWords()
    {
        // This local variable hides the helper function of the same name, which is why the call
        // below is written with a leading "::".
        QFETCH(QVariant, answer);
        QFETCH(int, state);
        ::answer(p, "getFriendStatus", answer);
        QCOMPARE(int(awaitTask(FriendRepository::shared().status("ben"))), state);
        QCOMPARE(p.functions->callsTo("getFriendStatus").first().data, (QVariantMap{{"uid", "ben"}}));
    }

    void eachOperationCallsItsFunction()
    {
        for (const QString name : {"sendFriendRequest", "respondFriendRequest", "removeFriend"})
            answer(p, name, QVariantMap{{"status", "FRIENDS"}});
        FriendRepository &friends = FriendRepository::shared();
        // All three operations return the state read from the answer. Declining a request
        // therefore yields friends here, because the scripted answer says so and not because of
        // the argument.
        QCOMPARE(awaitTask(friends.request("ben")), FriendState::friends);
        QCOMPARE(awaitTask(friends.respond("ben", false)), FriendState::friends);
        QCOMPARE(awaitTask(friends.remove("ben")), FriendState::friends);
        // The type is checked as well as the value, so a 0 or a text sent in place of a real false
        // would fail.
        const QVariant accept = p.functions->callsTo("respondFriendRequest").first().data.value("accept");
        QCOMPARE(accept.typeId(), int(QMetaType::Bool));
        QCOMPARE(accept.toBool(), false);
        QCOMPARE(p.functions->callsTo("removeFriend").first().data, (QVariantMap{{"uid", "ben"}}));
    }

    void overviewListsAreReadLeniently()
    {
        // One stray text empties the whole friends list, although "a" is valid. In the incoming
        // list only the bad entries drop out: of four, the one without a uid and the one with the
        // number 7 go, which leaves "b" and "c". An empty avatar address becomes no address, and
        // the repeated "d" in the outgoing list is kept twice.
        answer(p, "listFriends",
               QVariantMap{{"friends", QVariantList{person("a"), "stray"}},
                           {"incoming", QVariantList{person("b", {{"username", "ben"}, {"avatarUrl", ""}}), QVariantMap{{"username", "x"}},
                                                     person(7), person("c", {{"displayName", "Cleo"}, {"avatarUrl", "https://a.example/c.jpg"}})}},
                           {"outgoing", QVariantList{person("d"), person("d")}}});
        const FriendOverview overview = awaitTask(FriendRepository::shared().overview());
        QVERIFY(overview.friends.isEmpty());
        QCOMPARE(overview.incoming.size(), 2);
        QCOMPARE(overview.incoming.at(0), (FriendPerson{"b", "ben", "", std::nullopt}));
        QCOMPARE(overview.incoming.at(1), (FriendPerson{"c", "", "Cleo", QString("https://a.example/c.jpg")}));
        QCOMPARE(overview.outgoing.size(), 2);

        // Only a real true blocks. The text "true", the number 1 and a missing key all read as not
        // blocked, and none of them removes the person from the list.
        answer(p, "listFriends",
               QVariantMap{{"friends", QVariantList{person("a", {{"blocked", true}}), person("b", {{"blocked", "true"}}),
                                                    person("c", {{"blocked", 1}}), person("d", {{"blocked", false}}), person("e")}}});
        QList<bool> blocked;
        for (const FriendPerson &friendPerson : awaitTask(FriendRepository::shared().overview()).friends)
            blocked.append(friendPerson.blocked);
        QCOMPARE(blocked, (QList<bool>{true, false, false, false, false}));

        // An answer that is no dictionary at all gives an empty overview, not an error.
        answer(p, "listFriends", QVariant(42));
        QCOMPARE(awaitTask(FriendRepository::shared().overview()), FriendOverview{});
    }

    void aFunctionErrorReachesTheCallerUnchanged()
    {
        answer(p, "getFriendStatus", QVariantMap{});
        // Makes the next call fail although a valid handler is set, so the error cannot come from
        // reading the answer.
        p.functions->failNext(BackendCode::PermissionDenied);
        // The probe keeps the exception, which lets the test look at it after the task has ended.
        TaskProbe<FriendState> probe(FriendRepository::shared().status("ben"));
        QVERIFY(probe.waitDone());
        QVERIFY(probe.failed());
        // An exception_ptr gives no access to its content, so it is thrown again to reach the code
        // and the domain.
        try {
            std::rethrow_exception(probe.error());
        } catch (const BackendError &error) {
            QCOMPARE(error.code(), int(BackendCode::PermissionDenied));
            QCOMPARE(error.domain(), ErrorDomain::functions);
        }
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FriendRepositoryTest)
#include "FriendRepositoryTest.moc"
