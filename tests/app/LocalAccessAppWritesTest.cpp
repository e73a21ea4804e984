/*
 * Runs the app's repositories as different signed-in riders against a locally installed platform
 * and then checks what was stored. A test signs in through the fixture, awaits repository calls
 * one by one, and compares documents and files read back from the platform's own stores. Since
 * every awaited call has to succeed, a write refused by the access rules shows up as a failing
 * test. Changing the rider means calling signInAs again, because the repositories act for whoever
 * is signed in at that moment.
 */
#include "AccessFixture.h"
#include "TestRunner.h"

#include "console/AdminRepository.h"
#include "data/repository/FeedRepository.h"
#include "entries/RepairRepository.h"
#include "localserver/LocalChatFunctions.h"
#include "localserver/LocalRepairFunctions.h"
#include "repository/ChatGroupRepository.h"
#include "repository/ChatRepository.h"
#include "session/AuthRepository.h"
#include "session/User.h"
#include "store/GarageRepository.h"
#include "SocialRepository.h"

#include "backend/DocumentDatabase.h"
#include "backend/FileStorage.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QCoreApplication>
#include <QTest>

using namespace accessfixture;

namespace {

// Built from the stored document and not from a repository's answer, so a check sees what really
// reached the database. The same value also serves as the author handed to createPost and
// addComment.
User recordOf(TestPlatform &platform, const QString &uid)
{
    return User::fromDocument(uid, storedAt(platform, "users/" + uid));
}

} // namespace

// The app's own writes, through its repositories, pass the rules: nothing a rider legitimately does
// is refused.
class LocalAccessAppWritesTest : public QObject
{
    Q_OBJECT

    TestPlatform platform;
    // Reassigned at each sign-in, because its caller names the rider who is signed in now; uids
    // such as ana and ben serve as expected values.
    Riders riders;

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, so the counts a test expects
    // do not depend on the tests that ran before it.
    void init() { riders = installAccessFixture(platform); }
    void cleanup() { Platform::uninstall(); }

    void aRiderEditsTheOwnProfile()
    {
        riders = signInAs(platform, riders, Caller::owner);
        AuthRepository accounts;
        awaitTask(accounts.updateBio(riders.ana, "Neu hier"));
        awaitTask(accounts.updatePrivacySettings(riders.ana, "PRIVATE", "NOBODY"));
        awaitTask(accounts.updateVehicleCategories(riders.ana, {VehicleCategory::eBike}));
        const QString avatar = awaitTask(accounts.updateAvatar(riders.ana, "jpeg-a"));
        const QString banner = awaitTask(accounts.updateBanner(riders.ana, "jpeg-b"));
        // Has to be checked before removeBanner on the next line takes the address away again.
        QCOMPARE(recordOf(platform, riders.ana).bannerUrl, std::optional<QString>(banner));
        awaitTask(accounts.removeBanner(riders.ana));
        const User ana = recordOf(platform, riders.ana);
        QCOMPARE(ana.bio, QStringLiteral("Neu hier"));
        QCOMPARE(ana.avatarUrl, std::optional<QString>(avatar));
        // The avatar's copy in the rider's own items follows.
        QCOMPARE(storedAt(platform, "posts/p1").value("authorAvatarUrl").toString(), avatar);
        QCOMPARE(storedAt(platform, "shorts/s1").value("authorAvatarUrl").toString(), avatar);
    }

    void aRiderPostsCommentsAndDeletes()
    {
        riders = signInAs(platform, riders, Caller::owner);
        FeedRepository feed;
        const Post post =
            awaitTask(feed.createPost(recordOf(platform, riders.ana), VehicleCategory::eBike, PostType::image, "Tour", QByteArray("jpeg")));
        // Without an address here, the comparison made as ben further down would match two empty
        // values and prove nothing about the picture.
        QVERIFY(post.imageUrl.has_value());

        riders = signInAs(platform, riders, Caller::other);
        // Other riders are shown the post with its picture.
        const DocumentSnapshot shown = awaitTask(clientDatabase().getDocument(DocumentPath("posts", post.id)));
        QCOMPARE(Post::fromDocument(post.id, shown.data).imageUrl, post.imageUrl);
        const FeedItem item = FeedItem::post(post);
        const Comment comment = awaitTask(feed.addComment(item, recordOf(platform, riders.ben), "Schön"));
        QCOMPARE(storedAt(platform, "posts/" + post.id).value("commentCount").toLongLong(), 1);
        awaitTask(feed.incrementViewCount("s1"));
        // The fixture's short starts with 3 views, so a single counted view makes 4.
        QCOMPARE(storedAt(platform, "shorts/s1").value("viewCount").toLongLong(), 4);
        awaitTask(feed.deleteComment(item, comment.id));
        QCOMPARE(storedAt(platform, "posts/" + post.id).value("commentCount").toLongLong(), 0);

        riders = signInAs(platform, riders, Caller::owner);
        awaitTask(feed.deleteItem(item));
        // The document and its picture are stored apart, so both are checked: a deletion that took
        // only the document would pass here and fail on the next line.
        QVERIFY(!awaitTask(platform.database->getDocument(DocumentPath("posts", post.id))).exists);
        QVERIFY(!platform.storage->data("posts/" + post.id + "/image.jpg"));
    }

