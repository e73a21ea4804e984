/*
 * Registers pictures of a rider's profile, the follow lists and the follow pill. The profile and
 * list screens share prepareMara, which creates two accounts, stores Mara's profile and optionally
 * a friend request and content, and returns the uid that the view is given. Single states are made
 * by small changes after or around that call: a withheld load, an injected read failure, an
 * unknown uid or a block document. The pill screens need no backend data and pass one property.
 */
#include "../ScreenRegistry.h"

#include "localserver/LocalFriendFunctions.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

namespace {
namespace SCREENS_FILE {

const QUrl profileView(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/UserProfileView.qml"));
const QUrl followListView(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/FollowListView.qml"));
const QUrl followPill(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/FollowPill.qml"));

void store(TestPlatform &platform, const QString &path, const QVariantMap &data)
{
    awaitFixture(platform.database->set(DocumentPath::parse(path), data));
}

// Lena signed in, and Mara's profile with a bio, badges, interests and, `withContent`, a grid of
// posts and videos. Returns Mara's uid.
QString prepareMara(RenderContext &context, const QString &friendStatus = QStringLiteral("INCOMING"),
                    bool withContent = true)
{
    TestPlatform &platform = context.platform;
    registerLocalFriendFunctions(*platform.functions, *platform.database, *platform.clock);
    const QString mara = awaitFixture(platform.auth->createAccount(QStringLiteral("mara@example.com"),
                                                                   QStringLiteral("secret-123")))
                             .uid;
    // The two counts are plain stored numbers, not sums over follower documents; the follower list
    // below stores five followers while this still says 128. The bio mixes an ampersand, a link
    // and markup in one text.
    store(platform, QStringLiteral("users/") + mara,
          {{QStringLiteral("username"), QStringLiteral("mara_rides")},
           {QStringLiteral("isVerified"), true},
           {QStringLiteral("bio"), QStringLiteral("Simson S51 & E-Roller. Touren rund um Leipzig – "
                                                 "Treffpunkte auf https://roller-treff.example/leipzig <b>jeden</b> Sonntag.")},
           {QStringLiteral("followerCount"), qint64(128)},
           {QStringLiteral("followingCount"), qint64(42)},
           {QStringLiteral("vehicleCategories"), QVariantList{QStringLiteral("SIMSON"), QStringLiteral("E_SCOOTER")}},
           {QStringLiteral("profileBadges"),
            QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("b1")}, {QStringLiteral("name"), QStringLiteral("Tourguide")}},
                         QVariantMap{{QStringLiteral("id"), QStringLiteral("b2")}, {QStringLiteral("name"), QStringLiteral("Schrauberin")}}}}});
    // Created after Mara's account so that Lena is the one signed in at the end: `blocked` reads
    // currentAccount() as Lena.
    const QString lena = awaitFixture(platform.auth->createAccount(QStringLiteral("lena@example.com"),
                                                                   QStringLiteral("secret-123")))
                             .uid;
    store(platform, QStringLiteral("users/") + lena, {{QStringLiteral("username"), QStringLiteral("lena")}});
    if (friendStatus == QStringLiteral("INCOMING")) {
        // The smaller uid goes first, so a pair has one key whoever asks: `a` and `b` give `a_b`
        // in both directions. The direction is in `requesterUid`, and Mara there makes the request
        // incoming for Lena. Any status other than INCOMING stores no relation.
        store(platform, QStringLiteral("friendRelations/") + (mara < lena ? mara + QLatin1Char('_') + lena : lena + QLatin1Char('_') + mara),
              {{QStringLiteral("members"), QVariantList{mara, lena}},
               {QStringLiteral("requesterUid"), mara},
               {QStringLiteral("status"), QStringLiteral("PENDING")}});
    }
    if (!withContent)
        return mara;
    const QStringList texts{QStringLiteral("Sonnenaufgang am Stausee"), QStringLiteral("Neue Reifen montiert"),
                            QStringLiteral("Kette gespannt, läuft wieder rund"), QStringLiteral("Ausfahrt nach Grimma")};
    for (int i = 0; i < texts.size(); ++i) {
        // Likes run 1, 4, 7, 10 and creation times 1000 to 1003, so the last text is the newest.
        // Only `p2` is in the spotlight.
        store(platform, QStringLiteral("posts/p%1").arg(i),
              {{QStringLiteral("authorUid"), mara},
               {QStringLiteral("type"), QStringLiteral("TEXT")},
               {QStringLiteral("text"), texts.at(i)},
               {QStringLiteral("likeCount"), qint64(3 * i + 1)},
               {QStringLiteral("isSpotlight"), i == 2},
               {QStringLiteral("createdAtEpochMillis"), qint64(1'000 + i)}});
    }
    for (int i = 0; i < 3; ++i) {
        // Views are 240, 480 and 720. The times 900 to 902 make each video older than the oldest
        // post, at 1000, which fixes the order if both are sorted together.
        store(platform, QStringLiteral("shorts/v%1").arg(i),
              {{QStringLiteral("authorUid"), mara},
               {QStringLiteral("caption"), QStringLiteral("Kurvenfahrt %1").arg(i + 1)},
               {QStringLiteral("viewCount"), qint64(240 * (i + 1))},
               {QStringLiteral("likeCount"), qint64(5)},
               {QStringLiteral("processingStatus"), QStringLiteral("ready")},
               {QStringLiteral("createdAtEpochMillis"), qint64(900 + i)}});
    }
    return mara;
}

const ScreenRegistration loaded({
    QStringLiteral("profile-rider"),
    profileView,
    [](RenderContext &context) { return QVariantMap{{QStringLiteral("uid"), prepareMara(context)}}; },
});

// A rider who has published nothing yet.
const ScreenRegistration empty({
    QStringLiteral("profile-rider-empty"),
    profileView,
    [](RenderContext &context) {
        return QVariantMap{{QStringLiteral("uid"), prepareMara(context, QStringLiteral("NONE"), false)}};
    },
});

const ScreenRegistration loading({
    QStringLiteral("profile-rider-loading"),
    profileView,
    [](RenderContext &context) {
        // Mara's data is stored as usual; `loadsOnShow` set to false is what keeps the view from
        // fetching it.
        return QVariantMap{{QStringLiteral("uid"), prepareMara(context)}, {QStringLiteral("loadsOnShow"), false}};
    },
});

const ScreenRegistration failed({
    QStringLiteral("profile-rider-error"),
    profileView,
    [](RenderContext &context) {
        const QString mara = prepareMara(context);
        // Injected after the fixtures are stored, and aimed at reads of Mara's user document, so
        // it is the profile itself that fails to load.
        context.platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("users/") + mara,
                                                 BackendCode::Unavailable, 10);
        return QVariantMap{{QStringLiteral("uid"), mara}};
    },
});

const ScreenRegistration missing({
    QStringLiteral("profile-rider-missing"),
    profileView,
    [](RenderContext &context) {
        // Called for the signed-in Lena and the registered functions; the returned uid is dropped,
        // since the screen asks for one that has no users document.
        prepareMara(context);
        return QVariantMap{{QStringLiteral("uid"), QStringLiteral("deletedRider")}};
    },
});

const ScreenRegistration blocked({
    QStringLiteral("profile-rider-blocked"),
    profileView,
    [](RenderContext &context) {
        const QString mara = prepareMara(context, QStringLiteral("NONE"));
        const QString lena = context.platform.auth->currentAccount()->uid;
        // Lena is the one who blocks, so her uid comes first. This key is directional and must not
        // be sorted like the one in `friendRelations`.
        store(context.platform, QStringLiteral("blockedUsers/") + lena + QLatin1Char('_') + mara,
              {{QStringLiteral("currentUserId"), lena},
               {QStringLiteral("blockedUserId"), mara},
               {QStringLiteral("createdAtEpochMillis"), qint64(1)}});
        return QVariantMap{{QStringLiteral("uid"), mara}};
    },
});

// Mara's followers, sorted by name.
const ScreenRegistration followers({
    QStringLiteral("profile-follower-list"),
    followListView,
    [](RenderContext &context) {
        const QString mara = prepareMara(context);
        int n = 0;
        // The names are stored out of order, with mixed case and an accent, so the sorting shows.
        // `n` rises before use, giving `f1` to `f5` and the verified mark to `f2`, "émile". The
        // follower "lena" is a separate document, `f5`, not the signed-in account.
        for (const QString &name : {QStringLiteral("Zoe"), QStringLiteral("émile"), QStringLiteral("bob"),
                                    QStringLiteral("alice"), QStringLiteral("lena")}) {
            const QString uid = QStringLiteral("f%1").arg(++n);
            store(context.platform, QStringLiteral("users/") + uid,
                  {{QStringLiteral("username"), name}, {QStringLiteral("isVerified"), n == 2}});
            // The follower document holds just a time; the name has to come from `users/` under
            // the same uid, so both are needed for a complete row.
            store(context.platform, QStringLiteral("users/%1/followers/%2").arg(mara, uid),
                  {{QStringLiteral("createdAtEpochMillis"), qint64(n)}});
        }
        return QVariantMap{{QStringLiteral("ownerUid"), mara}, {QStringLiteral("kind"), QStringLiteral("Follower")}};
    },
});

const ScreenRegistration following({
    QStringLiteral("profile-following-list-empty"),
    followListView,
    [](RenderContext &context) {
        // No followed riders are stored for Mara, so the list is empty although her profile counts
        // 42.
        return QVariantMap{{QStringLiteral("ownerUid"), prepareMara(context)}, {QStringLiteral("kind"), QStringLiteral("Gefolgt")}};
    },
});

const ScreenRegistration pillFollow({
    QStringLiteral("profile-follow-pill"),
    followPill,
    [](RenderContext &) { return QVariantMap{{QStringLiteral("following"), false}}; },
    QSize(140, 60),
    20,
});

const ScreenRegistration pillFollowing({
    QStringLiteral("profile-follow-pill-following"),
    followPill,
    [](RenderContext &) { return QVariantMap{{QStringLiteral("following"), true}}; },
    QSize(140, 60),
    20,
});

} // namespace SCREENS_FILE
} // namespace
