#include "AppSessionHooks.h"
#include "AssembledApp.h"
#include "StoredDocuments.h"
#include "TestRunner.h"

#include "activity/ActivityBaseline.h"
#include "drafts/ComposerDraft.h"
#include "drafts/ComposerFolders.h"
#include "drafts/DraftDisk.h"
#include "engine/RideLog.h"
#include "likes/LikeOutbox.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"
#include "relay/OfflineSOS.h"
#include "session/AccountDeletionRefusal.h"
#include "session/AuthRepository.h"
#include "session/AuthRepositoryError.h"
#include "session/AuthViewModel.h"
#include "signals/InterestStore.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "device/Keychain.h"
#include "device/Settings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <utility>

namespace {

const QString riderPassword = QStringLiteral("secret123");

// A document to look for after the deletion, and whether it must be there.
struct Expected
{
    QString path;
    bool stays = false;
    const char *why = "";
};

// "users/a/garage/b" as a document path.
DocumentPath pathOf(const QString &path)
{
    const QStringList parts = path.split(u'/');
    DocumentPath document(parts.at(0), parts.at(1));
    for (int i = 2; i + 1 < parts.size(); i += 2)
        document = document.collection(parts.at(i)).document(parts.at(i + 1));
    return document;
}

QVariantMap countersOf(qint64 followers, qint64 following)
{
    return {{QStringLiteral("followerCount"), followers}, {QStringLiteral("followingCount"), following}};
}

QVariantMap followEdge(qint64 at)
{
    return {{QStringLiteral("createdAtEpochMillis"), at}};
}

// The app's hooks, ended by a kill after the server deleted the account and before its drafts
// left the device.
class DraftsCutOffHooks final : public AppSessionHooks
{
public:
    QCoro::Task<> clearComposerDrafts(QString uid) override
    {
        Q_UNUSED(uid);
        co_return;
    }
};

} // namespace

