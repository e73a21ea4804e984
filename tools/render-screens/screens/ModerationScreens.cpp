/*
 * Prepares the moderation console and the detail pages of single reports. Each screen calls
 * prepareCommunity(), which signs in an administrator and stores riders, a post with a comment,
 * and three open reports about them. The screens then differ in the view and in the values
 * returned for it. The detail pages also get a row from reportRow(), whose id, type and reason
 * have to agree with a report stored by prepareCommunity().
 */
#include "../ScreenRegistry.h"

#include "localserver/LocalModerationFunctions.h"
#include "session/AuthRepository.h"
#include "session/AuthViewModel.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>

namespace {
namespace SCREENS_FILE {

const QUrl console(QStringLiteral("qrc:/qt/qml/Quillmere/Moderation/console/qml/AdminView.qml"));
const QUrl detail(QStringLiteral("qrc:/qt/qml/Quillmere/Moderation/console/qml/ReportedContentDetailView.qml"));

void store(TestPlatform &platform, const QString &path, const QVariantMap &data)
{
    awaitFixture(platform.database->set(DocumentPath::parse(path), data));
}

void storeRider(TestPlatform &platform, const QString &uid, const QString &username, QVariantMap fields = {})
{
    fields.insert(QStringLiteral("username"), username);
    fields.insert(QStringLiteral("usernameLower"), username.toLower());
    if (!fields.contains(QStringLiteral("email")))
        fields.insert(QStringLiteral("email"), username.toLower() + QStringLiteral("@example.com"));
    store(platform, QStringLiteral("users/") + uid, fields);
}

// The administrator signed in, the local moderation functions answering, and some riders, items
// and open reports in the database.
void prepareCommunity(RenderContext &context)
{
    TestPlatform &platform = context.platform;
    registerLocalModerationFunctions(*platform.functions, *platform.database, *platform.clock);
    const QString email = QStringLiteral("admin@example.com");
    // The address is listed as an administrator's before the account exists, so the setting is
    // already in place when the session first sees this user.
    platform.settings->setValue(AuthRepository::adminEmailsSettingKey, QStringList{email});
    const QString uid = awaitFixture(platform.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
    platform.auth->markEmailVerified(uid);
    // The reload follows the marking so that the signed-in user is read again with the verified
    // address.
    awaitFixture(platform.auth->reload());
    // The record is stored under the uid of the account just created, which ties the ADMIN role to
    // the signed-in user. The other riders have fixed ids and no account.
    storeRider(platform, uid, QStringLiteral("Quillmere"), {{QStringLiteral("role"), QStringLiteral("ADMIN")}, {QStringLiteral("email"), email}});

    storeRider(platform, QStringLiteral("mara"), QStringLiteral("mara_rides"),
               {{QStringLiteral("isVerified"), true}, {QStringLiteral("isModerator"), true},
                {QStringLiteral("profileBadges"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("b1")},
                                                                           {QStringLiteral("name"), QStringLiteral("Schrauber")}}}}});
    storeRider(platform, QStringLiteral("ben"), QStringLiteral("ben_e_bike"), {{QStringLiteral("isBanned"), true}});
    // The tags are part of the name and are stored unchanged, also as the comment's author below,
    // so a view that interprets markup would show them as bold text.
    storeRider(platform, QStringLiteral("troll"), QStringLiteral("<b>troll</b>"));

    store(platform, QStringLiteral("posts/p1"),
          {{QStringLiteral("authorUid"), QStringLiteral("mara")}, {QStringLiteral("authorUsername"), QStringLiteral("mara_rides")},
           {QStringLiteral("text"), QStringLiteral("Erste Ausfahrt mit dem neuen Roller – 42 km ohne Ladepause!")}});
    // The comment lies beneath its post, so its own id is not enough to find it. This is why
    // report r2 also carries a parent.
    store(platform, QStringLiteral("posts/p1/comments/c1"),
          {{QStringLiteral("authorUid"), QStringLiteral("troll")}, {QStringLiteral("authorUsername"), QStringLiteral("<b>troll</b>")},
           {QStringLiteral("text"), QStringLiteral("Lahmer Roller, <i>verkauf</i> ihn lieber.")}});

