// The group chat's models without a screen: the chat list's group rows, the creation of a group, the
// group thread's bar, sends, reports and read marks, and two riders answering an invitation and
// leaving on one local backend.
#include "ChatFixtures.h"
#include "TestRunner.h"

#include "models/ChatListViewModel.h"
#include "models/GroupChatViewModel.h"
#include "models/GroupCreateViewModel.h"
#include "models/GroupRows.h"
#include "repository/ChatErrors.h"
#include "repository/ChatGroupRepository.h"
#include "repository/ChatRepository.h"

#include "backend/FieldValue.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "reports/ReportVisibility.h"
#include "testing/TestClock.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QLocale>
#include <QTest>

using namespace chatfixtures;

namespace {

// `myMark` below 0: the rider has no read mark.
ChatGroup groupRecord(const QString &lastSender, qint64 lastAt, qint64 updatedAt, qint64 myMark, int memberCount = 2)
{
    // The members are called m0, m1 and so on, so neither "me" nor "ben" is among them. Without a
    // sender the record has no message text either, while the time is taken as given.
    ChatGroup group;
    group.id = QStringLiteral("g");
    group.name = QStringLiteral("Sonntagsrunde");
    for (int i = 0; i < memberCount; ++i)
        group.members.append(QStringLiteral("m%1").arg(i));
    group.lastMessageText = lastSender.isEmpty() ? QString() : QStringLiteral("Treffpunkt 10 Uhr");
    group.lastMessageSenderUid = lastSender;
    group.lastMessageAtEpochMillis = lastAt;
    group.updatedAtEpochMillis = updatedAt;
    // A mark of 0 is stored like any other; a negative value leaves the map without an entry for
    // the rider, which is the case of a group never opened.
    if (myMark >= 0)
        group.readAt.insert(QStringLiteral("me"), myMark);
    return group;
}

QVariant rowValue(GroupRows &rows, GroupRows::Role role)
{
    // Reads the first row, so the caller must have put at least one group into the rows before.
    return rows.data(rows.index(0), role);
}

QStringList riderIds(int count)
{
    // The ids run from rider0 to rider(count - 1) and belong to no account, which is enough where
    // the server's answer is replaced by a handler.
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral("rider%1").arg(i);
    return ids;
}

} // namespace

// Who is signed in is state shared by the whole platform, and the models and repositories act for
// that rider. The helpers foundGroup and uidOf change it, so a test has to look at who signed in
// last before it lets a model act.
class GroupModelsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // A group founded by Ana (the first name) with the others invited; Ana stays signed in.
    QString foundGroup(const QStringList &names)
    {
        // The founder is whoever is signed in when createGroup runs, so the switch to the first
        // name comes after the riders are added. The list needs at least that one name. The others
        // are merely invited and become members by accepting.
        QStringList uids;
        for (const QString &name : names)
            uids << addChatRider(p, name);
        switchTo(p, names.first());
        return awaitTask(ChatGroupRepository().createGroup(QStringLiteral("Sonntagsrunde"), uids.mid(1)));
    }

    QString uidOf(const QString &name)
    {
        // Signs the rider in to learn the uid and leaves them signed in. After a call for somebody
        // else, the test must switch back before the intended rider acts.
        switchTo(p, name);
        return ChatRepository::signedInUid();
    }

