/*
 * Builds a populated test platform for checking access rules, and gives tests the means to act as
 * different riders and to see how a request ended. Seeding writes straight to `platform.database`
 * and `platform.storage`, while the requests under test go through the ruled client backend of the
 * current platform. A test first installs the fixture, then picks a caller, passes a client
 * request to the refusal check and, where needed, reads the stored result back. The rider ids
 * returned by the installation tie these steps together, since accounts, documents and file paths
 * are all keyed by them.
 */
#include "AccessFixture.h"

#include "LocalAccessRules.h"
#include "localserver/LocalCommentFunctions.h"
#include "localserver/LocalModerationFunctions.h"

#include "Platform.h"
#include "backend/FileStorage.h"
#include "backend/Functions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "backend/local/RuledFileStorage.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <stdexcept>

namespace accessfixture {

namespace {

// Shared by all the riders' accounts, so a uid and the name behind it are enough to sign in again
// later.
const QString password = QStringLiteral("secret-123");

QString emailOf(const QString &name)
{
    return name + QStringLiteral("@example.com");
}

// Creates the login first, because its uid becomes the id of the `users` document. It ends signed
// out, so seeding leaves no rider signed in.
QString createRider(TestPlatform &platform, const QString &name, QVariantMap extra)
{
    const QString uid = awaitTask(platform.auth->createAccount(emailOf(name), password)).uid;
    QVariantMap record{{QStringLiteral("username"), name},
                       {QStringLiteral("usernameLower"), name},
                       {QStringLiteral("role"), QStringLiteral("MEMBER")},
                       {QStringLiteral("isVerified"), false},
                       {QStringLiteral("isBanned"), false},
                       {QStringLiteral("followerCount"), qint64(0)},
                       {QStringLiteral("followingCount"), qint64(0)}};
    // Inserting a map overwrites equal keys, so `extra` wins over the defaults: mo's "MODERATOR"
    // replaces "MEMBER", while his counters stay 0.
    record.insert(extra);
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("users"), uid), record));
    platform.auth->signOut();
    return uid;
}

// Stores seed data through `platform.database` and not through `clientDatabase()`, on which the
// rules are registered. It waits for the write, so later steps can rely on the document.
void put(TestPlatform &platform, const QString &path, const QVariantMap &data)
{
    awaitTask(platform.database->set(DocumentPath::parse(path), data));
}

} // namespace

