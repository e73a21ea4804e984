#include "AccessFixture.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/FileStorage.h"
#include "backend/Functions.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "testing/InMemorySettings.h"
#include "testing/TestClock.h"

#include <QTest>

using namespace accessfixture;

namespace {

using Attempt = QCoro::Task<> (*)(Riders);

enum : int { O = 1, X = 2, S = 4, M = 8, D = 16, everyone = O | X | S | M | D, anyRider = O | X | M | D, nobody = 0 };

DocumentPath at(const QString &path)
{
    return DocumentPath::parse(path);
}

QString anaRecord(const Riders &r)
{
    return QStringLiteral("users/") + r.ana;
}

// The caller's own record; ana's when nobody is signed in.
DocumentPath ownRecord(const Riders &r)
{
    return DocumentPath(QStringLiteral("users"), r.caller.isEmpty() ? r.ana : r.caller);
}

QCoro::Task<> discard(QCoro::Task<QVariant> call)
{
    co_await std::move(call);
}

QCoro::Task<> readDocument(QString path)
{
    co_await clientDatabase().getDocument(at(path));
}

QCoro::Task<> readQuery(Query query)
{
    co_await clientDatabase().getDocuments(std::move(query));
}

// Tries a change of the own record, then calls `function` whatever came of it: the role the
// functions read must be the one the server gave.
QCoro::Task<> promoteThenCall(Riders r, QVariantMap promotion, QString function, QVariantMap request)
{
    try {
        co_await clientDatabase().update(ownRecord(r), promotion);
    } catch (const BackendError &) {
    }
    co_await discard(clientFunctions().call(function, request));
}

QVariantMap postByAna(const Riders &r)
{
    return {{"authorUid", r.ana},         {"authorUsername", "ana"},     {"authorAvatarUrl", QVariant::fromValue(nullptr)},
            {"authorIsVerified", false},  {"vehicleCategory", "EBIKE"},  {"type", "text"},
            {"text", "Neu"},              {"imageUrl", QVariant::fromValue(nullptr)},
            {"likeCount", qint64(0)},     {"commentCount", qint64(0)},   {"likedUids", QVariantList()},
            {"createdAtEpochMillis", qint64(9)}, {"isHiddenByModerator", false}, {"isSpotlight", false}};
}

struct RuleRow
{
    const char *name;
    Attempt attempt;
    int allowed;
};

const RuleRow accessRows[] = {
    // Rider records.
    {"read ana's record", [](Riders r) { return readDocument(anaRecord(r)); }, anyRider},
    {"rewrite ana's bio", [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"bio", "gehackt"}}); }, O},
    {"rewrite ana's display name",
     [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"displayName", "Boss"}}); }, nobody},
    {"rewrite ana's username", [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"username", "boss"}}); },
     nobody},
    {"set isBanned on ana", [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"isBanned", true}}); }, D},
    {"set isBanned in the own record", [](Riders r) { return clientDatabase().update(ownRecord(r), {{"isBanned", true}}); },
     nobody},
    {"set the verified tick on ana", [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"isVerified", true}}); },
     D},
    {"set ana's follower count",
     [](Riders r) { return clientDatabase().update(at(anaRecord(r)), {{"followerCount", qint64(50)}}); }, nobody},
    {"write role MODERATOR into the own record",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"role", "MODERATOR"}}); }, M},
    {"write role ADMIN into the own record",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"role", "ADMIN"}}); }, D},
    {"set isModerator in the own record",
     [](Riders r) { return clientDatabase().update(ownRecord(r), {{"isModerator", true}}); }, M},
    {"merge role ADMIN into the own record",
     [](Riders r) {
         return clientDatabase().set(ownRecord(r), {{"isBanned", false}, {"role", "ADMIN"}}, SetMode::Merge);
     },
     D},
    // Role functions after a self-promotion.
    {"call setModerator for cy after writing role ADMIN",
     [](Riders r) {
         return promoteThenCall(r, {{"role", "ADMIN"}}, "setModerator", {{"uid", r.cy}, {"enabled", true}});
     },
     D},
    {"delete ana's comment through a report after writing role MODERATOR",
     [](Riders r) {
         return promoteThenCall(r, {{"role", "MODERATOR"}, {"isModerator", true}}, "resolveContentReport",
                                {{"reportId", "r1"}, {"action", "delete"}});
     },
     M | D},
    {"delete ana's comment through deleteComment after writing role ADMIN",
     [](Riders r) {
         return promoteThenCall(r, {{"role", "ADMIN"}}, "deleteComment",
                                {{"collection", "posts"}, {"parentId", "p1"}, {"commentId", "c1"}});
     },
     O | D},
    // Posts, shorts and their files.
    {"read ana's post", [](Riders) { return readDocument("posts/p1"); }, anyRider},
    {"edit ana's post", [](Riders) { return clientDatabase().update(at("posts/p1"), {{"text", "gehackt"}}); }, nobody},
    {"delete ana's post", [](Riders) { return clientDatabase().deleteDocument(at("posts/p1")); }, O | D},
    {"create a post with ana as author", [](Riders r) { return clientDatabase().set(at("posts/new"), postByAna(r)); }, O},
    {"create ana's post with likes already on it",
     [](Riders r) {
         QVariantMap post = postByAna(r);
         post.insert("likeCount", qint64(500));
         return clientDatabase().set(at("posts/new"), post);
     },
     nobody},
    {"give ana's post a picture address",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"imageUrl", "https://example.com/x.jpg"}}); }, O},
    {"raise the like count of ana's post",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"likeCount", qint64(99)}}); }, nobody},
    {"hide ana's post by writing the moderator's flag",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"isHiddenByModerator", true}}); }, nobody},
    {"copy a verified tick onto ana's post",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"authorIsVerified", true}}); }, D},
    {"count a comment that is not written",
     [](Riders) { return clientDatabase().update(at("posts/p1"), {{"commentCount", FieldValue::increment(qint64(1))}}); },
     nobody},
    {"comment on ana's post and count it",
     [](Riders r) {
         WriteBatch batch;
         batch.set(at("posts/p1/comments/n1"),
                   {{"authorUid", r.caller}, {"authorUsername", r.caller == r.ana ? "ana" : r.caller == r.ben ? "ben" : r.caller == r.mo ? "mo" : "ada"},
                    {"authorIsVerified", false}, {"text", "Hi"}, {"parentId", "p1"}, {"createdAtEpochMillis", qint64(3)}});
         batch.update(at("posts/p1"), {{"commentCount", FieldValue::increment(qint64(1))}});
         return clientDatabase().commit(std::move(batch));
     },
     anyRider},
    {"count a view of ana's short",
     [](Riders) { return clientDatabase().update(at("shorts/s1"), {{"viewCount", FieldValue::increment(qint64(1))}}); },
     anyRider},
    {"set the view count of ana's short",
     [](Riders) { return clientDatabase().update(at("shorts/s1"), {{"viewCount", qint64(1000)}}); }, nobody},
    {"publish a short directly", [](Riders r) { return clientDatabase().set(at("shorts/new"), postByAna(r)); }, nobody},
    {"delete ana's short", [](Riders) { return clientDatabase().deleteDocument(at("shorts/s1")); }, O | D},
    {"overwrite ana's post picture",
     [](Riders) -> QCoro::Task<> { co_await clientFiles().putData("posts/p1/image.jpg", "evil", "image/jpeg"); }, O},
    {"remove ana's post picture", [](Riders) { return clientFiles().deleteObject("posts/p1/image.jpg"); }, O | D},
    {"overwrite ana's avatar",
     [](Riders r) -> QCoro::Task<> {
         co_await clientFiles().putData(QStringLiteral("users/%1/avatar.jpg").arg(r.ana), "evil", "image/jpeg");
     },
     O},
    {"upload into ana's garage pictures",
     [](Riders r) -> QCoro::Task<> {
         co_await clientFiles().putData(QStringLiteral("garageImages/%1/v1.jpg").arg(r.ana), "x", "image/jpeg");
     },
     O},
    {"upload where no row names the path",
     [](Riders r) -> QCoro::Task<> {
         co_await clientFiles().putData(QStringLiteral("stories/%1/x.jpg").arg(r.ana), "x", "image/jpeg");
     },
     nobody},
    // The safety layer: the safety functions alone.
    {"read ana's emergency pass", [](Riders r) { return readDocument("safetyProfiles/" + r.ana); }, nobody},
    {"merge a first name into ana's pass",
     [](Riders r) {
         return clientDatabase().set(at("safetyProfiles/" + r.ana), {{"firstName", "Bea"}}, SetMode::Merge);
     },
     nobody},
    {"read ana's safety contacts with their codes",
     [](Riders r) { return readQuery(Query(CollectionPath("safetyContacts")).where("ownerUid", Query::Op::Equal, r.ana)); },
     nobody},
    {"read one of ana's contacts", [](Riders) { return readDocument("safetyContacts/k1"); }, nobody},
    {"read ana's incident with its position and view tokens", [](Riders) { return readDocument("safetyIncidents/i1"); },
     nobody},
    {"end ana's SOS", [](Riders) { return clientDatabase().update(at("safetyIncidents/i1"), {{"active", false}}); }, nobody},
    {"register a relay key under ana's uid",
     [](Riders r) { return clientDatabase().set(at("safetyRelayKeys/bb22"), {{"uid", r.ana}, {"publicKey", "AAAA"}}); },
     nobody},
    {"read ana's relay key", [](Riders) { return readDocument("safetyRelayKeys/aa11"); }, nobody},
    {"read a verification code", [](Riders) { return readDocument("localVerificationCodes/v1"); }, nobody},
    // Lists that belong to one rider.
    {"read ana's followers (followers only)",
     [](Riders r) { return readQuery(Query(CollectionPath::parse(anaRecord(r) + "/followers"))); }, O},
    {"follow ana",
     [](Riders r) {
         WriteBatch batch;
         const QVariantMap edge{{"createdAtEpochMillis", qint64(7)}};
         batch.create(at(anaRecord(r) + "/followers/" + r.caller), edge);
         batch.create(at("users/" + r.caller + "/following/" + r.ana), edge);
         batch.update(at(anaRecord(r)), {{"followerCount", FieldValue::increment(qint64(1))}});
         batch.update(at("users/" + r.caller), {{"followingCount", FieldValue::increment(qint64(1))}});
         return clientDatabase().commit(std::move(batch));
     },
     X | M | D},
    {"read ana's block list",
     [](Riders r) { return readQuery(Query(CollectionPath("blockedUsers")).where("currentUserId", Query::Op::Equal, r.ana)); },
     O},
    {"read ana's upload reservations",
     [](Riders r) {
         return readQuery(Query(CollectionPath("shortUploadReservations")).where("ownerUid", Query::Op::Equal, r.ana));
     },
     O},
    {"read ana's reports",
     [](Riders r) { return readQuery(Query(CollectionPath("contentReports")).where("reporterUid", Query::Op::Equal, r.ana)); },
     O},
    {"read every report", [](Riders) { return readQuery(Query(CollectionPath("contentReports"))); }, nobody},
    {"read the app's configuration", [](Riders) { return readDocument("appConfig/ios"); }, everyone},
    {"write the app's configuration",
     [](Riders) { return clientDatabase().set(at("appConfig/ios"), {{"minimumVersion", "99"}}); }, nobody},
};

