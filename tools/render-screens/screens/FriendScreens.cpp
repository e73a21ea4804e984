/*
 * Registers the pictures of the friends map, the friends card and the location sharing controls.
 * FriendsCast creates the riders and writes their relations and shares into the local database,
 * which the friends' functions registered beside it work on. Riders have to be added before they
 * are related or share, because both steps look up the uid by username. The button, sheet and
 * bubble at the end need no riders and get at most a few values for the view.
 */
#include "../ScreenRegistry.h"

#include "localserver/LocalFriendFunctions.h"
#include "localserver/LocalFriendLocations.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QHash>

namespace {
namespace SCREENS_FILE {

const QUrl friendsMapView(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/friends/qml/FriendsMapView.qml"));
const QUrl friendsCard(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/friends/qml/FriendsManageView.qml"));
const QUrl shareButton(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/location/qml/LocationShareButton.qml"));
const QUrl shareBubble(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/location/qml/LocationShareBubble.qml"));

// Being 64 bits wide, it also makes the products with the int minutes below 64 bits wide.
constexpr qint64 friendsMinuteMs = 60'000;

// Riders of the friends pictures, by username; the last one added is signed in.
struct FriendsCast
{
    // A reference, not a copy: the cast must not outlive the platform, though the cast itself can
    // be returned by value and still writes to the same one.
    TestPlatform &platform;
    // Looking up a name that was not added gives an empty string without an error, and the
    // document would then land under a wrong path.
    QHash<QString, QString> uids;

    void store(const QString &path, const QVariantMap &data)
    {
        awaitFixture(platform.database->set(DocumentPath::parse(path), data));
    }

    void add(const QString &username, const QString &displayName = QString())
    {
        // The username doubles as the local part of the e-mail address, so a username can be used
        // once per platform.
        const QString uid =
            awaitFixture(platform.auth->createAccount(username + QStringLiteral("@example.com"), QStringLiteral("secret-123"))).uid;
        QVariantMap user{{QStringLiteral("username"), username}};
        // Without a display name the field is left out altogether, not stored empty; Jonas and Kim
        // are such riders.
        if (!displayName.isEmpty())
            user.insert(QStringLiteral("displayName"), displayName);
        store(QStringLiteral("users/") + uid, user);
        uids.insert(username, uid);
    }

    // `from` asked `to`; `accepted` when both agreed.
    void relate(const QString &from, const QString &to, bool accepted)
    {
        const QString a = uids.value(from);
        const QString b = uids.value(to);
        // The smaller uid comes first in the document's id, so a pair has one document whoever
        // asked: for "u7" asking "u3" it is "u3_u7". The direction is kept in `requesterUid`, and
        // `members` lists the asker first, unsorted.
        store(QStringLiteral("friendRelations/") + (a < b ? a + QLatin1Char('_') + b : b + QLatin1Char('_') + a),
              {{QStringLiteral("members"), QVariantList{a, b}},
               {QStringLiteral("requesterUid"), a},
               {QStringLiteral("status"), accepted ? QStringLiteral("FRIENDS") : QStringLiteral("PENDING")}});
    }

    // `rider` shares a position taken `ageMinutes` ago for another `leftMinutes`.
    void share(const QString &rider, double latitude, double longitude, int ageMinutes, int leftMinutes)
    {
        // Both times come from one reading of the test clock. For an age of 65 and 120 minutes
        // left, the position was taken 3,900,000 ms before it and the share ends 7,200,000 ms
        // after it.
        const qint64 now = platform.clock->nowMs();
        // The uid is the document's id, so a rider has a single location document.
        store(friendLocationsCollection + QLatin1Char('/') + uids.value(rider),
              {{QStringLiteral("latitude"), latitude},
               {QStringLiteral("longitude"), longitude},
               {QStringLiteral("accuracy"), 20.0},
               {QStringLiteral("capturedAt"), double(now - ageMinutes * friendsMinuteMs)},
               {QStringLiteral("expiresAt"), now + leftMinutes * friendsMinuteMs}});
    }
};

// Lena with two friends who share around Leipzig, one open request to her and one of hers.
FriendsCast lenasFriends(RenderContext &context)
{
    TestPlatform &platform = context.platform;
    registerLocalFriendFunctions(*platform.functions, *platform.database, *platform.clock);
    FriendsCast cast{platform, {}};
    cast.add(QStringLiteral("mara_rides"), QStringLiteral("Mara Schneider"));
    cast.add(QStringLiteral("jonas"));
    cast.add(QStringLiteral("tessa"), QStringLiteral("Tessa"));
    cast.add(QStringLiteral("kim.e-bike"));
    // Added last on purpose: creating an account signs it in, and the pictures are Lena's view. A
    // rider added after her would take her place.
    cast.add(QStringLiteral("lena"));
    cast.relate(QStringLiteral("lena"), QStringLiteral("mara_rides"), true);
    cast.relate(QStringLiteral("jonas"), QStringLiteral("lena"), true);
    // The order of the names matters for a pending relation: Tessa asked Lena, while in the next
    // line Lena asked Kim.
    cast.relate(QStringLiteral("tessa"), QStringLiteral("lena"), false);
    cast.relate(QStringLiteral("lena"), QStringLiteral("kim.e-bike"), false);
    cast.share(QStringLiteral("mara_rides"), 51.3397, 12.3731, 3, 40);
    // Jonas's position is more than an hour old, yet his share still has two hours to run; Mara's
    // is three minutes old.
    cast.share(QStringLiteral("jonas"), 51.3120, 12.4150, 65, 120);
    return cast;
}

const ScreenRegistration friendsMap({
    QStringLiteral("friends-map"),
    friendsMapView,
    [](RenderContext &context) {
        // The returned cast can be dropped, because the accounts and documents stay in the
        // platform.
        lenasFriends(context);
        return QVariantMap{};
    },
});

// Lena shares her own position too: the form that ends the share.
const ScreenRegistration friendsMapSharing({
    QStringLiteral("friends-map-sharing"),
    friendsMapView,
    [](RenderContext &context) {
        FriendsCast cast = lenasFriends(context);
        // An age of 0 puts the position at the clock's present, and the share has 45 minutes left.
        cast.share(QStringLiteral("lena"), 51.3300, 12.3900, 0, 45);
        return QVariantMap{};
    },
});

// Lena blocked her friend Jonas: he stays on her card, with the note that no position passes
// between them, and his share is gone from her map.
const ScreenRegistration friendsMapBlockedFriend({
    QStringLiteral("friends-map-blocked-friend"),
    friendsMapView,
    [](RenderContext &context) {
        FriendsCast cast = lenasFriends(context);
        const QString lena = cast.uids.value(QStringLiteral("lena"));
        const QString jonas = cast.uids.value(QStringLiteral("jonas"));
        // Here the one who blocks comes first in the id, unlike in the sorted id of a friend
        // relation. The friendship and Jonas's stored share are left as they are, so the changed
        // map results from this record alone.
        cast.store(QStringLiteral("blockedUsers/") + lena + QLatin1Char('_') + jonas,
                   {{QStringLiteral("currentUserId"), lena},
                    {QStringLiteral("blockedUserId"), jonas},
                    {QStringLiteral("createdAtEpochMillis"), context.platform.clock->nowMs()}});
        return QVariantMap{};
    },
});

// Friends, but none shares now.
const ScreenRegistration friendsMapNobodyShares({
    QStringLiteral("friends-map-nobody-shares"),
    friendsMapView,
    [](RenderContext &context) {
        // Builds a smaller cast of its own, since lenasFriends would also store two running
        // shares.
        TestPlatform &platform = context.platform;
        registerLocalFriendFunctions(*platform.functions, *platform.database, *platform.clock);
        FriendsCast cast{platform, {}};
        cast.add(QStringLiteral("jonas"));
        cast.add(QStringLiteral("lena"));
        cast.relate(QStringLiteral("jonas"), QStringLiteral("lena"), true);
        return QVariantMap{};
    },
});

// No friends at all.
const ScreenRegistration friendsMapEmpty({
    QStringLiteral("friends-map-empty"),
    friendsMapView,
    [](RenderContext &context) {
        TestPlatform &platform = context.platform;
        registerLocalFriendFunctions(*platform.functions, *platform.database, *platform.clock);
        FriendsCast cast{platform, {}};
        cast.add(QStringLiteral("lena"));
        return QVariantMap{};
    },
});

// The same riders as on the map, shown by the card's own view, so friends and open requests in
// both directions appear.
const ScreenRegistration friendsCardScreen({
    QStringLiteral("friends-card"),
    friendsCard,
    [](RenderContext &context) {
        lenasFriends(context);
        return QVariantMap{};
    },
    QSize(390, 420),
    16,
});

const ScreenRegistration shareButtonScreen({
    QStringLiteral("location-share-button"),
    shareButton,
    [](RenderContext &) { return QVariantMap{}; },
    QSize(80, 80),
    20,
});

// The choice between sending once and sharing live, over the chat.
const ScreenRegistration shareSheetScreen({
    QStringLiteral("location-share-sheet"),
    shareButton,
    [](RenderContext &) { return QVariantMap{{QStringLiteral("choosing"), true}}; },
});

// The label is passed in as finished text, so it is chosen here by the picture's language. The
// comparison is exact: "de" gives the German label and anything else the English one.
const ScreenRegistration shareBubbleScreen({
    QStringLiteral("location-share-bubble"),
    shareBubble,
    [](RenderContext &context) {
        return QVariantMap{{QStringLiteral("lat"), 51.3397},
                           {QStringLiteral("lng"), 12.3731},
                           {QStringLiteral("label"), context.language == QLatin1String("de") ? QStringLiteral("In Karten öffnen")
                                                                                           : QStringLiteral("Open in Maps")}};
    },
    QSize(280, 200),
    20,
});

} // namespace SCREENS_FILE
} // namespace