private Q_SLOTS:
    void init()
    {
        // Installing replaces the whole platform, so the chat backend is installed on the new one
        // afterwards, and no account or document passes from one test to the next.
        p = TestPlatform::install();
        installChatBackend(p);
    }
    void cleanup() { Platform::uninstall(); }

    void theDotFollowsTheLastSenderAndTheReadMark_data()
    {
        QTest::addColumn<QString>("lastSender");
        QTest::addColumn<qint64>("lastAt");
        QTest::addColumn<qint64>("myMark"); // below 0: no mark
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("unread");

        // A row's values must have exactly the type of their column, and a bare 500 would be an
        // int. The lambda turns it into a qint64, and without an argument it stands for no mark.
        const auto mark = [](qint64 value = -1) { return value; };
        QTest::newRow("no message yet") << QString() << qint64(500) << mark() << "me" << false;
        QTest::newRow("own message after an older mark") << "me" << qint64(500) << mark(100) << "me" << false;
        QTest::newRow("another's message without a mark") << "ben" << qint64(1) << mark() << "me" << true;
        // Together with the row above this fixes the edge: a missing mark behaves like a mark of
        // 0, and the message must be later than the mark. A message at 1 is unread, one at 0 is
        // not.
        QTest::newRow("another's message at 0 without a mark") << "ben" << qint64(0) << mark() << "me" << false;
        QTest::newRow("mark equal to the message") << "ben" << qint64(500) << mark(500) << "me" << false;
        QTest::newRow("mark one millisecond older") << "ben" << qint64(500) << mark(499) << "me" << true;
        QTest::newRow("mark newer than the message") << "ben" << qint64(500) << mark(900) << "me" << false;
        // With an empty own uid no sender can be the rider, so the dot follows the time alone: 5
        // is later than the missing mark.
        QTest::newRow("nobody signed in: any sender is another") << "ben" << qint64(5) << mark() << "" << true;
    }

    void theDotFollowsTheLastSenderAndTheReadMark()
    {
        QFETCH(QString, lastSender);
        QFETCH(qint64, lastAt);
        QFETCH(qint64, myMark);
        QFETCH(QString, me);
        QFETCH(bool, unread);
        GroupRows rows;
        // The tester watches the model's signals and indexes from here on, so it is created before
        // replace fills the rows. In QtTest mode an inconsistency fails the test instead of only
        // being logged.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.replace({groupRecord(lastSender, lastAt, 0, myMark)}, me);
        QCOMPARE(rowValue(rows, GroupRows::UnreadRole).toBool(), unread);
    }

    void thePreviewNamesTheMembersOrTheLastMessage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lastSender");
        QTest::addColumn<int>("memberCount");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("preview");

        QTest::newRow("de: no message, one member is still plural") << "de" << QString() << 1 << "me" << "1 Mitglieder";
        QTest::newRow("en: no message, three members") << "en" << QString() << 3 << "me" << "3 members";
        QTest::newRow("de: own message") << "de" << "me" << 2 << "me" << "Du: Treffpunkt 10 Uhr";
        QTest::newRow("en: own message") << "en" << "me" << 2 << "me" << "You: Treffpunkt 10 Uhr";
        // The record carries the sender's uid but no name for it, so the text stands alone,
        // without a prefix made from the uid.
        QTest::newRow("another's message without a name") << "de" << "ben" << 2 << "me" << "Treffpunkt 10 Uhr";
        QTest::newRow("nobody signed in") << "en" << "ben" << 2 << "" << "Treffpunkt 10 Uhr";
    }

    void thePreviewNamesTheMembersOrTheLastMessage()
    {
        QFETCH(QString, language);
        QFETCH(QString, lastSender);
        QFETCH(int, memberCount);
        QFETCH(QString, me);
        QFETCH(QString, preview);
        p.setLanguage(language);
        GroupRows rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The time is 700 in the rows without a message too. The member count they expect
        // therefore comes from the missing sender and text, not from a missing time.
        rows.replace({groupRecord(lastSender, 700, 0, -1, memberCount)}, me);
        QCOMPARE(rowValue(rows, GroupRows::PreviewRole).toString(), preview);
    }

    void aGroupWithoutActivityHasNoTime()
    {
        GroupRows rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Neither group has a message. The first has no update time either and gets an empty text;
        // the second was updated now, which shows that the time falls back to the update when
        // there is no message.
        rows.replace({groupRecord(QString(), 0, 0, -1), groupRecord(QString(), 0, p.clock->nowMs(), -1)},
                     QStringLiteral("me"));
        QCOMPARE(rowValue(rows, GroupRows::TimeTextRole).toString(), QString());
        QVERIFY(!rows.data(rows.index(1), GroupRows::TimeTextRole).toString().isEmpty());
    }

    void creationChecksInOrderAndSendsTheCleanedChoice_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<int>("refusal"); // a ChatGroupError::Kind, or -1 for a request to the server
        QTest::addColumn<QStringList>("invited");

        // The column is an int so that it can hold -1 beside the error kinds; the test takes a
        // value of 0 or more as an expected refusal and -1 as a request that goes out.
        const auto kind = [](ChatGroupError::Kind k) { return int(k); };
        // The scooter takes two UTF-16 units, so 60 of them have a QString size of 120. The row
        // that accepts this name fails if the limit of 60 is ever compared with size().
        const QString emoji60 = QString(QStringLiteral("🛵")).repeated(60);
        // Each letter here is an e followed by a combining accent, so the 61 letters are 122
        // UTF-16 units.
        const QString accented61 = QStringLiteral("e\u0301").repeated(61);
        // The first rows break several rules at once, and the kind expected is that of the
        // earliest check: signed in, name not empty, name not too long, then the members. The
        // signed-out row has an empty name and no members as well.
        QTest::newRow("signed out comes first") << false << "" << QStringList() << kind(ChatGroupError::Kind::notSignedIn)
                                                << QStringList();
        QTest::newRow("an empty name before an empty choice")
            << true << " \n\t " << QStringList() << kind(ChatGroupError::Kind::emptyName) << QStringList();
        QTest::newRow("61 characters before an empty choice")
            << true << QString(61, 'n') << QStringList() << kind(ChatGroupError::Kind::nameTooLong) << QStringList();
        QTest::newRow("61 accented letters are 61 characters")
            << true << accented61 << QStringList{"ben"} << kind(ChatGroupError::Kind::nameTooLong) << QStringList();
        // ME stands for the creator's uid, which is not known until the test has made the account.
        // Once the own id and the empty one are dropped, nobody is left to invite.
        QTest::newRow("only the rider and empty ids") << true << "Crew" << QStringList{"ME", ""}
                                                      << kind(ChatGroupError::Kind::noMembers) << QStringList();
        QTest::newRow("20 others") << true << "Crew" << riderIds(20) << kind(ChatGroupError::Kind::tooManyMembers)
                                   << QStringList();
        QTest::newRow("19 others go to the server") << true << "Crew" << riderIds(19) << -1 << riderIds(19);
        // The list has 21 entries: 19 riders, the creator and a second rider3. It passes because
        // the creator and the repeat are removed before the limit is applied, which leaves 19. The
        // parentheses append to the list first; without them the two strings would go to the row
        // as further columns.
        QTest::newRow("20 with the rider and a repeat are 19")
            << true << "Crew" << (riderIds(19) << "ME" << "rider3") << -1 << riderIds(19);
        QTest::newRow("60 emoji are 60 characters") << true << emoji60 << QStringList{"ben"} << -1 << QStringList{"ben"};
        QTest::newRow("the name goes trimmed") << true << "  Crew \n" << QStringList{"ben", "", "ben"} << -1
                                               << QStringList{"ben"};
    }

    void creationChecksInOrderAndSendsTheCleanedChoice()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, name);
        QFETCH(QStringList, members);
        QFETCH(int, refusal);
        QFETCH(QStringList, invited);
        const QString me = addChatRider(p, "ana");
        if (!signedIn)
            p.auth->signOut();
        // The replacement works inside strings and respects case, so it must not find ME in an
        // ordinary id; names such as rider3 and ben do not contain it.
        members.replaceInStrings(QStringLiteral("ME"), me);
        // The handler takes the place of the backend's function and accepts anything. What a row
        // sees refused is therefore refused by the client, and the invited ids need no accounts.
        p.functions->setHandler("createChatGroup", LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariantMap{{"id", "g1"}};
                                }));
        const std::optional<ChatGroupError::Kind> outcome = groupErrorOf(createOnly(name, members));
        if (refusal >= 0) {
            QCOMPARE(outcome, std::optional(ChatGroupError::Kind(refusal)));
            // A refusal must come before any request; the right error kind alone would not show
            // that.
            QCOMPARE(p.functions->callsTo("createChatGroup").size(), 0);
            return;
        }
        QCOMPARE(outcome, std::nullopt);
        const QVariantMap request = p.functions->callsTo("createChatGroup").constLast().data;
        // The request carries the trimmed name and the cleaned members in the order of their first
        // appearance, without the creator, as the row with 21 entries shows.
        QCOMPARE(request.value("name").toString(), name.trimmed());
        QCOMPARE(request.value("invited").toStringList(), invited);
    }

    void aServerAnswerWithoutAGroupOrAFailureIsExplained_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("no id") << QVariant(QVariantMap{});
        QTest::newRow("an empty id") << QVariant(QVariantMap{{"id", ""}});
        // The number 7 is not turned into the text "7": an id of another type counts as no id. The
        // last row does the same for a bare string, which could pass for an id but does not come
        // in a dictionary.
        QTest::newRow("an id that is no text") << QVariant(QVariantMap{{"id", 7}});
        QTest::newRow("no dictionary") << QVariant(QStringLiteral("g1"));
    }

    void aServerAnswerWithoutAGroupOrAFailureIsExplained()
    {
        QFETCH(QVariant, answer);
        addChatRider(p, "ana");
        p.functions->setHandler("createChatGroup",
                                LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
        GroupCreateViewModel creation;
        // A group needs somebody to invite, or the creation would be refused before it reached the
        // handler. Ben needs no account, since the handler does not look at the request.
        creation.toggle(QStringLiteral("ben"));
        awaitTask(creation.createGroup(QStringLiteral("Crew")));
        QCOMPARE(creation.error(), QStringLiteral("Gruppe konnte nicht erstellt werden."));
        QVERIFY(creation.createdGroupId().isEmpty());
        QVERIFY(!creation.busy());

        // A refusal of the server reaches the rider with its own text; the choice stays.
        p.functions->setHandler("createChatGroup", LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                    // The body only throws, so there is no return value to deduce
                                    // a type from; the lambda names QVariant as its result to fit
                                    // the handler.
                                    throw refuse(BackendCode::ResourceExhausted, QStringLiteral("Zu viele Gruppen heute."));
                                }));
        awaitTask(creation.createGroup(QStringLiteral("Crew")));
        QCOMPARE(creation.error(), QStringLiteral("Zu viele Gruppen heute."));
        // The choice has survived two failures by now, the unusable answer and the refusal, so the
        // rider can try again without picking anew.
        QCOMPARE(creation.selectedList(), QStringList{"ben"});
    }

    // Ben blocked ana: her group would invite him, so it is not made, and she is told why it may be,
    // in her language. Ana's own block of cy stops nothing: she still invites cy.
    void aGroupInvitingARiderWhoBlockedTheCreatorIsNotMade_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("told");
        QTest::newRow("German") << "de"
                                << "Die Gruppe wurde nicht erstellt. Möglicherweise hat dich eine der eingeladenen "
                                   "Personen blockiert.";
        QTest::newRow("English") << "en" << "The group was not created. One of the people you invited may have blocked you.";
    }

    void aGroupInvitingARiderWhoBlockedTheCreatorIsNotMade()
    {
        QFETCH(QString, language);
        QFETCH(QString, told);
        const QString ana = addChatRider(p, "ana");
        const QString ben = addChatRider(p, "ben");
        const QString cy = addChatRider(p, "cy");
        // The id of a block starts with the rider who blocks, so the two documents point in
        // different directions: Ben's is against the creator, Ana's comes from her.
        awaitTask(p.database->set(DocumentPath("blockedUsers", ben + "_" + ana),
                                  {{"currentUserId", ben}, {"blockedUserId", ana}, {"createdAtEpochMillis", qint64(1)}}));
        awaitTask(p.database->set(DocumentPath("blockedUsers", ana + "_" + cy),
                                  {{"currentUserId", ana}, {"blockedUserId", cy}, {"createdAtEpochMillis", qint64(1)}}));
        p.setLanguage(language);
        switchTo(p, "ana");
        GroupCreateViewModel creation;
        creation.toggle(cy);
        creation.toggle(ben);
        awaitTask(creation.createGroup(QStringLiteral("Crew")));
        QCOMPARE(creation.error(), told);
        QVERIFY(creation.createdGroupId().isEmpty());
        // The error alone would not rule out a group stored before the refusal, so the collection
        // itself is read.
        QVERIFY(awaitTask(p.database->getDocuments(Query(CollectionPath("groups")))).isEmpty());

        // A second toggle takes Ben out and leaves Cy as the one invited. That this attempt
        // succeeds shows that Ben's block was the obstacle and Ana's own was not.
        creation.toggle(ben);
        awaitTask(creation.createGroup(QStringLiteral("Crew")));
        QVERIFY(!creation.createdGroupId().isEmpty());
    }

    // Ana invited cy and ben, then blocked cy. Cy's acceptance is refused on the list's card and on
    // the group's screen alike, each saying why in cy's language, and cy stays outside.
    void anInvitationAcceptedPastABlockSaysWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("told");
        QTest::newRow("German") << "de"
                                << "Du konntest der Gruppe nicht beitreten. Möglicherweise hat dich jemand aus der Gruppe "
                                   "blockiert.";
        QTest::newRow("English") << "en" << "You could not join the group. Someone in the group may have blocked you.";
    }

    void anInvitationAcceptedPastABlockSaysWhy()
    {
        QFETCH(QString, language);
        QFETCH(QString, told);
        const QString groupId = foundGroup({"ana", "ben", "cy"});
        const QString cy = uidOf("cy");
        // The calls of uidOf in these arguments sign Ana in. The switch to Cy further down has to
        // come after them, or the list would be opened as Ana's.
        awaitTask(p.database->set(DocumentPath("blockedUsers", uidOf("ana") + "_" + cy),
                                  {{"currentUserId", uidOf("ana")}, {"blockedUserId", cy}, {"createdAtEpochMillis", qint64(1)}}));
        p.setLanguage(language);
        switchTo(p, "cy");
        ChatListViewModel cysList;
        cysList.start();
        // The invitation arrives through the listener some time after start, and first() needs a
        // row to be there, so the count is awaited.
        QTRY_COMPARE(cysList.groupInvites()->rowCount(), 1);
        awaitTask(cysList.acceptInvitation(cysList.groupInvites()->groups().first()));
        QCOMPARE(cysList.toast(), told);
        cysList.stop();

        GroupChatViewModel cysThread;
        cysThread.setGroupId(groupId);
        awaitTask(cysThread.startListening());
        QTRY_COMPARE(cysThread.bottomBar(), QStringLiteral("invitation"));
        awaitTask(cysThread.answer(true));
        QCOMPARE(cysThread.errorToast(), told);
        // The refused answer leaves the bar as it was, so Cy can still decline or try again. The
        // stored members are checked next, because the screen alone would not show a join that
        // went through.
        QCOMPARE(cysThread.bottomBar(), QStringLiteral("invitation"));
        QVERIFY(!documentAt(p, "groups/" + groupId).value("members").toStringList().contains(cy));

        // Ben, whom nobody blocked, joins.
        switchTo(p, "ben");
        awaitTask(ChatGroupRepository().accept(groupId));
        QVERIFY(documentAt(p, "groups/" + groupId).value("members").toStringList().contains(uidOf("ben")));
    }

    void contactsAreTheOthersOfAcceptedChatsNewestFirst()
    {
        const QString ana = addChatRider(p, "ana");
        const auto store = [this, ana](const QString &other, const QString &status, qint64 lastAt, qint64 updatedAt, bool info) {
            // The participants are cut out of the id at the underscore, so they stand in the same
            // order as in the id: "ana1_bea" gives ana1 and bea. This works as long as neither uid
            // contains an underscore.
            const QString id = Conversation::idFor(ana, other);
            QVariantMap participants;
            // Without info the participantInfo map stays empty, which makes a chat whose other
            // rider has no stored name.
            if (info) {
                participants.insert(other, ChatParticipant{other, other + "_name", std::nullopt, true}.asFirestoreData());
            }
            awaitTask(p.database->set(DocumentPath("conversations", id),
                                      {{"participants", QVariantList{id.section('_', 0, 0), id.section('_', 1, 1)}},
                                       {"status", status},
                                       {"participantInfo", participants},
                                       {"lastMessageAtEpochMillis", lastAt},
                                       {"updatedAtEpochMillis", updatedAt}}));
        };
        // Cem and Eva have later messages than Bea, and still their chats drop out because they
        // are not accepted. Dan comes before Bea by last message, 2000 against 100; sorted by
        // update time, 0 against 900, they would change places.
        store("bea", "accepted", 100, 900, true);
        store("cem", "pending", 5000, 5000, true);
        store("dan", "accepted", 2000, 0, false);
        store("eva", "declined", 3000, 0, true);

        GroupCreateViewModel creation;
        creation.start();
        QTRY_COMPARE(creation.contacts().size(), 2);
        // Dan has no stored info and is still offered, with the uid taken from the chat and an
        // empty name.
        QCOMPARE(creation.contacts().at(0), (ChatParticipant{"dan", QString(), std::nullopt, false}));
        QCOMPARE(creation.contacts().at(1), (ChatParticipant{"bea", "bea_name", std::nullopt, true}));
        QVERIFY(creation.isListening());
        creation.stop();
        QVERIFY(!creation.isListening());
        // Fay's chat is accepted and the newest, so a listener still running would bring a third
        // contact. Something that must not happen cannot be awaited, so settle gives it time
        // before the count; the two contacts already loaded stay after stop.
        store("fay", "accepted", 9000, 0, true);
        settle();
        QCOMPARE(creation.contacts().size(), 2);

        // Toggling Bea a second time takes her out again, so Dan alone remains although he was
        // chosen later.
        creation.toggle("bea");
        creation.toggle("dan");
        creation.toggle("bea");
        QCOMPARE(creation.selectedList(), QStringList{"dan"});

        // Without a signed-in rider, start returns without a listener, which is why the checks
        // need no waiting.
        p.auth->signOut();
        GroupCreateViewModel signedOut;
        signedOut.start();
        QVERIFY(signedOut.contacts().isEmpty());
        QVERIFY(!signedOut.isListening());
    }

    void theBarFollowsTheRidersPlaceInTheGroup_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("invited");
        QTest::addColumn<QString>("bar");
        QTest::newRow("invited") << QStringList{"ana"} << QStringList{"ben"} << "invitation";
        // A rider found in both lists is asked to answer first: the invitation takes precedence
        // over the composer.
        QTest::newRow("invited and also a member") << QStringList{"ana", "ben"} << QStringList{"ben"} << "invitation";
        QTest::newRow("member") << QStringList{"ana", "ben"} << QStringList() << "composer";
        QTest::newRow("neither") << QStringList{"ana"} << QStringList() << "";
    }

    void theBarFollowsTheRidersPlaceInTheGroup()
    {
        QFETCH(QStringList, members);
        QFETCH(QStringList, invited);
        QFETCH(QString, bar);
        const QString ana = addChatRider(p, "ana");
        const QString ben = addChatRider(p, "ben");
        // Turns the names of a row into the uids of this run. A name other than ana becomes Ben's
        // uid, so a row with a third rider needs a change here.
        const auto ids = [&](const QStringList &names) {
            QVariantList list;
            for (const QString &name : names)
                list << (name == QLatin1String("ana") ? ana : ben);
            return list;
        };
        // Written by the server, so that a rider in neither list still has a group to read.
        awaitTask(p.database->set(DocumentPath("groups", "g"), {{"name", "Crew"}, {"members", ids(members)}, {"invited", ids(invited)}}));
        GroupChatViewModel thread;
        thread.setGroupId("g");
        // Until the group has arrived the bar is empty, the same as for an outsider.
        QCOMPARE(thread.bottomBar(), QString());
        awaitTask(thread.startListening());
        // For a rider in neither list the expected bar equals the one before loading, so there is
        // no change to wait for; settle lets a wrong bar appear if there is one.
        if (!bar.isEmpty()) {
            QTRY_VERIFY(thread.hasGroup());
        } else {
            settle();
        }
        QCOMPARE(thread.bottomBar(), bar);
        p.auth->signOut();
        // The bar depends on the signed-in uid as well as on the group, so signing out empties it
        // at once, while the thread is still listening.
        QCOMPARE(thread.bottomBar(), QString());
    }

    void sendsAreTrimmedGuardedAndAnnounced()
    {
        const QString groupId = foundGroup({"ana", "ben"});
        GroupChatViewModel thread;
        thread.setGroupId(groupId);
        awaitTask(thread.startListening());
        QTRY_VERIFY(!thread.messagesLoading());
        QCOMPARE(thread.messages()->rowCount(), 0);

        // Blank text is turned away silently, with no toast, whereas a text one character over the
        // limit of 2000 gets an explanation. Neither may leave the thread in its sending state.
        QVERIFY(!awaitTask(thread.sendText(QStringLiteral(" \n\t "))));
        QVERIFY(thread.errorToast().isEmpty());
        const QString long2001 = QString(QStringLiteral("ä")).repeated(2001);
        QVERIFY(!awaitTask(thread.sendText(long2001)));
        QCOMPARE(thread.errorToast(), QStringLiteral("Die Nachricht ist zu lang (max. 2000 Zeichen)."));
        QVERIFY(!thread.isSending());

        // 250 scooters are 500 UTF-16 units. The message keeps all of them without the outer
        // blanks, while the group's preview is cut to 200 characters, which are 400 units; a cut
        // at 200 units would leave 100 scooters.
        const QString text = QStringLiteral("  ") + QString(QStringLiteral("🛵")).repeated(250) + QStringLiteral(" \n");
        QVERIFY(awaitTask(thread.sendText(text)));
        QTRY_COMPARE(thread.messages()->rowCount(), 1);
        QCOMPARE(thread.messages()->messages().first().text, text.trimmed());
        QCOMPARE(documentAt(p, "groups/" + groupId).value("lastMessageText").toString(),
                 QString(QStringLiteral("🛵")).repeated(200));

        // A live share is announced as text, in the device's language.
        p.setLanguage("en");
        // Fifteen minutes from the test clock, 900,000 milliseconds. The expected time is
        // formatted in the machine's local zone, so the test does not depend on where it runs.
        const qint64 until = p.clock->nowMs() + 15 * 60'000;
        const QString time = QLocale(QStringLiteral("en")).toString(QDateTime::fromMSecsSinceEpoch(until).toLocalTime().time(),
                                                                    QLocale::ShortFormat);
        QCOMPARE(GroupChatViewModel::liveShareText(until),
                 QStringLiteral("📍 I am sharing my live location until ") + time + QStringLiteral(" (friends map)."));
        p.setLanguage("de");
        QVERIFY(GroupChatViewModel::liveShareText(until).startsWith(QStringLiteral("📍 Ich teile meinen Live-Standort bis ")));
        QVERIFY(GroupChatViewModel::liveShareText(until).endsWith(QStringLiteral(" (Freunde-Karte).")));
        // Gives the announcement a later time than the first message, so that last() below is
        // certain to be the announcement.
        p.clock->advance(1000);
        // The method takes a double, which holds whole numbers exactly up to 2^53, far above
        // today's milliseconds since the epoch. Nothing is awaited here; the second row shows that
        // the send is done.
        thread.announceLiveShare(double(until));
        QTRY_COMPARE(thread.messages()->rowCount(), 2);
        QCOMPARE(thread.messages()->messages().last().text, GroupChatViewModel::liveShareText(until));
    }

    void reportsAndDeletionsNameTheGroupMessage()
    {
        const QString groupId = foundGroup({"ana", "ben"});
        const QString ana = ChatRepository::signedInUid();
        switchTo(p, "ben");
        awaitTask(ChatGroupRepository().accept(groupId));
        awaitTask(ChatGroupRepository().sendMessage(groupId, "Von Ben"));
        // One second between the messages fixes their order, so that index 0 is Ben's and index 1
        // is Ana's further down.
        p.clock->advance(1000);
        switchTo(p, "ana");
        awaitTask(ChatGroupRepository().sendMessage(groupId, "Von Ana"));
        GroupChatViewModel thread;
        thread.setGroupId(groupId);
        awaitTask(thread.startListening());
        QTRY_COMPARE(thread.messages()->rowCount(), 2);
        const ChatMessage bens = thread.messages()->messages().at(0);
        const ChatMessage anas = thread.messages()->messages().at(1);
        // The key is the message's full document path, so the same message id in two groups gives
        // two keys.
        const QString key = "groups/" + groupId + "/messages/" + bens.id;
        QCOMPARE(thread.messages()->data(thread.messages()->index(0), MessageRows::ReportKeyRole).toString(), key);
        QCOMPARE(thread.memberNames().value(ana).toString(), QStringLiteral("ana"));

        // Another's message: reported with the group as its parent, and collapsed at once.
        awaitTask(thread.deleteOwn(bens));
        // Ben's message was just passed to deleteOwn as Ana, and no request went out: the model
        // itself turns away a message by somebody else.
        QCOMPARE(p.functions->callsTo("deleteOwnMessage").size(), 0);
        awaitTask(thread.report(bens));
        QCOMPARE(p.functions->callsTo("submitContentReport").constLast().data,
                 (QVariantMap{{"targetType", "message"},
                              {"targetId", bens.id},
                              {"parentId", groupId},
                              {"parentCollection", "groups"},
                              {"reason", "Unangemessene Nachricht"}}));
        // The shared visibility is asked with the key that the row hands out under ReportKeyRole,
        // so both have to be built in the same way or a reported message would stay open.
        QVERIFY(ReportVisibility::shared().contains(key));
        QVERIFY(!thread.reportToast().isEmpty());
        QVERIFY(thread.errorToast().isEmpty());

        // The own message goes for everybody.
        awaitTask(thread.deleteOwn(anas));
        QCOMPARE(p.functions->callsTo("deleteOwnMessage").constLast().data,
                 (QVariantMap{{"groupId", groupId}, {"messageId", anas.id}}));
        // The one row left is Ben's: reporting collapses a message but does not take it out of the
        // model, while deleting removes the own one.
        QTRY_COMPARE(thread.messages()->rowCount(), 1);
    }

    void anOpenGroupIsMarkedReadOnlyForAnotherMembersNewMessage()
    {
        const QString groupId = foundGroup({"ana", "ben", "cleo"});
        const QString path = "groups/" + groupId;
        // Leaves Ben signed in, so the acceptance on the next line is his and makes him a member.
        const QString ben = uidOf("ben");
        awaitTask(ChatGroupRepository().accept(groupId));
        // Ben's messages are stored by the backend itself, so that the rider reading stays signed in.
        const auto bensMessage = [&] {
            // Advancing first gives each message its own time and with it its own id, since the id
            // is made from the time.
            p.clock->advance(1000);
            const qint64 at = p.clock->nowMs();
            // The message and the group's last-message fields are committed together, so the open
            // thread does not see one without the other. The returned time is the value the read
            // mark has to reach.
            WriteBatch batch;
            batch.set(DocumentPath::parse(path + "/messages/m" + QString::number(at)),
                      {{"senderUid", ben}, {"text", "Wer kommt mit?"}, {"createdAtEpochMillis", at}});
            batch.update(DocumentPath::parse(path),
                         {{"lastMessageText", "Wer kommt mit?"}, {"lastMessageSenderUid", ben}, {"lastMessageAtEpochMillis", at}});
            awaitTask(p.database->commit(std::move(batch)));
            return at;
        };

        // Signs Ana in, who founded the group and is a member. Her thread has the group loaded
        // before Ben's message is stored, so the message arrives as a new one in an open chat.
        const QString ana = uidOf("ana");
        GroupChatViewModel anasThread;
        anasThread.setGroupId(groupId);
        awaitTask(anasThread.startListening());
        QTRY_VERIFY(anasThread.hasGroup());
        const qint64 sentAt = bensMessage();
        QTRY_COMPARE(documentAt(p, path).value("readAt").toMap().value(ana).toLongLong(), sentAt);
        // Ana's thread is stopped before Cleo signs in, so that the second message meets Cleo's
        // thread alone.
        anasThread.stop();

        // Cleo, only invited, reads along without a mark.
        const QString cleo = uidOf("cleo");
        GroupChatViewModel cleosThread;
        cleosThread.setGroupId(groupId);
        awaitTask(cleosThread.startListening());
        QTRY_VERIFY(cleosThread.hasGroup());
        bensMessage();
        // A missing mark cannot be awaited. Settle gives the thread time to write one before the
        // document is read.
        settle();
        QVERIFY(!documentAt(p, path).value("readAt").toMap().contains(cleo));
    }

    // Two riders on one backend: an invitation answered from the list twice, declined and left from
    // the group's screen, and the backend's refusal of changes to somebody else's place.
    void invitationsAreAnsweredOnceAndLeavingTakesTheInvitationToo()
    {
        const QString groupId = foundGroup({"ana", "ben", "cleo", "dora"});
        const QString path = "groups/" + groupId;
        const QString ben = uidOf("ben");
        const QString cleo = uidOf("cleo");

        // Ben accepts from his list; a second tap on the card finds the invitation gone.
        switchTo(p, "ben");
        ChatListViewModel bensList;
        bensList.start();
        QTRY_COMPARE(bensList.groupInvites()->rowCount(), 1);
        // A copy, because the second tap needs the invitation after its card has left the list.
        const ChatGroup invitation = bensList.groupInvites()->groups().first();
        awaitTask(bensList.acceptInvitation(invitation));
        awaitTask(bensList.acceptInvitation(invitation));
        QCOMPARE(bensList.toast(), QStringLiteral("Annehmen fehlgeschlagen: Du bist nicht (mehr) eingeladen."));
        // The accepted group moves from the invitations to the groups. Both lists follow the
        // database through listeners, so each count is awaited.
        QTRY_COMPARE(bensList.groups()->rowCount(), 1);
        QTRY_COMPARE(bensList.groupInvites()->rowCount(), 0);
        bensList.stop();

        // Cleo opens the group while invited; leaving takes her invitation along, and her card goes.
        switchTo(p, "cleo");
        ChatListViewModel cleosList;
        cleosList.start();
        QTRY_COMPARE(cleosList.groupInvites()->rowCount(), 1);
        GroupChatViewModel cleosThread;
        cleosThread.setGroupId(groupId);
        awaitTask(cleosThread.startListening());
        QTRY_COMPARE(cleosThread.bottomBar(), QStringLiteral("invitation"));
        // Cleo never accepted, so leaving has to remove her from the invited list, not from the
        // members. Her own list is still listening and loses the card without being asked to
        // reload.
        awaitTask(cleosThread.leave());
        QVERIFY(cleosThread.left());
        QVERIFY(!documentAt(p, path).value("invited").toStringList().contains(cleo));
        QTRY_COMPARE(cleosList.groupInvites()->rowCount(), 0);
        QCOMPARE(cleosList.groups()->rowCount(), 0);
        cleosList.stop();

        // Dora declines on the group's screen, which stays without a bar; leaving then has nothing
        // to do and closes it.
        switchTo(p, "dora");
        GroupChatViewModel dorasThread;
        dorasThread.setGroupId(groupId);
        awaitTask(dorasThread.startListening());
        QTRY_COMPARE(dorasThread.bottomBar(), QStringLiteral("invitation"));
        awaitTask(dorasThread.answer(false));
        QTRY_COMPARE(dorasThread.bottomBar(), QString());
        // Declining empties the bar but does not count as leaving; left() turns true with the call
        // of leave below, which succeeds although Dora is in neither list by then.
        QVERIFY(!dorasThread.left());
        QVERIFY(dorasThread.errorToast().isEmpty());
        awaitTask(dorasThread.leave());
        QVERIFY(dorasThread.left());
        QVERIFY(dorasThread.errorToast().isEmpty());

        // Outsiders change nobody's place: Dora cannot join, nor take Ben out; Ben cannot invite.
        QVERIFY(isDenied(Platform::current().backend().database->update(DocumentPath("groups", groupId),
                                                            {{"members", FieldValue::arrayUnion({ChatRepository::signedInUid()})}})));
        // These updates go through the platform's backend as the signed-in rider, so the access
        // rules apply to them. The database in p, used for the setup, writes as the server does.
        QVERIFY(isDenied(Platform::current().backend().database->update(DocumentPath("groups", groupId),
                                                            {{"members", FieldValue::arrayRemove({ben})}})));
        switchTo(p, "ben");
        // Ben is a member by now, and even so he may neither invite Cleo again nor put her
        // straight among the members.
        QVERIFY(isDenied(Platform::current().backend().database->update(DocumentPath("groups", groupId),
                                                            {{"invited", FieldValue::arrayUnion({cleo})}})));
        QVERIFY(isDenied(Platform::current().backend().database->update(DocumentPath("groups", groupId),
                                                            {{"members", FieldValue::arrayUnion({cleo})}})));
        // None of the denied updates left a trace: the founder and Ben remain, in the order in
        // which they joined. Reading Ana's uid signs her in, so the switch to Dora has to follow.
        QCOMPARE(documentAt(p, path).value("members").toStringList(), (QStringList{uidOf("ana"), ben}));

        // A failed accept on the screen names its reason; a group that is gone is left quietly.
        switchTo(p, "dora");
        GroupChatViewModel late;
        late.setGroupId(groupId);
        // This thread has an id but was never started, so the answer goes out without a loaded
        // group. Dora declined before and is no longer invited, which is why it fails.
        awaitTask(late.answer(true));
        QVERIFY(late.errorToast().startsWith(QStringLiteral("Annehmen fehlgeschlagen: ")));
        GroupChatViewModel gone;
        gone.setGroupId(QStringLiteral("gone"));
        // No group has this id. Leaving still ends with left() true, so a screen whose group has
        // vanished can close.
        awaitTask(gone.leave());
        QVERIFY(gone.left());
    }
};

// As the class is declared in this .cpp file, the moc output below has to stay after it.
QUILLMERE_TEST_GUILESS_MAIN(GroupModelsTest)
#include "GroupModelsTest.moc"