const std::pair<Caller, int> callers[] = {
    {Caller::owner, O}, {Caller::other, X}, {Caller::signedOut, S}, {Caller::moderator, M}, {Caller::admin, D}};

const char *callerName(Caller caller)
{
    switch (caller) {
    case Caller::owner:
        return "owner";
    case Caller::other:
        return "other rider";
    case Caller::signedOut:
        return "signed out";
    case Caller::moderator:
        return "moderator";
    case Caller::admin:
        return "administrator";
    }
    return "";
}

} // namespace

class LocalAccessRulesTest : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private Q_SLOTS:
    void cleanup() { Platform::uninstall(); }

    // Every row as each caller, through the clients the app uses: allowed rows succeed, the others
    // are refused with PermissionDenied and leave the data as it was.
    void eachRowAllowsExactlyItsCallers_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("caller");
        QTest::addColumn<bool>("allowed");
        for (int row = 0; row < int(std::size(accessRows)); ++row) {
            for (const auto &[caller, bit] : callers) {
                const QByteArray name = QByteArray(accessRows[row].name) + " / " + callerName(caller);
                QTest::newRow(name.constData()) << row << int(caller) << bool(accessRows[row].allowed & bit);
            }
        }
    }

    void eachRowAllowsExactlyItsCallers()
    {
        QFETCH(int, row);
        QFETCH(int, caller);
        QFETCH(bool, allowed);
        const Riders riders = signInAs(platform, installAccessFixture(platform), Caller(caller));
        const QVariantMap pass = storedAt(platform, "safetyProfiles/" + riders.ana);
        const QVariantMap incident = storedAt(platform, "safetyIncidents/i1");
        const QVariantMap record = storedAt(platform, "users/" + riders.ana);

        const std::optional<BackendError> refusal = refusalOf(accessRows[row].attempt(riders));
        QCOMPARE(!refusal.has_value(), allowed);
        if (allowed)
            return;
        QCOMPARE(storedAt(platform, "safetyProfiles/" + riders.ana), pass);
        QCOMPARE(storedAt(platform, "safetyIncidents/i1"), incident);
        if (caller != int(Caller::owner))
            QCOMPARE(storedAt(platform, "users/" + riders.ana), record);
        QCOMPARE(storedAt(platform, "users/" + riders.cy).value("role"), QVariant("MEMBER"));
        QVERIFY(platform.storage->data("posts/p1/image.jpg") == QByteArray("jpeg"));
    }

    // The session raises an administrator address's record to "ADMIN" once the address is verified,
    // and sets an "ADMIN" record of any other address back.
    void onlyAVerifiedAdministratorAddressRaisesItsOwnRole()
    {
        Riders riders = installAccessFixture(platform);
        platform.settings->setValue(QStringLiteral("quillmere.adminEmails"), QStringList{QStringLiteral("Ana@example.com")});
        riders = signInAs(platform, riders, Caller::owner);
        const DocumentPath ana("users", riders.ana);
        QVERIFY(refusalOf(clientDatabase().update(ana, {{"role", "ADMIN"}})).has_value());
        platform.auth->markEmailVerified(riders.ana);
        riders = signInAs(platform, riders, Caller::owner);
        QVERIFY(!refusalOf(clientDatabase().update(ana, {{"role", "ADMIN"}})).has_value());

        riders = signInAs(platform, riders, Caller::other);
        QVERIFY(refusalOf(clientDatabase().update(DocumentPath("users", riders.ben), {{"role", "ADMIN"}})).has_value());
        riders = signInAs(platform, riders, Caller::admin);
        QVERIFY(!refusalOf(clientDatabase().update(DocumentPath("users", riders.ada), {{"role", "MEMBER"}})).has_value());
        QVERIFY(refusalOf(clientDatabase().update(DocumentPath("users", riders.ada), {{"role", "ADMIN"}})).has_value());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalAccessRulesTest)
#include "LocalAccessRulesTest.moc"