    void ridersFollowAndBlock()
    {
        riders = signInAs(platform, riders, Caller::other);
        SocialRepository social;
        QVERIFY(awaitTask(social.follow(riders.ana)));
        QCOMPARE(awaitTask(social.getFollowerUids(riders.ana)), QStringList{riders.ben});
        QVERIFY(awaitTask(social.unfollow(riders.ana)));
        awaitTask(social.blockUser(riders.ana));
        QCOMPARE(awaitTask(social.getBlockedUids()), QSet<QString>{riders.ana});
        awaitTask(social.unblockUser(riders.ana));
        // The follow raises ana's counter by one and the unfollow lowers it again. If one of the
        // two left the counter alone, the value here would not be 0.
        QCOMPARE(recordOf(platform, riders.ana).followerCount, 0);
    }

    void aRiderKeepsTheOwnGarage()
    {
        riders = signInAs(platform, riders, Caller::owner);
        GarageRepository garage;
        ScooterProfile scooter;
        scooter.ownerUid = riders.ana;
        scooter.brand = "Niu";
        scooter.model = "N1";
        const QString id = awaitTask(garage.addScooter(scooter));
        // The photo can only follow addScooter, because it is stored under the id that call
        // returns.
        awaitTask(garage.updatePhoto(id, "jpeg"));
        awaitTask(garage.renameScooter(riders.ana, id, "Blitz"));
        // The garage screen shows the picture through the image cache's local read.
        const QList<ScooterProfile> scooters = awaitTask(garage.getScooters(riders.ana));
        QCOMPARE(scooters.size(), 1);
        QVERIFY(scooters.first().photoUrl.has_value());
        // Compares the bytes behind the address, so an address that is stored but cannot be read
        // by the rider's own client fails.
        QCOMPARE(awaitTask(clientFiles().localData(QUrl(*scooters.first().photoUrl))), std::optional<QByteArray>("jpeg"));
        awaitTask(garage.deleteScooter(riders.ana, id));
    }

    // A request, its answer, text and position messages, and a group from invitation to leaving; the
    // request shows the recipient's picture as her record does.
    void ridersChatOneToOneAndInGroups()
    {
        registerLocalChatFunctions(*platform.functions, *platform.database, *platform.clock);
        riders = signInAs(platform, riders, Caller::owner);
        // Ana gets a picture before ben writes to her. Without one, the avatarUrl comparison below
        // could not tell a copied picture from one left out.
        const QString avatar = awaitTask(AuthRepository().updateAvatar(riders.ana, "jpeg-a"));
        riders = signInAs(platform, riders, Caller::other);
        ChatRepository chats;
        awaitTask(chats.send(riders.ana, "Hallo Ana"));
        const QVariantMap shown = storedAt(platform, "conversations/" + Conversation::idFor(riders.ana, riders.ben))
                                      .value("participantInfo")
                                      .toMap();
        QCOMPARE(shown.value(riders.ana).toMap().value("avatarUrl"), QVariant(avatar));
        QCOMPARE(shown.value(riders.ben).toMap().value("username"), QVariant("ben"));
        riders = signInAs(platform, riders, Caller::owner);
        // Ana makes no separate call to accept the request: her answers alone must bring the chat
        // to "accepted", as checked below.
        awaitTask(chats.send(riders.ben, "Hallo Ben"));
        awaitTask(chats.shareLocation(riders.ben, 52.5, 13.4));
        awaitTask(chats.markRead(Conversation::idFor(riders.ana, riders.ben)));
        const QVariantMap chat = storedAt(platform, "conversations/" + Conversation::idFor(riders.ana, riders.ben));
        QCOMPARE(chat.value("status"), QVariant("accepted"));
        QCOMPARE(chat.value("lastMessageText").toString(), ChatRepository::locationPreview());

        ChatGroupRepository groups;
        const QString group = awaitTask(groups.createGroup("Ausfahrt", {riders.ben}));
        awaitTask(groups.sendMessage(group, "Los geht's"));
        riders = signInAs(platform, riders, Caller::other);
        awaitTask(groups.accept(group));
        awaitTask(groups.shareLocation(group, 52.5, 13.4));
        awaitTask(groups.markRead(group));
        awaitTask(groups.leave(group));
        // Ben's position was the last message, so his uid has to stay there even though he has
        // left the group since.
        QCOMPARE(storedAt(platform, "groups/" + group).value("lastMessageSenderUid"), QVariant(riders.ben));
    }