Riders installAccessFixture(TestPlatform &platform)
{
    // Must come first: the client accessors used below read the current platform, and the riders'
    // accounts are created on this one.
    platform = TestPlatform::install();
    // A fixed time keeps results independent of the machine's clock. The small creation times
    // seeded below (1, 2 and 4) all lie before it.
    platform.clock->setWallTime(1'700'000'000'000);
    // The reference casts throw std::bad_cast if the client backend is not the ruled kind, so a
    // wrongly assembled platform stops here and does not run tests without rules.
    registerLocalAccessRules(dynamic_cast<RuledDocumentDatabase &>(clientDatabase()),
                             dynamic_cast<RuledFileStorage &>(clientFiles()), *platform.functions, *platform.database,
                             *platform.auth, *platform.settings, *platform.clock);
    registerLocalModerationFunctions(*platform.functions, *platform.database, *platform.clock, platform.storage);
    registerLocalCommentFunctions(*platform.functions, *platform.database, *platform.clock, *platform.storage, nullptr);

    Riders riders;
    riders.ana = createRider(platform, QStringLiteral("ana"), {{QStringLiteral("followListVisibility"), QStringLiteral("FOLLOWERS")},
                                                               {QStringLiteral("bio"), QStringLiteral("Hallo")}});
    riders.ben = createRider(platform, QStringLiteral("ben"), {});
    riders.mo = createRider(platform, QStringLiteral("mo"), {{QStringLiteral("role"), QStringLiteral("MODERATOR")},
                                                             {QStringLiteral("isModerator"), true}});
    riders.ada = createRider(platform, QStringLiteral("ada"), {{QStringLiteral("role"), QStringLiteral("ADMIN")}});
    riders.cy = createRider(platform, QStringLiteral("cy"), {});
    const QString ana = riders.ana;

    // Author fields shared by the post, the comment and the short; each copies this map and then
    // adds its own fields.
    const QVariantMap author{{QStringLiteral("authorUid"), ana},
                             {QStringLiteral("authorUsername"), QStringLiteral("ana")},
                             {QStringLiteral("authorIsVerified"), false}};
    QVariantMap post = author;
    // The counters agree with the seeded data: one comment, c1, is stored under p1, and no likes
    // match the empty `likedUids`.
    post.insert({{QStringLiteral("type"), QStringLiteral("image")},
                 {QStringLiteral("text"), QStringLiteral("Tour")},
                 {QStringLiteral("likeCount"), qint64(0)},
                 {QStringLiteral("commentCount"), qint64(1)},
                 {QStringLiteral("likedUids"), QVariantList()},
                 {QStringLiteral("createdAtEpochMillis"), qint64(1)},
                 {QStringLiteral("isHiddenByModerator"), false},
                 {QStringLiteral("isSpotlight"), false}});
    put(platform, QStringLiteral("posts/p1"), post);
    QVariantMap comment = author;
    comment.insert({{QStringLiteral("text"), QStringLiteral("Schön")},
                    {QStringLiteral("parentId"), QStringLiteral("p1")},
                    {QStringLiteral("createdAtEpochMillis"), qint64(2)}});
    put(platform, QStringLiteral("posts/p1/comments/c1"), comment);
    QVariantMap short_ = author;
    short_.insert({{QStringLiteral("viewCount"), qint64(3)}, {QStringLiteral("commentCount"), qint64(0)}});
    put(platform, QStringLiteral("shorts/s1"), short_);
    // Ana's own uploads, as her client stored them.
    awaitTask(platform.storage->putDataFrom(ana, QStringLiteral("posts/p1/image.jpg"), "jpeg", QStringLiteral("image/jpeg")));
    awaitTask(platform.storage->putDataFrom(ana, QStringLiteral("users/%1/avatar.jpg").arg(ana), "jpeg",
                                            QStringLiteral("image/jpeg")));

    put(platform, QStringLiteral("safetyProfiles/") + ana,
        {{QStringLiteral("firstName"), QStringLiteral("Ana")}, {QStringLiteral("bloodType"), QStringLiteral("0+")}});
    put(platform, QStringLiteral("safetyContacts/k1"),
        {{QStringLiteral("ownerUid"), ana}, {QStringLiteral("code"), QStringLiteral("123456")}});
    put(platform, QStringLiteral("safetyIncidents/i1"),
        {{QStringLiteral("ownerUid"), ana},
         {QStringLiteral("active"), true},
         {QStringLiteral("latitude"), 52.5},
         {QStringLiteral("viewTokens"), QVariantList{QStringLiteral("t1")}}});
    put(platform, QStringLiteral("safetyRelayKeys/aa11"), {{QStringLiteral("uid"), ana}});
    // The id is the blocking rider's uid, an underscore, then the blocked rider's uid. Only this
    // direction is stored: ana blocks cy, not the reverse.
    put(platform, QStringLiteral("blockedUsers/%1_%2").arg(ana, riders.cy),
        {{QStringLiteral("currentUserId"), ana}, {QStringLiteral("blockedUserId"), riders.cy}, {QStringLiteral("createdAtEpochMillis"), qint64(4)}});
    put(platform, QStringLiteral("shortUploadReservations/s2"), {{QStringLiteral("ownerUid"), ana}, {QStringLiteral("status"), QStringLiteral("processing")}});
    put(platform, QStringLiteral("contentReports/own"),
        {{QStringLiteral("reporterUid"), ana}, {QStringLiteral("targetType"), QStringLiteral("profile")}, {QStringLiteral("targetId"), riders.cy}});
    // A comment's id alone does not locate it, so the report also carries its parent: "posts",
    // "p1" and "c1" together lead to posts/p1/comments/c1.
    put(platform, QStringLiteral("contentReports/r1"),
        {{QStringLiteral("reporterUid"), riders.cy},
         {QStringLiteral("status"), QStringLiteral("OPEN")},
         {QStringLiteral("targetType"), QStringLiteral("comment")},
         {QStringLiteral("targetId"), QStringLiteral("c1")},
         {QStringLiteral("parentId"), QStringLiteral("p1")},
         {QStringLiteral("parentCollection"), QStringLiteral("posts")}});
    put(platform, QStringLiteral("appConfig/ios"), {{QStringLiteral("minimumVersion"), QStringLiteral("1.0")}});
    put(platform, QStringLiteral("localVerificationCodes/v1"), {{QStringLiteral("uid"), ana}, {QStringLiteral("code"), QStringLiteral("x")}});
    return riders;
}

