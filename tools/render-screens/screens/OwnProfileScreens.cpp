/*
 * Prepares the signed-in rider's own profile, its editors, the settings menu, and the privacy and
 * vehicle pages. signInLena() is the base: it registers the account functions, signs in, updates
 * the user record and waits until the session shows it. prepareOwnProfile() builds on it with a
 * banner, posts, videos and running uploads. Database writes and the session's copy of the record
 * are separate, so each change that a picture depends on is followed by a wait on the session. The
 * editor screens share one profile and differ in the openEditor value.
 */
#include "../ScreenRegistry.h"
#include "FeedFixture.h"

#include "data/records/VideoUploadStatus.h"
#include "localserver/LocalAccountFunctions.h"
#include "pickers/PickedPhoto.h"
#include "session/AuthRepository.h"
#include "session/AuthViewModel.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

namespace {
namespace SCREENS_FILE {

const QUrl ownProfileView(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/ProfileView.qml"));
const QUrl profileMenuView(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/ProfileMenuView.qml"));
const QUrl privacySettingsView(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/PrivacySettingsView.qml"));
const QUrl vehicleInterestsView(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/VehicleInterestsView.qml"));

// Waits until the session's copy of the user satisfies `ready`. The predicate is called only when
// there is a user, so it may use its argument without a check. It has to test something that the
// awaited write changes, or an older copy of the record would satisfy it at once.
void waitForOwnRecord(const std::function<bool(const User &)> &ready)
{
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    waitForFixture([&] { return session.currentUser() && ready(*session.currentUser()); });
}

// Lena signed in with her record as `fields` add; `admin` makes her the administrator.
QString signInLena(RenderContext &context, const QVariantMap &fields, bool admin = false)
{
    TestPlatform &platform = context.platform;
    // The administrator's address has to be in the settings before the sign-in below, which is
    // when the session first meets this user.
    if (admin)
        platform.settings->setValue(AuthRepository::adminEmailsSettingKey, QStringList{QStringLiteral("lena@example.com")});
    registerLocalAccountFunctions(*platform.functions, *platform.auth, *platform.database, *platform.clock);
    const QString uid = feedfixture::signIn(platform);
    // username and displayName are inserted after the caller's fields and therefore win over them.
    // A caller that passed another displayName would otherwise leave the wait below without an
    // end.
    QVariantMap data = fields;
    data.insert(QStringLiteral("username"), QStringLiteral("lena"));
    // The display name marks the record that carries these fields.
    data.insert(QStringLiteral("displayName"), QStringLiteral("Lena"));
    // An update and not a set, so fields that the sign-in already stored in the record are kept.
    awaitFixture(platform.database->update(DocumentPath(QStringLiteral("users"), uid), data));
    waitForOwnRecord([](const User &user) { return user.displayName == QStringLiteral("Lena"); });
    return uid;
}

// Lena's profile: a banner, a bio, badges, counters, her posts and videos with two pins, and two
// videos on their way.
QString prepareOwnProfile(RenderContext &context, const QVariantMap &extra = {})
{
    TestPlatform &platform = context.platform;
    QVariantMap fields{{QStringLiteral("bio"), QStringLiteral("E-Roller-Pendlerin aus Dresden. Sonntags Touren an der Elbe.")},
                       {QStringLiteral("followerCount"), qint64(212)},
                       {QStringLiteral("followingCount"), qint64(87)},
                       {QStringLiteral("isVerified"), true},
                       {QStringLiteral("profileBadges"),
                        QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("b1")}, {QStringLiteral("name"), QStringLiteral("Tourguide")}}}}};
    // Equal keys in `extra` replace the defaults above, so a caller can change a single value,
    // such as the bio, and keep the rest.
    fields.insert(extra);
    const QString uid = signInLena(context, fields);
    // The storage path contains the uid, so the banner can only be stored after the sign-in, and
    // its URL needs a second update of the record.
    const QUrl banner = feedfixture::storeJpeg(platform, QStringLiteral("users/") + uid + QStringLiteral("/banner.jpg"),
                                               feedfixture::roadPicture(QSize(780, 336), QColor(0x5a7bd6), QColor(0xf2b27a), 120));
    awaitFixture(platform.database->update(DocumentPath(QStringLiteral("users"), uid), {{QStringLiteral("bannerUrl"), banner.toString()}}));
    // The display name is already set by now and would not show whether the banner has arrived, so
    // this wait looks at bannerUrl itself.
    waitForOwnRecord([](const User &user) { return user.bannerUrl.has_value(); });

    const QStringList texts{QStringLiteral("Elberadweg bis Pirna"), QStringLiteral("Neuer Akku ist drin"),
                            QStringLiteral("Regenfahrt – Tipps?")};
    // Likes run from 4 to 6 and times from 2000 to 2002, so own2 is the newest post. Only own1 is
    // a spotlight; it is the first of the two pins.
    for (int i = 0; i < texts.size(); ++i) {
        feedfixture::store(platform, QStringLiteral("posts/own%1").arg(i),
                           {{QStringLiteral("authorUid"), uid},
                            {QStringLiteral("type"), QStringLiteral("TEXT")},
                            {QStringLiteral("text"), texts.at(i)},
                            {QStringLiteral("likeCount"), qint64(4 + i)},
                            {QStringLiteral("isSpotlight"), i == 1},
                            {QStringLiteral("createdAtEpochMillis"), qint64(2'000 + i)}});
    }
    // Both videos are older than the posts, at 1500 and 1501, and already processed. ownv0 is the
    // second pin, and the views are 310 and 620.
    for (int i = 0; i < 2; ++i) {
        feedfixture::store(platform, QStringLiteral("shorts/ownv%1").arg(i),
                           {{QStringLiteral("authorUid"), uid},
                            {QStringLiteral("caption"), QStringLiteral("Morgenrunde %1").arg(i + 1)},
                            {QStringLiteral("likeCount"), qint64(9)},
                            {QStringLiteral("viewCount"), qint64(310 * (i + 1))},
                            {QStringLiteral("processingStatus"), QStringLiteral("ready")},
                            {QStringLiteral("isSpotlight"), i == 0},
                            {QStringLiteral("createdAtEpochMillis"), qint64(1'500 + i)}});
    }
    // Uploads under way are kept in this shared object and not in the database, so they are
    // entered here directly. They carry Lena's uid, and their time of 3000 makes them newer than
    // all her stored posts and videos.
    VideoUploadStatus &uploads = Platform::current().shared<VideoUploadStatus>();
    for (const auto &[id, status] : {std::pair{QStringLiteral("up1"), QStringLiteral("uploading")},
                                     std::pair{QStringLiteral("up2"), QStringLiteral("processing")}}) {
        ShortVideo video;
        video.id = id;
        video.authorUid = uid;
        video.caption = QStringLiteral("Neue Fahrt");
        video.processingStatus = status;
        video.createdAtEpochMillis = 3'000;
        uploads.update(video);
    }
    return uid;
}

// Paints a 1200 by 900 picture and returns it encoded as JPEG, because the photo source takes the
// bytes of a file and not an image.
QByteArray cropFixturePhoto()
{
    QImage photo = feedfixture::roadPicture(QSize(1200, 900), QColor(0x3d6fd6), QColor(0xf5c77e), 320);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into `bytes` and has to be open for writing before the image can
    // be saved to it.
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 90);
    return bytes;
}

const ScreenRegistration ownProfile({
    QStringLiteral("own-profile"),
    ownProfileView,
    [](RenderContext &context) {
        prepareOwnProfile(context);
        return QVariantMap();
    },
});

const ScreenRegistration ownProfileBare({
    QStringLiteral("own-profile-empty"),
    ownProfileView,
    [](RenderContext &context) {
        // Only the sign-in is done, so there is no banner, bio, post or video. The username counts
        // as changed just now, by the same clock that the account functions were given.
        signInLena(context, {{QStringLiteral("usernameChangedAtEpochMillis"), context.platform.clock->nowMs()}});
        return QVariantMap();
    },
});

const ScreenRegistration ownProfileSignedOut({
    QStringLiteral("own-profile-signed-out"),
    ownProfileView,
    [](RenderContext &) { return QVariantMap(); },
});

const ScreenRegistration usernameEditor({
    QStringLiteral("own-profile-username-editor"),
    ownProfileView,
    [](RenderContext &context) {
        prepareOwnProfile(context);
        return QVariantMap{{QStringLiteral("openEditor"), QStringLiteral("username")}};
    },
});

const ScreenRegistration bioEditor({
    QStringLiteral("own-profile-bio-editor"),
    ownProfileView,
    [](RenderContext &context) {
        prepareOwnProfile(context);
        return QVariantMap{{QStringLiteral("openEditor"), QStringLiteral("bio")}};
    },
});

// The settings menu with its log-out question over the dimmed menu.
const ScreenRegistration logoutConfirmation({
    QStringLiteral("own-profile-logout-confirmation"),
    ownProfileView,
    [](RenderContext &context) {
        prepareOwnProfile(context);
        return QVariantMap{{QStringLiteral("openEditor"), QStringLiteral("logout")}};
    },
});

const ScreenRegistration bannerActions({
    QStringLiteral("own-profile-banner-actions"),
    ownProfileView,
    [](RenderContext &context) {
        prepareOwnProfile(context);
        return QVariantMap{{QStringLiteral("openEditor"), QStringLiteral("bannerActions")}};
    },
});

const ScreenRegistration avatarCrop({
    QStringLiteral("own-profile-avatar-crop"),
    ownProfileView,
    [](RenderContext &context) {
        prepareOwnProfile(context);
        // The source is replaced before the view is told to open the cropper, so the picked photo
        // comes from the fixture's bytes. The file name in openEditor does not refer to a file
        // made here.
        PhotoPicker::current().setSource(std::make_unique<FixturePhotoSource>(cropFixturePhoto()));
        return QVariantMap{{QStringLiteral("openEditor"), QStringLiteral("avatar:file:///picked.jpg")}};
    },
});

const ScreenRegistration memberMenu({
    QStringLiteral("own-profile-menu-member"),
    profileMenuView,
    [](RenderContext &context) {
        signInLena(context, {});
        return QVariantMap();
    },
});

const ScreenRegistration adminMenu({
    QStringLiteral("own-profile-menu-admin"),
    profileMenuView,
    [](RenderContext &context) {
        signInLena(context, {}, true);
        // signInLena() waits only for the display name, which says nothing about the role. Without
        // this second wait the menu could be pictured without the administrator's entries.
        waitForOwnRecord([](const User &user) { return user.role == UserRole::admin; });
        return QVariantMap();
    },
    QSize(390, 1500),
});

const ScreenRegistration privacySettings({
    QStringLiteral("own-profile-privacy"),
    privacySettingsView,
    [](RenderContext &context) {
        // Both settings are stored explicitly and with different values, so the page shows choices
        // read from the record. The page is also given the uid, unlike the other pages here.
        const QString uid = signInLena(context, {{QStringLiteral("followListVisibility"), QStringLiteral("FOLLOWERS")},
                                                 {QStringLiteral("chatRequestsPrivacy"), QStringLiteral("NOBODY")}});
        return QVariantMap{{QStringLiteral("uid"), uid}};
    },
});

const ScreenRegistration vehicleInterests({
    QStringLiteral("own-profile-vehicle-interests"),
    vehicleInterestsView,
    [](RenderContext &context) {
        // Two categories are stored in the record so that the page opens with a selection already
        // made.
        signInLena(context, {{QStringLiteral("vehicleCategories"), QVariantList{QStringLiteral("E_SCOOTER"), QStringLiteral("SIMSON")}}});
        return QVariantMap();
    },
});

} // namespace SCREENS_FILE
} // namespace