    // A rider asks for research, follows the request and, asking the same, a second rider follows it too.
    void ridersFollowTheirRepairResearch()
    {
        registerLocalRepairFunctions(*platform.functions, *platform.database, *platform.clock);
        RepairRepository repair;
        QHash<QString, QList<QVariantMap>> seen;
        std::vector<ListenerRegistration> listeners;
        // Ana's listener stays attached while ben signs in and asks. The callback copies
        // `follower` because riders.caller changes on the next turn, but refers to `seen`, which
        // outlives the listeners' use of it.
        for (const Caller caller : {Caller::owner, Caller::other}) {
            riders = signInAs(platform, riders, caller);
            const RepairEntry pending = awaitTask(repair.lookupErrorCode(VehicleCategory::eScooter, "Niu", "N9", "E42"));
            QVERIFY(pending.lookupPending);
            const QString follower = riders.caller;
            listeners.push_back(repair.observeLookupRequest(
                pending.id, [&seen, follower](const QVariantMap &request) { seen[follower].append(request); },
                [](const BackendError &error) { QFAIL(qPrintable(error.message())); }));
            QTRY_VERIFY(seen.contains(follower));
        }
        platform.clock->advance(LocalRepair::researchDelayMs);
        // constLast() needs a list that is not empty; the wait inside the loop above already made
        // sure that ben has had a delivery.
        QTRY_VERIFY(seen.value(riders.ben).constLast().value("status") != QVariant("queued"));
        for (ListenerRegistration &listener : listeners)
            listener.remove();
        // Neither follower learns who else asked, while the research runs or after.
        for (const QList<QVariantMap> &requests : std::as_const(seen)) {
            // Goes through every delivery kept, not just the last, and looks for the uids by field
            // name and by value, so one stored under another name is noticed too.
            for (const QVariantMap &request : requests) {
                QVERIFY(!request.contains("requesterUid") && !request.contains("requesterUids"));
                QVERIFY(!request.values().contains(QVariant(riders.ana)) && !request.values().contains(QVariant(riders.ben)));
            }
        }
    }

    void theAdministratorVerifiesAndBans()
    {
        riders = signInAs(platform, riders, Caller::admin);
        AdminRepository admin;
        QVERIFY(!awaitTask(admin.searchUsers("an", 10)).isEmpty());
        awaitTask(admin.setVerified(riders.ana, true));
        awaitTask(admin.setBanned(riders.ana, true));
        awaitTask(admin.setBanned(riders.ana, false));
        QVERIFY(recordOf(platform, riders.ana).isVerified);
        QCOMPARE(storedAt(platform, "posts/p1").value("authorIsVerified"), QVariant(true));
    }

    // The session raises a verified administrator address to "ADMIN" in its own record.
    void theSessionHealsTheAdministratorsRole()
    {
        platform.settings->setValue(AuthRepository::adminEmailsSettingKey, QStringList{QStringLiteral("ana@example.com")});
        platform.auth->markEmailVerified(riders.ana);
        riders = signInAs(platform, riders, Caller::owner);
        const std::optional<User> ana = awaitTask(AuthRepository().getCurrentUser());
        // The returned user and the stored document are checked separately, since a role raised
        // only in memory would pass here and fail below.
        QVERIFY(ana && ana->role == UserRole::admin);
        QCOMPARE(storedAt(platform, "users/" + riders.ana).value("role"), QVariant("ADMIN"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalAccessAppWritesTest)
#include "LocalAccessAppWritesTest.moc"