// Works on its own copy of `riders`, so the new `caller` is found only in the returned value; the
// argument passed in keeps its old one.
Riders signInAs(TestPlatform &platform, Riders riders, Caller caller)
{
    platform.auth->signOut();
    switch (caller) {
    case Caller::owner:
        riders.caller = riders.ana;
        break;
    case Caller::other:
        riders.caller = riders.ben;
        break;
    case Caller::moderator:
        riders.caller = riders.mo;
        break;
    case Caller::admin:
        riders.caller = riders.ada;
        break;
    // Returns before `signInUid`, which would take the empty uid for an unmatched one and sign in
    // cy.
    case Caller::signedOut:
        riders.caller.clear();
        return riders;
    }
    signInUid(platform, riders, riders.caller);
    return riders;
}

// Turns the uid back into the name its login was made from. A uid that matches none of the first
// four riders signs in cy, so pass only ids from this fixture. `riders.caller` is left as it was.
void signInUid(TestPlatform &platform, const Riders &riders, const QString &uid)
{
    const QString name = uid == riders.ana ? QStringLiteral("ana")
        : uid == riders.ben                ? QStringLiteral("ben")
        : uid == riders.mo                 ? QStringLiteral("mo")
        : uid == riders.ada                ? QStringLiteral("ada")
                                           : QStringLiteral("cy");
    platform.auth->signOut();
    awaitTask(platform.auth->signInWithPassword(emailOf(name), password));
}

// Looks the backend up on each call, so it follows whichever platform is current; fetch it again
// after installing another fixture.
DocumentDatabase &clientDatabase()
{
    return *Platform::current().backend().database;
}

FileStorage &clientFiles()
{
    return *Platform::current().backend().storage;
}

Functions &clientFunctions()
{
    return *Platform::current().backend().functions;
}

// Separates three outcomes: success gives an empty optional, a refusal gives its error, and
// anything else throws. An exception that is not a BackendError passes through unchanged.
std::optional<BackendError> refusalOf(QCoro::Task<> task)
{
    TaskProbe<void> probe(std::move(task));
    // Checked before `failed()`, because a request still pending has not failed yet and would
    // otherwise count as allowed.
    if (!probe.waitDone())
        throw std::runtime_error("the request did not finish");
    if (!probe.failed())
        return std::nullopt;
    // Rethrowing the stored exception is how its concrete type, and with it the error code, is
    // recovered.
    try {
        std::rethrow_exception(probe.error());
    } catch (const BackendError &error) {
        // A function refuses a caller who is not signed in before it looks at roles.
        if (error.code() == static_cast<int>(BackendCode::PermissionDenied)
            || error.code() == static_cast<int>(BackendCode::Unauthenticated))
            return error;
        // Thrown from inside the handler, so it leaves the function. Domain, code and message go
        // into the text because the original error type is lost here.
        throw std::runtime_error(("not a refusal: " + error.domain() + u' ' + QString::number(error.code()) + u' '
                                  + error.message())
                                     .toStdString());
    }
}

// Reads from `platform.database` and not through the client, so a test can check what a request
// left behind whoever is signed in. Only the data is returned, without the snapshot's `exists`
// flag.
QVariantMap storedAt(TestPlatform &platform, const QString &path)
{
    return awaitTask(platform.database->getDocument(DocumentPath::parse(path))).data;
}

} // namespace accessfixture