// The whole app backend as the app assembles it: a rider with content in every subsystem deletes the
// account, and two other riders look at what is left.
class AccountErasureTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    AppPlatform m_app;
    TestPlatform m_devices;
    QString ana;
    QString ben;
    QString cy;

    QString registerRider(const QString &email, const QString &username)
    {
        return registerAssembledRider(m_app, m_devices, email, riderPassword, username);
    }

    void signIn(const QString &email)
    {
        m_app.auth->signOut();
        awaitTask(m_app.auth->signInWithPassword(email, riderPassword));
    }

    void put(const QString &path, const QVariantMap &data)
    {
        awaitTask(m_app.database->set(pathOf(path), data, SetMode::Merge));
    }

    DocumentSnapshot stored(const QString &path) { return awaitTask(m_app.database->getDocument(pathOf(path))); }

    QVariantMap call(const QString &name, const QVariantMap &request = {})
    {
        return awaitTask(Platform::current().backend().functions->call(name, request)).toMap();
    }

    // The backend stops and its store closes (what a test leaves is read from the data folder).
    // Ana's and Ben's composer drafts on this phone, each a caption.
    void giveAnaAndBenDrafts()
    {
        ComposerFolders::current().applicationSupport = m_dir->path();
        for (const QString &uid : {ana, ben}) {
            QFile caption(QDir(ComposerDraft::folder(uid)).filePath(QStringLiteral("caption.txt")));
            QVERIFY(caption.open(QIODevice::WriteOnly));
            caption.write("Runde am Deich");
        }
    }

    void closeBackend()
    {
        if (!Platform::isInstalled())
            return;
        installSessionHooks(std::make_shared<SessionHooks>());
        closeAssembledApp(m_app);
    }

    // The signed-in rider's phone enrols its relay key; answers a packet of its SOS made now.
    std::function<QByteArray()> enrolRelayPhone()
    {
        const P256Key device = P256Key::generate();
        const QVariantMap answer =
            call(QStringLiteral("registerSafetyRelayKey"),
                 {{QStringLiteral("publicKey"), QString::fromLatin1(device.publicX963().toBase64())}});
        const QByteArray keyId = QByteArray::fromHex(answer.value(QStringLiteral("keyId")).toString().toLatin1());
        const QByteArray serverKey = QByteArray::fromBase64(answer.value(QStringLiteral("serverPublicKey")).toString().toLatin1());
        return [this, device, keyId, serverKey] {
            return RelayPacket::build(keyId, double(m_devices.clock->nowMs()) / 1000.0, false, std::nullopt, serverKey,
                                      [device](const QByteArray &data) { return device.signRaw(data); },
                                      P256Key::generate());
        };
    }

    QVariantMap handIn(const QByteArray &packet)
    {
        return call(QStringLiteral("relaySafetyAlert"), {{QStringLiteral("packet"), QString::fromLatin1(packet.toBase64())}});
    }

    // The code and reason "deleteAccount" was refused with; Ok when it went through.
    std::pair<BackendCode, QString> deletion()
    {
        try {
            call(QStringLiteral("deleteAccount"));
        } catch (const BackendError &error) {
            return {BackendCode(error.code()), error.details().value(accountDeletion::reasonKey).toString()};
        }
        return {BackendCode::Ok, QString()};
    }

    // A file stored by `uploader`'s client; none for the server's own files and those stored before
    // uploaders were recorded.
    void putFile(const QString &path, const QString &uploader = {})
    {
        awaitTask(m_app.files->putDataFrom(uploader, path, QByteArray("\xff\xd8\xff\xd9"), QStringLiteral("image/jpeg")));
    }

    // Ana has something in every place a rider leaves data; Ben and Cy are what she meets.
    void seed()
    {
        const qint64 now = m_devices.clock->nowMs();
        // Follows: Ana and Ben follow each other, Cy follows Ana, Ben follows Cy.
        for (const auto &[follower, followed] : {std::pair{ana, ben}, {ben, ana}, {cy, ana}, {ben, cy}}) {
            put(QStringLiteral("users/%1/following/%2").arg(follower, followed), followEdge(now));
            put(QStringLiteral("users/%1/followers/%2").arg(followed, follower), followEdge(now));
        }
        put(QStringLiteral("users/") + ana, countersOf(2, 1));
        put(QStringLiteral("users/") + ben, countersOf(1, 2));
        put(QStringLiteral("users/") + cy, countersOf(1, 1));
        put(QStringLiteral("blockedUsers/%1_%2").arg(ana, cy), {{QStringLiteral("currentUserId"), ana}, {QStringLiteral("blockedUserId"), cy}});
        put(QStringLiteral("blockedUsers/%1_%2").arg(cy, ana), {{QStringLiteral("currentUserId"), cy}, {QStringLiteral("blockedUserId"), ana}});
        put(QStringLiteral("blockedUsers/%1_%2").arg(ben, cy), {{QStringLiteral("currentUserId"), ben}, {QStringLiteral("blockedUserId"), cy}});
        putFile(QStringLiteral("users/%1/avatar.jpg").arg(ana), ana);
        putFile(QStringLiteral("users/%1/banner.jpg").arg(ana), ana);

        // Ana's post with Ben's comment; Ben's post and short with Ana's comment and like.
        put(QStringLiteral("posts/anaPost"), {{QStringLiteral("authorUid"), ana}, {QStringLiteral("commentCount"), 1}});
        put(QStringLiteral("posts/anaPost/comments/fromBen"), {{QStringLiteral("authorUid"), ben}});
        putFile(QStringLiteral("posts/anaPost/image.jpg"), ana);
        // Pictures left by posts removed without them (by a moderator before files went along, or
        // when the app's clean-up failed): hers, one from before uploaders were recorded, Ben's; and
        // a picture of Ben's post from back then.
        putFile(QStringLiteral("posts/anaRemoved/image.jpg"), ana);
        putFile(QStringLiteral("posts/olderRemoved/image.jpg"));
        putFile(QStringLiteral("posts/benRemoved/image.jpg"), ben);
        putFile(QStringLiteral("posts/benPost/image.jpg"));
        put(QStringLiteral("posts/benPost"), {{QStringLiteral("authorUid"), ben},
                                              {QStringLiteral("commentCount"), 2},
                                              {QStringLiteral("likedUids"), QVariantList{ana, ben}},
                                              {QStringLiteral("likeCount"), 2}});
        put(QStringLiteral("posts/benPost/comments/fromAna"), {{QStringLiteral("authorUid"), ana}});
        put(QStringLiteral("posts/benPost/comments/fromBen"), {{QStringLiteral("authorUid"), ben}});
        put(QStringLiteral("shorts/anaShort"), {{QStringLiteral("authorUid"), ana}, {QStringLiteral("commentCount"), 1}});
        put(QStringLiteral("shorts/anaShort/comments/fromBen"), {{QStringLiteral("authorUid"), ben}});
        put(QStringLiteral("shorts/benShort"), {{QStringLiteral("authorUid"), ben},
                                                {QStringLiteral("commentCount"), 1},
                                                {QStringLiteral("likedUids"), QVariantList{ana}},
                                                {QStringLiteral("likeCount"), 1}});
        put(QStringLiteral("shorts/benShort/comments/fromAna"), {{QStringLiteral("authorUid"), ana}});
        put(QStringLiteral("shortUploadReservations/anaDraft"), {{QStringLiteral("ownerUid"), ana}});
        put(QStringLiteral("stories/anaStory"), {{QStringLiteral("authorUid"), ana},
                                                 {QStringLiteral("imagePath"), QStringLiteral("stories/%1/anaStory.jpg").arg(ana)}});
        putFile(QStringLiteral("stories/%1/anaStory.jpg").arg(ana));
        put(QStringLiteral("commentStickers/anaSticker"), {{QStringLiteral("ownerUid"), ana},
                                                           {QStringLiteral("storagePath"), QStringLiteral("commentStickers/%1/s.png").arg(ana)}});
        putFile(QStringLiteral("commentStickers/%1/s.png").arg(ana));

        // Friends, positions, groups and chats.
        const auto pair = [](const QString &a, const QString &b) { return a < b ? a + u'_' + b : b + u'_' + a; };
        put(QStringLiteral("friendRelations/") + pair(ana, ben), {{QStringLiteral("members"), QVariantList{ana, ben}},
                                                                   {QStringLiteral("status"), QStringLiteral("FRIENDS")}});
        put(QStringLiteral("friendRelations/") + pair(ben, cy), {{QStringLiteral("members"), QVariantList{ben, cy}},
                                                                  {QStringLiteral("status"), QStringLiteral("FRIENDS")}});
        put(QStringLiteral("friendLocations/") + ana, {{QStringLiteral("latitude"), 52.5}, {QStringLiteral("longitude"), 13.4}});
        put(QStringLiteral("friendLocations/") + ben, {{QStringLiteral("latitude"), 52.5}, {QStringLiteral("longitude"), 13.4}});
        // Ana founded "ride"; Ben's "tour" invites her; she left Ben's "club" earlier, which still
        // holds her in its snapshot and read marks.
        const auto snapshotOf = [](const QString &uid, const QString &name) {
            return QVariantMap{{QStringLiteral("uid"), uid},
                               {QStringLiteral("username"), name},
                               {QStringLiteral("avatarUrl"), QStringLiteral("https://example.com/%1.jpg").arg(name)}};
        };
        put(QStringLiteral("groups/ride"), {{QStringLiteral("members"), QVariantList{ana, ben}},
                                            {QStringLiteral("invited"), QVariantList{cy}},
                                            {QStringLiteral("createdBy"), ana},
                                            {QStringLiteral("memberInfo"), QVariantMap{{ana, snapshotOf(ana, QStringLiteral("ana_rides"))},
                                                                                      {ben, snapshotOf(ben, QStringLiteral("ben_rides"))},
                                                                                      {cy, snapshotOf(cy, QStringLiteral("cy_rides"))}}},
                                            {QStringLiteral("readAt"), QVariantMap{{ana, now}, {ben, now}}}});
        put(QStringLiteral("groups/ride/messages/fromAna"), {{QStringLiteral("senderUid"), ana}, {QStringLiteral("text"), QStringLiteral("Los!")}});
        put(QStringLiteral("groups/tour"), {{QStringLiteral("members"), QVariantList{ben}},
                                            {QStringLiteral("invited"), QVariantList{ana}},
                                            {QStringLiteral("createdBy"), ben},
                                            {QStringLiteral("memberInfo"), QVariantMap{{ana, snapshotOf(ana, QStringLiteral("ana_rides"))},
                                                                                      {ben, snapshotOf(ben, QStringLiteral("ben_rides"))}}},
                                            {QStringLiteral("readAt"), QVariantMap{{ben, now}}}});
        put(QStringLiteral("groups/club"), {{QStringLiteral("members"), QVariantList{ben, cy}},
                                            {QStringLiteral("invited"), QVariantList()},
                                            {QStringLiteral("createdBy"), ben},
                                            {QStringLiteral("memberInfo"), QVariantMap{{ana, snapshotOf(ana, QStringLiteral("ana_rides"))},
                                                                                      {ben, snapshotOf(ben, QStringLiteral("ben_rides"))},
                                                                                      {cy, snapshotOf(cy, QStringLiteral("cy_rides"))}}},
                                            {QStringLiteral("readAt"), QVariantMap{{ana, now}, {cy, now}}}});
        put(QStringLiteral("conversations/") + pair(ana, ben),
            {{QStringLiteral("participants"), QVariantList{std::min(ana, ben), std::max(ana, ben)}},
             {QStringLiteral("status"), QStringLiteral("accepted")},
             {QStringLiteral("requestedBy"), ana},
             {QStringLiteral("requestedTo"), ben}});
        put(QStringLiteral("conversations/%1/messages/request").arg(pair(ana, ben)),
            {{QStringLiteral("senderUid"), ana}, {QStringLiteral("text"), QStringLiteral("Hallo")}});
        // Her request to Cy, unanswered.
        put(QStringLiteral("conversations/") + pair(ana, cy),
            {{QStringLiteral("participants"), QVariantList{std::min(ana, cy), std::max(ana, cy)}},
             {QStringLiteral("status"), QStringLiteral("pending")},
             {QStringLiteral("requestedBy"), ana},
             {QStringLiteral("requestedTo"), cy}});
        put(QStringLiteral("conversations/%1/messages/request").arg(pair(ana, cy)),
            {{QStringLiteral("senderUid"), ana}, {QStringLiteral("text"), QStringLiteral("Fährst du mit?")}});
        put(QStringLiteral("localPushQueue/forAna"), {{QStringLiteral("recipientUid"), ana}});
        put(QStringLiteral("localPushQueue/forBen"), {{QStringLiteral("recipientUid"), ben}});

        // Safety, relay, garage, assistant, reports.
        put(QStringLiteral("safetyProfiles/") + ana, {{QStringLiteral("firstName"), QStringLiteral("Ana")}});
        put(QStringLiteral("safetyContacts/anaContact"), {{QStringLiteral("ownerUid"), ana}, {QStringLiteral("email"), QStringLiteral("mum@example.com")}});
        put(QStringLiteral("safetyRides/anaRide"), {{QStringLiteral("ownerUid"), ana}, {QStringLiteral("open"), false}});
        put(QStringLiteral("safetyIncidents/anaIncident"), {{QStringLiteral("ownerUid"), ana}, {QStringLiteral("active"), false}});
        put(QStringLiteral("safetyRelayKeys/anaKey"), {{QStringLiteral("uid"), ana}});
        put(QStringLiteral("safetyRelayKeys/benKey"), {{QStringLiteral("uid"), ben}});
        put(QStringLiteral("users/%1/garage/scooter").arg(ana), {{QStringLiteral("ownerUid"), ana}});
        putFile(QStringLiteral("garageImages/%1/scooter.jpg").arg(ana), ana);
        putFile(QStringLiteral("garageImages/%1/earlier.jpg").arg(ana), ana);
        putFile(QStringLiteral("garageImages/%1/scooter.jpg").arg(ben), ben);
        put(QStringLiteral("aiChats/anaChat"), {{QStringLiteral("ownerUid"), ana}});
        put(QStringLiteral("aiUsage/") + ana, {{QStringLiteral("count"), 3}});
        put(QStringLiteral("contentReports/byAna"), {{QStringLiteral("reporterUid"), ana}});
        put(QStringLiteral("hazardReports/byAna"), {{QStringLiteral("reporterUid"), ana}});
        put(QStringLiteral("repairLookupRequests/askedByAna"), {{QStringLiteral("requesterUid"), ana},
                                                                {QStringLiteral("status"), QStringLiteral("queued")}});
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_app = installAssembledApp(m_dir->path(), m_devices);
        ana = registerRider(QStringLiteral("ana@example.com"), QStringLiteral("ana_rides"));
        ben = registerRider(QStringLiteral("ben@example.com"), QStringLiteral("ben_rides"));
        cy = registerRider(QStringLiteral("cy@example.com"), QStringLiteral("cy_rides"));
        seed();
        signIn(QStringLiteral("ana@example.com"));
    }

    void cleanup()
    {
        closeBackend();
        m_dir.reset();
    }

    void aDeletedRiderLeavesNothingTheConfirmationNames()
    {
        awaitTask(Platform::current().backend().functions->call(QStringLiteral("deleteAccount"), {}));
        QVERIFY(!m_app.auth->account(ana));

        const QString pairAnaBen = ana < ben ? ana + u'_' + ben : ben + u'_' + ana;
        const QString pairBenCy = ben < cy ? ben + u'_' + cy : cy + u'_' + ben;
        const QString pairAnaCy = ana < cy ? ana + u'_' + cy : cy + u'_' + ana;
        const QList<Expected> table{
            {QStringLiteral("users/") + ana, false, "the profile"},
            {QStringLiteral("users/%1/followers/%2").arg(ana, ben), false, "her follower list"},
            {QStringLiteral("users/%1/following/%2").arg(ana, ben), false, "her following list"},
            {QStringLiteral("users/%1/followers/%2").arg(ben, ana), false, "Ben's follower entry of her"},
            {QStringLiteral("users/%1/following/%2").arg(ben, ana), false, "Ben's following entry of her"},
            {QStringLiteral("users/%1/following/%2").arg(cy, ana), false, "Cy's following entry of her"},
            {QStringLiteral("users/%1/following/%2").arg(ben, cy), true, "a follow between others"},
            {QStringLiteral("users/%1/followers/%2").arg(cy, ben), true, "its mirror"},
            {QStringLiteral("blockedUsers/%1_%2").arg(ana, cy), false, "her block"},
            {QStringLiteral("blockedUsers/%1_%2").arg(cy, ana), false, "a block of her"},
            {QStringLiteral("blockedUsers/%1_%2").arg(ben, cy), true, "a block between others"},
            {QStringLiteral("posts/anaPost"), false, "her post"},
            {QStringLiteral("posts/anaPost/comments/fromBen"), false, "a comment under her post"},
            {QStringLiteral("posts/benPost"), true, "another rider's post"},
            {QStringLiteral("posts/benPost/comments/fromAna"), false, "her comment on a post"},
            {QStringLiteral("posts/benPost/comments/fromBen"), true, "another rider's comment"},
            {QStringLiteral("shorts/anaShort"), false, "her short video"},
            {QStringLiteral("shorts/anaShort/comments/fromBen"), false, "a comment under her short"},
            {QStringLiteral("shorts/benShort/comments/fromAna"), false, "her comment on a short"},
            {QStringLiteral("shortUploadReservations/anaDraft"), false, "her upload reservation"},
            {QStringLiteral("stories/anaStory"), false, "her story"},
            {QStringLiteral("commentStickers/anaSticker"), false, "her own sticker"},
            {QStringLiteral("friendRelations/") + pairAnaBen, false, "her friendship"},
            {QStringLiteral("friendRelations/") + pairBenCy, true, "a friendship between others"},
            {QStringLiteral("friendLocations/") + ana, false, "her live position"},
            {QStringLiteral("friendLocations/") + ben, true, "another rider's live position"},
            {QStringLiteral("conversations/") + pairAnaBen, true, "the chat Ben still reads"},
            {QStringLiteral("conversations/%1/messages/request").arg(pairAnaBen), true, "its messages"},
            {QStringLiteral("conversations/") + pairAnaCy, false, "her chat request Cy has not answered"},
            {QStringLiteral("conversations/%1/messages/request").arg(pairAnaCy), false, "the request's message"},
            {QStringLiteral("localPushQueue/forAna"), false, "a push waiting for her"},
            {QStringLiteral("localPushQueue/forBen"), true, "a push waiting for another rider"},
            {QStringLiteral("safetyProfiles/") + ana, false, "her emergency pass"},
            {QStringLiteral("safetyContacts/anaContact"), false, "her safety contact"},
            {QStringLiteral("safetyRides/anaRide"), false, "her ride"},
            {QStringLiteral("safetyIncidents/anaIncident"), false, "her ended incident"},
            {QStringLiteral("safetyRelayKeys/anaKey"), false, "her relay key"},
            {QStringLiteral("safetyRelayKeys/benKey"), true, "another rider's relay key"},
            {QStringLiteral("users/%1/garage/scooter").arg(ana), false, "her garage"},
            {QStringLiteral("aiChats/anaChat"), false, "her assistant chat"},
            {QStringLiteral("aiUsage/") + ana, false, "her assistant usage"},
            {QStringLiteral("contentReports/byAna"), true, "a report the moderators still work on"},
            {QStringLiteral("hazardReports/byAna"), true, "a hazard other riders are warned of"},
            {QStringLiteral("legalConsents/") + ana, false, "her consent"},
            {QStringLiteral("repairLookupRequests/askedByAna"), true, "a look-up others may wait for"},
        };
        for (const Expected &row : table)
            QVERIFY2(stored(row.path).exists == row.stays,
                     qPrintable(QStringLiteral("%1 (%2) should %3").arg(row.path, QString::fromLatin1(row.why),
                                                                        row.stays ? QStringLiteral("stay") : QStringLiteral("be gone"))));

        const QList<std::pair<QString, bool>> files{
            {QStringLiteral("users/%1/avatar.jpg").arg(ana), false},
            {QStringLiteral("users/%1/banner.jpg").arg(ana), false},
            {QStringLiteral("posts/anaPost/image.jpg"), false},
            {QStringLiteral("posts/anaRemoved/image.jpg"), false},
            {QStringLiteral("posts/olderRemoved/image.jpg"), false},
            {QStringLiteral("posts/benRemoved/image.jpg"), true},
            {QStringLiteral("posts/benPost/image.jpg"), true},
            {QStringLiteral("stories/%1/anaStory.jpg").arg(ana), false},
            {QStringLiteral("commentStickers/%1/s.png").arg(ana), false},
            {QStringLiteral("garageImages/%1/scooter.jpg").arg(ana), false},
            {QStringLiteral("garageImages/%1/earlier.jpg").arg(ana), false},
            {QStringLiteral("garageImages/%1/scooter.jpg").arg(ben), true},
        };
        for (const auto &[path, stays] : files)
            QVERIFY2(m_app.files->metadata(path).has_value() == stays, qPrintable(path));
        // The store's index recorded who uploaded each file: none of hers is left to name her.
        QFile index(m_dir->filePath(QStringLiteral("backend/files/index.json")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray indexed = index.readAll();
        QVERIFY(indexed.contains(ben.toUtf8()));
        QVERIFY(!indexed.contains(ana.toUtf8()));
        QVERIFY(!stored(QStringLiteral("repairLookupRequests/askedByAna")).data.contains(QStringLiteral("requesterUid")));
    }

    void theOthersCountersAndListsFollow()
    {
        awaitTask(Platform::current().backend().functions->call(QStringLiteral("deleteAccount"), {}));

        // Counters of the riders she followed or who followed her, and of the items she touched.
        const QVariantMap benUser = stored(QStringLiteral("users/") + ben).data;
        QCOMPARE(benUser.value(QStringLiteral("followerCount")).toLongLong(), 0);
        QCOMPARE(benUser.value(QStringLiteral("followingCount")).toLongLong(), 1);
        const QVariantMap cyUser = stored(QStringLiteral("users/") + cy).data;
        QCOMPARE(cyUser.value(QStringLiteral("followerCount")).toLongLong(), 1);
        QCOMPARE(cyUser.value(QStringLiteral("followingCount")).toLongLong(), 0);
        const QVariantMap benPost = stored(QStringLiteral("posts/benPost")).data;
        QCOMPARE(benPost.value(QStringLiteral("commentCount")).toLongLong(), 1);
        QCOMPARE(benPost.value(QStringLiteral("likeCount")).toLongLong(), 1);
        QCOMPARE(benPost.value(QStringLiteral("likedUids")).toStringList(), QStringList{ben});
        const QVariantMap benShort = stored(QStringLiteral("shorts/benShort")).data;
        QCOMPARE(benShort.value(QStringLiteral("commentCount")).toLongLong(), 0);
        QCOMPARE(benShort.value(QStringLiteral("likeCount")).toLongLong(), 0);
        QCOMPARE(stored(QStringLiteral("groups/ride")).data.value(QStringLiteral("members")).toStringList(), QStringList{ben});
        QCOMPARE(stored(QStringLiteral("groups/ride")).data.value(QStringLiteral("invited")).toStringList(), QStringList{cy});
        QCOMPARE(stored(QStringLiteral("groups/tour")).data.value(QStringLiteral("invited")).toStringList(), QStringList());

        // What Ben sees: his follower list through the app's client, his friends through the function.
        signIn(QStringLiteral("ben@example.com"));
        DocumentDatabase &client = *Platform::current().backend().database;
        const QuerySnapshot followers =
            awaitTask(client.getDocuments(Query(DocumentPath(QStringLiteral("users"), ben).collection(QStringLiteral("followers")))));
        QVERIFY(followers.isEmpty());
        const QVariantMap friends =
            awaitTask(Platform::current().backend().functions->call(QStringLiteral("listFriends"), {})).toMap();
        const QVariantList confirmed = friends.value(QStringLiteral("friends")).toList();
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed.first().toMap().value(QStringLiteral("uid")).toString(), cy);
    }

    void aChatWithTheDeletedRiderTakesNoMoreMessages()
    {
        awaitTask(Platform::current().backend().functions->call(QStringLiteral("deleteAccount"), {}));
        signIn(QStringLiteral("ben@example.com"));
        const QString id = ana < ben ? ana + u'_' + ben : ben + u'_' + ana;
        DocumentDatabase &client = *Platform::current().backend().database;
        const DocumentPath message = DocumentPath(QStringLiteral("conversations"), id).collection(QStringLiteral("messages")).document(QStringLiteral("late"));
        try {
            awaitTask(client.set(message, {{QStringLiteral("senderUid"), ben}, {QStringLiteral("text"), QStringLiteral("Noch da?")}}));
            QFAIL("a message to a deleted rider was stored");
        } catch (const BackendError &error) {
            QCOMPARE(error.code(), int(BackendCode::PermissionDenied));
        }
        QVERIFY(!stored(QStringLiteral("conversations/%1/messages/late").arg(id)).exists);
    }

    // A running alert needs the whole account: its pass and contacts reach the contacts and name
    // the rider, its relay key takes relayed copies, and its login sends positions and ends it. So
    // the deletion is refused as a whole while one runs, and goes through once it is over.
    void anAlertHoldsTheDeletionOnlyWhileItRuns_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("endsInMs");
        QTest::addColumn<bool>("refused");
        QTest::newRow("counting down or dispatched") << true << qint64(7'199'000) << true;
        QTest::newRow("in its last second") << true << qint64(1) << true;
        QTest::newRow("two hours over, not yet closed") << true << qint64(0) << false;
        QTest::newRow("ended by the rider") << false << qint64(3'600'000) << false;
    }

    void anAlertHoldsTheDeletionOnlyWhileItRuns()
    {
        QFETCH(bool, active);
        QFETCH(qint64, endsInMs);
        QFETCH(bool, refused);
        put(QStringLiteral("safetyIncidents/anaIncident"),
            {{QStringLiteral("active"), active}, {QStringLiteral("endsAt"), m_devices.clock->nowMs() + endsInMs}});
        try {
            awaitTask(Platform::current().backend().functions->call(QStringLiteral("deleteAccount"), {}));
            QVERIFY(!refused);
        } catch (const BackendError &error) {
            QVERIFY2(refused, qPrintable(error.message()));
            QCOMPARE(error.details().value(accountDeletion::reasonKey).toString(), accountDeletion::alertRunning);
            // Not one being closed: the rider is to end it first.
            QVERIFY(!error.details().contains(accountDeletion::alertClosingKey));
            // Code 9 would send the rider to sign in again, which does not help.
            QVERIFY(error.code() != int(BackendCode::FailedPrecondition));
        }
        // Refused, nothing at all is erased; let through, nothing of the alert's is left.
        for (const QString &path : {QStringLiteral("users/") + ana, QStringLiteral("posts/anaPost"),
                                    QStringLiteral("safetyProfiles/") + ana, QStringLiteral("safetyContacts/anaContact"),
                                    QStringLiteral("safetyRelayKeys/anaKey"), QStringLiteral("safetyRides/anaRide"),
                                    QStringLiteral("friendLocations/") + ana, QStringLiteral("safetyIncidents/anaIncident")})
            QVERIFY2(stored(path).exists == refused, qPrintable(path));
        QCOMPARE(m_app.auth->account(ana).has_value(), refused);
        if (!refused)
            return;

        // "I am safe": the same request now goes through.
        put(QStringLiteral("safetyIncidents/anaIncident"), {{QStringLiteral("active"), false}});
        awaitTask(Platform::current().backend().functions->call(QStringLiteral("deleteAccount"), {}));
        for (const QString &path : {QStringLiteral("users/") + ana, QStringLiteral("safetyProfiles/") + ana,
                                    QStringLiteral("safetyContacts/anaContact"), QStringLiteral("safetyRelayKeys/anaKey")})
            QVERIFY2(!stored(path).exists, qPrintable(path));
        QVERIFY(!m_app.auth->account(ana));
    }

    // What the refusal asks of her: an alert that runs is to be ended first, also while a relayed
    // packet of an earlier one waits for its withdrawal; a packet waiting alone means she has just
    // ended the alert, which is being closed.
    void theRefusalSaysWhetherTheAlertRunsOrIsBeingClosed_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("closing");
        QTest::newRow("an alert runs") << true << false << false;
        QTest::newRow("a packet waits for its withdrawal") << false << true << true;
        QTest::newRow("an alert runs and a packet waits") << true << true << false;
    }

    void theRefusalSaysWhetherTheAlertRunsOrIsBeingClosed()
    {
        QFETCH(bool, running);
        QFETCH(bool, held);
        QFETCH(bool, closing);
        if (running)
            put(QStringLiteral("safetyIncidents/anaIncident"),
                {{QStringLiteral("active"), true}, {QStringLiteral("endsAt"), m_devices.clock->nowMs() + 3'600'000}});
        if (held)
            put(QStringLiteral("safetyRelayPackets/anaPacket"),
                {{QStringLiteral("ownerUid"), ana}, {QStringLiteral("outcome"), QStringLiteral("held")}});
        try {
            call(QStringLiteral("deleteAccount"));
            QFAIL("the deletion went through");
        } catch (const BackendError &error) {
            QCOMPARE(error.code(), int(BackendCode::Aborted));
            QCOMPARE(error.details().value(accountDeletion::reasonKey).toString(), accountDeletion::alertRunning);
            QCOMPARE(error.details().value(accountDeletion::alertClosingKey).toBool(), closing);
        }
        QVERIFY(m_app.auth->account(ana));
    }

    // Her safety history as the functions leave it: Ben's SOS, which her phone carried in and she
    // answered "I'm on it" (as she did an earlier one of his); her own alert, which reached us as its countdown ran out and which she
    // ended; and the packet her phone had made of it, which Cy's phone carried in after that end.
    // While that packet waits for her phone's withdrawal the deletion is refused, since it may be a
    // new alert. Once it is withdrawn, her account id is left in no document of any collection but
    // those the others' chats and the moderators keep.
    void nothingOfHersStaysInAnyCollection()
    {
        const auto confirmedContact = [](const QString &owner, const QString &email) {
            return QVariantMap{{QStringLiteral("ownerUid"), owner}, {QStringLiteral("email"), email},
                               {QStringLiteral("emailLower"), email}, {QStringLiteral("status"), QStringLiteral("CONFIRMED")}};
        };
        const auto readyPass = [](const QString &first) {
            return QVariantMap{{QStringLiteral("firstName"), first}, {QStringLiteral("lastName"), QStringLiteral("Lind")},
                               {QStringLiteral("consentAccepted"), true}};
        };
        put(QStringLiteral("safetyProfiles/") + ana, readyPass(QStringLiteral("Ana")));
        put(QStringLiteral("safetyContacts/anaContact"), confirmedContact(ana, QStringLiteral("ben@example.com")));
        put(QStringLiteral("safetyProfiles/") + ben, readyPass(QStringLiteral("Ben")));
        put(QStringLiteral("safetyContacts/benContact"), confirmedContact(ben, QStringLiteral("ana@example.com")));
        // An earlier alert of Ben's, over, which she had answered.
        put(QStringLiteral("safetyIncidents/bensEarlier"),
            {{QStringLiteral("ownerUid"), ben}, {QStringLiteral("active"), false},
             {QStringLiteral("caretakers"), QVariantList{QVariantMap{{QStringLiteral("uid"), ana},
                                                                     {QStringLiteral("label"), QStringLiteral("ana_rides")}}}}});

        signIn(QStringLiteral("ben@example.com"));
        const std::function<QByteArray()> bensPhone = enrolRelayPhone();
        signIn(QStringLiteral("ana@example.com"));
        const std::function<QByteArray()> anasPhone = enrolRelayPhone();
        const QString bensIncident = handIn(bensPhone()).value(QStringLiteral("incidentId")).toString();
        QVERIFY(!bensIncident.isEmpty());
        call(QStringLiteral("acknowledgeSafetyAlert"), {{QStringLiteral("incidentId"), bensIncident}});
        const QString anasIncident = call(QStringLiteral("triggerSafetyAlert"),
                                          {{QStringLiteral("automatic"), false}, {QStringLiteral("localElapsedMs"), 60'000}})
                                         .value(QStringLiteral("incidentId"))
                                         .toString();
        call(QStringLiteral("stopSafetyAlert"), {{QStringLiteral("incidentId"), anasIncident}});
        signIn(QStringLiteral("cy@example.com"));
        QVERIFY(handIn(anasPhone()).value(QStringLiteral("held")).toBool());

        signIn(QStringLiteral("ana@example.com"));
        QCOMPARE(deletion(), std::pair(BackendCode::Aborted, accountDeletion::alertRunning));
        QVERIFY(m_app.auth->account(ana));
        // She has just ended that alert: the app tells her it is being closed, not to end it.
        try {
            awaitTask(AuthRepository().deleteAccount(ana));
            QFAIL("the deletion went through while a packet was held");
        } catch (const AuthRepositoryError &error) {
            QCOMPARE(error.kind(), AuthRepositoryError::Kind::safetyAlertClosing);
        }
        // Her phone withdraws the packet ("I am safe" drops the key it signed with), and the wait ends.
        const QString anasKey = RelayPacket::header(anasPhone())->keyIdHex;
        call(QStringLiteral("unregisterSafetyRelayKeys"), {{QStringLiteral("keyId"), anasKey}});
        m_devices.clock->advance(61'000);
        QCoreApplication::processEvents();
        QCOMPARE(deletion(), std::pair(BackendCode::Ok, QString()));

        // Ben's alert still runs: his other contacts still read who takes care, by the name alone.
        const QVariantList caretakers =
            stored(QStringLiteral("safetyIncidents/") + bensIncident).data.value(QStringLiteral("caretakers")).toList();
        QCOMPARE(caretakers, (QVariantList{QVariantMap{{QStringLiteral("label"), QStringLiteral("ana_rides")}}}));
        QCOMPARE(stored(QStringLiteral("safetyIncidents/bensEarlier")).data.value(QStringLiteral("caretakers")).toList(),
                 QVariantList());

        const QString pairAnaBen = ana < ben ? ana + u'_' + ben : ben + u'_' + ana;
        const QStringList kept{QStringLiteral("conversations/") + pairAnaBen,
                               QStringLiteral("conversations/%1/messages/request").arg(pairAnaBen),
                               QStringLiteral("groups/ride/messages/fromAna"), QStringLiteral("contentReports/byAna"),
                               QStringLiteral("hazardReports/byAna")};
        closeBackend();
        const QStringList left = storedDocumentsHolding(m_dir->filePath(QStringLiteral("backend/documents")), ana.toUtf8());
        // The chat Ben still reads names her: the search sees the store.
        QVERIFY(left.contains(kept.first()));
        for (const QString &path : left)
            QVERIFY2(kept.contains(path), qPrintable(path + QStringLiteral(" still holds her account id")));
    }

    // The store's files keep a deleted record until LevelDB happens to rewrite them, and its write
    // log holds every recent write as it was given. Once she is deleted, neither her address nor what
    // only her records held lies anywhere in the store's folder, while the others' documents are
    // still there to read.
    void herRecordsLeaveTheStoreFilesToo()
    {
        const QByteArray onlyHers("vqxjzkwpfgyb");
        put(QStringLiteral("users/") + ana, {{QStringLiteral("bio"), QString::fromLatin1(onlyHers)}});
        put(QStringLiteral("safetyProfiles/") + ana, {{QStringLiteral("lastName"), QString::fromLatin1(onlyHers)}});
        const QString folder = m_dir->filePath(QStringLiteral("backend/documents"));
        const QList<QByteArray> hers{QByteArrayLiteral("ana@example.com"), onlyHers};
        for (const QByteArray &text : hers)
            QVERIFY(!storeFilesHolding(folder, text).isEmpty());

        QCOMPARE(deletion(), std::pair(BackendCode::Ok, QString()));
        for (const QByteArray &text : hers)
            QVERIFY2(storeFilesHolding(folder, text).isEmpty(),
                     qPrintable(storeFilesHolding(folder, text).join(u' ') + QStringLiteral(" hold ") + QString::fromLatin1(text)));
        QVERIFY(stored(QStringLiteral("posts/benPost")).exists);
        QVERIFY(stored(QStringLiteral("users/") + ben).exists);
    }

    // Groups keep their messages for the others, but no name, picture, read mark or founder's mark
    // of hers, also where she had left before.
    void groupsKeepHerMessagesButNothingThatNamesHer()
    {
        awaitTask(Platform::current().backend().functions->call(QStringLiteral("deleteAccount"), {}));
        struct Group
        {
            QString id;
            QStringList memberInfo;
            QStringList readAt;
            QString createdBy;
        };
        const QList<Group> groups{
            {QStringLiteral("ride"), {ben, cy}, {ben}, QString()},
            {QStringLiteral("tour"), {ben}, {ben}, ben},
            {QStringLiteral("club"), {ben, cy}, {cy}, ben},
        };
        for (const Group &expected : groups) {
            const QVariantMap group = stored(QStringLiteral("groups/") + expected.id).data;
            QStringList memberInfo = group.value(QStringLiteral("memberInfo")).toMap().keys();
            QStringList readAt = group.value(QStringLiteral("readAt")).toMap().keys();
            QStringList wantedInfo = expected.memberInfo;
            QStringList wantedRead = expected.readAt;
            for (QStringList *list : {&memberInfo, &readAt, &wantedInfo, &wantedRead})
                list->sort();
            QCOMPARE(memberInfo, wantedInfo);
            QCOMPARE(readAt, wantedRead);
            QCOMPARE(group.value(QStringLiteral("createdBy")).toString(), expected.createdBy);
        }
        QVERIFY(stored(QStringLiteral("groups/ride/messages/fromAna")).exists);
        QCOMPARE(stored(QStringLiteral("groups/club")).data.value(QStringLiteral("members")).toStringList(),
                 (QStringList{ben, cy}));
    }

    // The chat list shows a group by its last message. Where that was hers, the newest message of
    // anyone else takes its place, or no message at all; a group whose last word was someone else's
    // keeps it.
    void aGroupNoLongerPreviewsHerWords()
    {
        const qint64 now = m_devices.clock->nowMs();
        const auto message = [](const QString &sender, const QString &text, qint64 at) {
            return QVariantMap{{QStringLiteral("senderUid"), sender}, {QStringLiteral("text"), text},
                               {QStringLiteral("createdAtEpochMillis"), at}};
        };
        const auto preview = [](const QString &sender, const QString &text, qint64 at) {
            return QVariantMap{{QStringLiteral("lastMessageSenderUid"), sender}, {QStringLiteral("lastMessageText"), text},
                               {QStringLiteral("lastMessageAtEpochMillis"), at}};
        };
        put(QStringLiteral("groups/ride/messages/fromBen"), message(ben, QStringLiteral("Treffpunkt?"), now - 2000));
        put(QStringLiteral("groups/ride/messages/fromAna"), message(ana, QStringLiteral("Los!"), now - 1000));
        put(QStringLiteral("groups/ride"), preview(ana, QStringLiteral("Los!"), now - 1000));
        put(QStringLiteral("groups/tour/messages/fromAna"), message(ana, QStringLiteral("Bin dabei"), now - 500));
        put(QStringLiteral("groups/tour"), preview(ana, QStringLiteral("Bin dabei"), now - 500));
        put(QStringLiteral("groups/club/messages/fromAna"), message(ana, QStringLiteral("Tschüss"), now - 3000));
        put(QStringLiteral("groups/club/messages/fromCy"), message(cy, QStringLiteral("Schade"), now - 100));
        put(QStringLiteral("groups/club"), preview(cy, QStringLiteral("Schade"), now - 100));

        QCOMPARE(deletion(), std::pair(BackendCode::Ok, QString()));
        const QList<std::pair<QString, QVariantMap>> expected{
            {QStringLiteral("ride"), preview(ben, QStringLiteral("Treffpunkt?"), now - 2000)},
            {QStringLiteral("tour"), preview(QString(), QString(), now - 500)},
            {QStringLiteral("club"), preview(cy, QStringLiteral("Schade"), now - 100)},
        };
        for (const auto &[id, fields] : expected) {
            const QVariantMap group = stored(QStringLiteral("groups/") + id).data;
            for (auto field = fields.cbegin(); field != fields.cend(); ++field)
                QVERIFY2(group.value(field.key()) == field.value(), qPrintable(id + u' ' + field.key()));
        }
        // Her messages stay in the threads.
        QVERIFY(stored(QStringLiteral("groups/ride/messages/fromAna")).exists);
    }

    // The machine's mail folder stands in for the inboxes: what was sent to her address goes with
    // her account, whatever the letter case it was written in; other riders' mails stay.
    void herMailsLeaveTheMailFolder()
    {
        for (const QString &address : {QStringLiteral("Ana@Example.com"), QStringLiteral("ana@example.com"),
                                       QStringLiteral("ben@example.com")})
            awaitTask(Platform::current().backend().functions->call(QStringLiteral("sendPasswordResetEmail"),
                                                                    {{QStringLiteral("email"), address}}));
        const auto mailsTo = [this](const QString &fragment) {
            QStringList found;
            QDirIterator files(m_dir->path(), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                if (QFileInfo(path).fileName().contains(fragment, Qt::CaseInsensitive))
                    found.append(path);
            }
            return found;
        };
        QCOMPARE(mailsTo(QStringLiteral("ana@example.com")).size(), 2);

        awaitTask(Platform::current().backend().functions->call(QStringLiteral("deleteAccount"), {}));
        QVERIFY(mailsTo(QStringLiteral("ana@example.com")).isEmpty());
        QCOMPARE(mailsTo(QStringLiteral("ben@example.com")).size(), 1);
    }

    // Every device setting built from her account id goes once the session deleted the account, with
    // the relay's signing key; what is Ben's on the same phone stays, his interest in her as an
    // author included.
    void theDeviceKeepsNoSettingOfHers()
    {
        installSessionHooks(std::make_shared<AppSessionHooks>());
        Settings &settings = Platform::current().settings();
        Keychain &keychain = Platform::current().keychain();
        const auto fill = [&settings, &keychain](const QString &uid, const QString &author) {
            QStringList keys{ActivityBaseline::likesKey(uid), ActivityBaseline::commentsKey(uid),
                             ActivityBaseline::followersKey(uid), LikeOutbox::keyFor(uid), InterestStore::seenKey(uid),
                             InterestStore::categoryKey(uid, VehicleCategory::moped),
                             InterestStore::authorKey(uid, author), QStringLiteral("repair-history-") + uid};
            for (const QString &name : {QStringLiteral("keyID"), QStringLiteral("serverKey"), QStringLiteral("cancel"),
                                        QStringLiteral("send"), QStringLiteral("receive"), QStringLiteral("eligible"),
                                        QStringLiteral("adminTester"), QStringLiteral("queue")})
                keys.append(OfflineSOS::deviceKey(uid, name));
            for (const QString &key : keys)
                settings.setValue(key, QStringLiteral("1"));
            RideRecord ride;
            ride.startedAt = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
            ride.durationSeconds = 600;
            ride.distanceMeters = 4000;
            RideLog::add(ride, uid);
            keychain.add(OfflineSOS::keychainService, uid, QByteArray("key"));
        };
        fill(ana, ben);
        fill(ben, ana);
        const auto bensKeys = [&settings, this] {
            QStringList keys = settings.keys().filter(ben);
            keys.removeIf([this](const QString &key) { return key.contains(ana); });
            return keys;
        };
        const QStringList bensBefore = bensKeys();

        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        QTRY_VERIFY(session.currentUser().has_value());
        awaitTask(session.deleteAccount());
        QVERIFY2(session.toastMessage().isEmpty(), qPrintable(session.toastMessage()));
        QVERIFY(!session.currentUser());

        QCOMPARE(settings.keys().filter(ana), QStringList{InterestStore::authorKey(ben, ana)});
        QCOMPARE(bensKeys(), bensBefore);
        QCOMPARE(keychain.find(OfflineSOS::keychainService, ana).status, Keychain::Status::ItemNotFound);
        QCOMPARE(keychain.find(OfflineSOS::keychainService, ben).status, Keychain::Status::Success);
    }

    // Her composer drafts are off the device once the deletion says it is done, so an app ended
    // right then keeps none; Ben's draft on the same phone stays.
    void herDraftsLeaveTheDeviceBeforeTheDeletionIsDone()
    {
        installSessionHooks(std::make_shared<AppSessionHooks>());
        giveAnaAndBenDrafts();
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        QTRY_VERIFY(session.currentUser().has_value());
        awaitTask(session.deleteAccount());
        QVERIFY(!session.currentUser());
        QVERIFY(!QFileInfo::exists(ComposerDraft::folderPath(ana)));
        QCOMPARE(ComposerDraft::caption(ben), QStringLiteral("Runde am Deich"));
    }

    // A deletion cut off by a kill after the server deleted her account leaves her drafts only
    // until the next start, which removes them once the session is known. A deletion that failed
    // (no recent sign-in) keeps them, even at a start with nobody signed in. Ben's draft stays.
    void aDeletionCutOffLeavesNoDraftsAfterTheNextStart_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("cut off after the server deleted her") << true;
        QTest::newRow("refused, then signed out") << false;
    }
    void aDeletionCutOffLeavesNoDraftsAfterTheNextStart()
    {
        QFETCH(bool, deleted);
        installSessionHooks(std::make_shared<DraftsCutOffHooks>());
        giveAnaAndBenDrafts();
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        QTRY_VERIFY(session.currentUser().has_value());
        if (!deleted)
            m_devices.clock->advance(AuthRepository::reauthenticationWindowMs + 1'000);
        awaitTask(session.deleteAccount());
        QCOMPARE(!m_app.auth->account(ana), deleted);
        QVERIFY(QFileInfo::exists(ComposerDraft::folderPath(ana)));
        m_app.auth->signOut();

        installSessionHooks(std::make_shared<AppSessionHooks>());
        const AuthViewModel nextStart;
        QTRY_VERIFY(!nextStart.isCheckingSession());
        QTRY_VERIFY(DraftDisk::idle());
        QCOMPARE(QFileInfo::exists(ComposerDraft::folderPath(ana)), !deleted);
        QCOMPARE(ComposerDraft::caption(ben), QStringLiteral("Runde am Deich"));
        QCOMPARE(QDir(QFileInfo(ComposerDraft::folderPath(ana)).absolutePath())
                     .entryList({QStringLiteral("*.deleting")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

QUILLMERE_TEST_MAIN(AccountErasureTest)
#include "AccountErasureTest.moc"