    // Writes one open report by ben_e_bike. `extra` is a copy that the common fields are merged
    // into; they replace equal keys, so `extra` can add fields but cannot change the status or the
    // reporter.
    const auto report = [&](const QString &id, const QString &type, const QString &target, const QString &reason,
                            const QString &excerpt, qint64 at, QVariantMap extra = {}) {
        extra.insert({{QStringLiteral("reporterUid"), QStringLiteral("ben")},
                      {QStringLiteral("reporterUsername"), QStringLiteral("ben_e_bike")},
                      {QStringLiteral("targetType"), type},
                      {QStringLiteral("targetId"), target},
                      {QStringLiteral("reason"), reason},
                      {QStringLiteral("excerpt"), excerpt},
                      {QStringLiteral("status"), QStringLiteral("OPEN")},
                      {QStringLiteral("createdAtEpochMillis"), at}});
        store(platform, QStringLiteral("contentReports/") + id, extra);
    };
    // The times 3, 2 and 1 are only there for the order: r1 is the newest report and r3 the
    // oldest.
    report(QStringLiteral("r1"), QStringLiteral("post"), QStringLiteral("p1"), QStringLiteral("Werbung"),
           QStringLiteral("Erste Ausfahrt mit dem neuen Roller – 42 km ohne Ladepause!"), 3);
    // parentCollection and parentId lead to posts/p1, and together with the target c1 they name
    // the comment stored above.
    report(QStringLiteral("r2"), QStringLiteral("comment"), QStringLiteral("c1"), QStringLiteral("Beleidigung"),
           QStringLiteral("Lahmer Roller, <i>verkauf</i> ihn lieber."), 2,
           {{QStringLiteral("parentId"), QStringLiteral("p1")}, {QStringLiteral("parentCollection"), QStringLiteral("posts")}});
    // A profile report points at a rider's uid and has no text to quote, so its excerpt is empty.
    report(QStringLiteral("r3"), QStringLiteral("profile"), QStringLiteral("troll"), QStringLiteral("Unangemessenes Profil"),
           QString(), 1);

    // The console reads the signed-in role from the session.
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    // The user arrives in the session asynchronously. Without the wait the view could be built
    // while nobody is signed in, and the administrator's controls would depend on timing.
    waitForFixture([&] { return session.hasCurrentUser(); });
}

// Builds the row that is handed to a detail page directly, without reading the database. The
// reporter is fixed because the three stored reports all come from ben_e_bike, and the excerpt
// stays empty even for r1 and r2, whose stored reports have one.
QVariantMap reportRow(const QString &id, const QString &type, const QString &reason)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("type"), type}, {QStringLiteral("reporter"), QStringLiteral("ben_e_bike")},
            {QStringLiteral("reason"), reason}, {QStringLiteral("excerpt"), QString()}};
}

// The report queue of the administrator: a post, a comment and a profile.
const ScreenRegistration queue({
    QStringLiteral("moderation-report-queue"),
    console,
    [](RenderContext &context) {
        prepareCommunity(context);
        // The same view serves the queue and the user console; this value is the only difference
        // between the two screens.
        return QVariantMap{{QStringLiteral("reportsOnly"), true}};
    },
});

// The administrator's user console: the administrator, a verified moderator with a badge, a banned
// rider and a name that looks like markup.
const ScreenRegistration users({
    QStringLiteral("moderation-user-console"),
    console,
    [](RenderContext &context) {
        prepareCommunity(context);
        return QVariantMap{};
    },
});

const ScreenRegistration postDetail({
    QStringLiteral("moderation-detail-post"),
    detail,
    [](RenderContext &context) {
        prepareCommunity(context);
        return QVariantMap{{QStringLiteral("report"), reportRow(QStringLiteral("r1"), QStringLiteral("post"), QStringLiteral("Werbung"))},
                           {QStringLiteral("canBan"), true}};
    },
});

const ScreenRegistration commentDetail({
    QStringLiteral("moderation-detail-comment"),
    detail,
    [](RenderContext &context) {
        prepareCommunity(context);
        // The one detail page with canBan false, so the page is also pictured for somebody who may
        // not ban.
        return QVariantMap{{QStringLiteral("report"), reportRow(QStringLiteral("r2"), QStringLiteral("comment"), QStringLiteral("Beleidigung"))},
                           {QStringLiteral("canBan"), false}};
    },
});

const ScreenRegistration profileDetail({
    QStringLiteral("moderation-detail-profile"),
    detail,
    [](RenderContext &context) {
        prepareCommunity(context);
        return QVariantMap{{QStringLiteral("report"), reportRow(QStringLiteral("r3"), QStringLiteral("profile"), QStringLiteral("Unangemessenes Profil"))},
                           {QStringLiteral("canBan"), true}};
    },
});

} // namespace SCREENS_FILE
} // namespace
