/*
 * Registers pictures of three administrator views: community tools, partner applications and
 * safety control. Each file-level ScreenRegistration hands over a name, a view URL and a function
 * that fills the context's local backend and returns start properties for the view. Those
 * functions all begin with preparePartnerAdmin, directly or through prepareSafetyAdmin, because it
 * registers the backend functions and creates the account. Stored times are counted back from the
 * platform's clock or are small fixed numbers. The safety screens also need a timer that opens
 * their panels once the view exists.
 */
#include "../ScreenRegistry.h"

#include "applications/PartnerApplicationsModel.h"
#include "localserver/LocalCommunityFunctions.h"
#include "localserver/LocalPartnerFunctions.h"
#include "safetyadmin/SafetyAdminPanelsModel.h"
#include "session/AuthViewModel.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace {
namespace SCREENS_FILE {

const QUrl communityTools(QStringLiteral("qrc:/qt/qml/Quillmere/Partners/qml/CommunityToolsView.qml"));
const QUrl applications(QStringLiteral("qrc:/qt/qml/Quillmere/Partners/qml/PartnerApplicationsView.qml"));
const QUrl safetyControl(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyControlView.qml"));

void storePartnerDocument(TestPlatform &platform, const QString &path, const QVariantMap &data)
{
    // The write is awaited, not just started, so a screen that reads on its first appearance finds
    // the document.
    awaitFixture(platform.database->set(DocumentPath::parse(path), data));
}

// The administrator signed in, with the local community and partner functions answering.
QString preparePartnerAdmin(RenderContext &context)
{
    TestPlatform &platform = context.platform;
    registerLocalCommunityFunctions(*platform.functions, *platform.database, *platform.storage, *platform.clock);
    registerLocalPartnerFunctions(*platform.functions, *platform.database, *platform.clock);
    // The uid is known only once the account exists, and the document holding the ADMIN role is
    // keyed by it, so the account has to come first.
    const QString uid = awaitFixture(platform.auth->createAccount(QStringLiteral("admin@example.com"), QStringLiteral("secret-123"))).uid;
    storePartnerDocument(platform, QStringLiteral("users/") + uid,
                         {{QStringLiteral("username"), QStringLiteral("quillmere")}, {QStringLiteral("role"), QStringLiteral("ADMIN")}});
    // No thumbnails from the internet in pictures: the black ground and the play symbol show.
    platform.settings->setValue(PartnerApplicationsModel::thumbnailHostKey, QStringLiteral("thumbnails.invalid"));
    return uid;
}

// Fixed ids and the creation times 1, 2 and 3 give the same order at every render. badgesForRider
// refers to `b2`; renaming it here would leave that rider with an award matching no stored badge.
void storeBadges(TestPlatform &platform)
{
    storePartnerDocument(platform, QStringLiteral("profileBadges/b1"),
                         {{QStringLiteral("name"), QStringLiteral("Schrauberkönigin")}, {QStringLiteral("createdAtEpochMillis"), 1}});
    storePartnerDocument(platform, QStringLiteral("profileBadges/b2"),
                         {{QStringLiteral("name"), QStringLiteral("Tourenfahrer 2026")}, {QStringLiteral("createdAtEpochMillis"), 2}});
    storePartnerDocument(platform, QStringLiteral("profileBadges/b3"),
                         {{QStringLiteral("name"), QStringLiteral("Pannenhelfer")}, {QStringLiteral("createdAtEpochMillis"), 3}});
}

const ScreenRegistration nameMode({
    QStringLiteral("partners-community-name"),
    communityTools,
    [](RenderContext &context) {
        preparePartnerAdmin(context);
        // 23 hours are 82,800,000 ms, so the last name change lies one hour short of a full day
        // back. Counting from the platform clock keeps that distance the same whenever the screen
        // is rendered.
        const qint64 changed = context.platform.clock->nowMs() - 23LL * 3'600'000;
        return QVariantMap{{QStringLiteral("mode"), QStringLiteral("name")},
                           {QStringLiteral("user"), QVariantMap{{QStringLiteral("username"), QStringLiteral("mara_rides")},
                                                                {QStringLiteral("displayName"), QStringLiteral("Mara")},
                                                                {QStringLiteral("displayNameChangedAtEpochMillis"), changed}}}};
    },
});

const ScreenRegistration blockedMode({
    QStringLiteral("partners-community-blocked"),
    communityTools,
    [](RenderContext &context) {
        const QString uid = preparePartnerAdmin(context);
        TestPlatform &platform = context.platform;
        storePartnerDocument(platform, QStringLiteral("users/ben"), {{QStringLiteral("username"), QStringLiteral("ben_e_bike")}});
        storePartnerDocument(platform, QStringLiteral("users/Troll"), {{QStringLiteral("username"), QStringLiteral("<b>troll</b>")}});
        // `ben` has a plain name, `Troll` one with markup in it, and `gone` has no users document,
        // so the list also meets a block whose rider cannot be looked up. The document id joins
        // both uids: for uid `u1` the first is `blockedUsers/u1_ben`, and the fields repeat the
        // two halves.
        for (const QString &blocked : {QStringLiteral("ben"), QStringLiteral("Troll"), QStringLiteral("gone")}) {
            storePartnerDocument(platform, QStringLiteral("blockedUsers/") + uid + u'_' + blocked,
                                 {{QStringLiteral("currentUserId"), uid}, {QStringLiteral("blockedUserId"), blocked}});
        }
        return QVariantMap{{QStringLiteral("mode"), QStringLiteral("blocked")},
                           {QStringLiteral("user"), QVariantMap{{QStringLiteral("username"), QStringLiteral("quillmere")}}}};
    },
});

// From the settings menu: the catalogue and the creation form.
const ScreenRegistration badgesMode({
    QStringLiteral("partners-community-badges"),
    communityTools,
    [](RenderContext &context) {
        preparePartnerAdmin(context);
        storeBadges(context.platform);
        // No `targetUid` here. The next registration passes the same mode with one, and that alone
        // tells the catalogue from a single rider's badges.
        return QVariantMap{{QStringLiteral("mode"), QStringLiteral("badges")},
                           {QStringLiteral("user"), QVariantMap{{QStringLiteral("username"), QStringLiteral("quillmere")}}}};
    },
});

// From the moderation console: one rider's badges to award and withdraw.
const ScreenRegistration badgesForRider({
    QStringLiteral("partners-community-badges-target"),
    communityTools,
    [](RenderContext &context) {
        preparePartnerAdmin(context);
        storeBadges(context.platform);
        // Mara holds `b2` out of the three stored badges, which leaves `b1` and `b3` to award and
        // one to withdraw.
        storePartnerDocument(context.platform, QStringLiteral("users/mara"),
                             {{QStringLiteral("username"), QStringLiteral("mara_rides")},
                              {QStringLiteral("profileBadgeIds"), QVariantList{QStringLiteral("b2")}}});
        return QVariantMap{{QStringLiteral("mode"), QStringLiteral("badges")}, {QStringLiteral("targetUid"), QStringLiteral("mara")}};
    },
});

// Four applications: one PENDING, one without a status, one APPROVED and one REVOKED. The three
// applications screens and prepareSafetyAdmin share them, so a change here alters several
// pictures.
void storeApplications(TestPlatform &platform)
{
    const qint64 now = platform.clock->nowMs();
    // The complete case, submitted two days ago with the address verified one hour ago. In the
    // video link the id `abc123XYZ_-` is followed by `&t=4`, which an id read to the end of the
    // string would wrongly include.
    storePartnerDocument(platform, QStringLiteral("safetyPartners/ridesafe"),
                         {{QStringLiteral("name"), QStringLiteral("RideSafe Navigator")},
                          {QStringLiteral("developerName"), QStringLiteral("Ada Schneider")},
                          {QStringLiteral("developerEmail"), QStringLiteral("dev@ridesafe.example")},
                          {QStringLiteral("platforms"), QVariantList{QStringLiteral("iOS"), QStringLiteral("Android")}},
                          {QStringLiteral("emailVerifiedAt"), now - 3'600'000},
                          {QStringLiteral("description"), QStringLiteral("Zeigt im Navigationsbildschirm an, ob der Sturzalarm aktiv ist, und startet ihn mit der Fahrt.")},
                          {QStringLiteral("website"), QStringLiteral("https://ridesafe.example")},
                          {QStringLiteral("privacyUrl"), QStringLiteral("https://ridesafe.example/privacy")},
                          {QStringLiteral("reviewVideoUrl"), QStringLiteral("https://www.youtube.com/watch?v=abc123XYZ_-&t=4")},
                          {QStringLiteral("websiteApplication"), true},
                          {QStringLiteral("status"), QStringLiteral("PENDING")},
                          {QStringLiteral("submittedAt"), now - 2 * 86'400'000LL},
                          {QStringLiteral("createdAt"), now - 2 * 86'400'000LL}});
    // The sparse case: no status, submission time, developer name, platforms or verification time,
    // only `createdAt`. The markup in the name and the `javascript:` website make visible how the
    // view treats text and links that an applicant typed.
    storePartnerDocument(platform, QStringLiteral("safetyPartners/helmcam"),
                         {{QStringLiteral("name"), QStringLiteral("HelmCam <b>Pro</b>")},
                          {QStringLiteral("developerEmail"), QStringLiteral("team@helmcam.example")},
                          {QStringLiteral("website"), QStringLiteral("javascript:alert(1)")},
                          {QStringLiteral("createdAt"), now - 86'400'000LL}});
    // Here the video id stands in the link's path, not in a query parameter as for `ridesafe`.
    storePartnerDocument(platform, QStringLiteral("safetyPartners/tourbook"),
                         {{QStringLiteral("name"), QStringLiteral("Tourbook")},
                          {QStringLiteral("developerName"), QStringLiteral("Tourbook GmbH")},
                          {QStringLiteral("developerEmail"), QStringLiteral("api@tourbook.example")},
                          {QStringLiteral("platforms"), QVariantList{QStringLiteral("Android")}},
                          {QStringLiteral("emailVerifiedAt"), now - 9 * 86'400'000LL},
                          {QStringLiteral("reviewVideoUrl"), QStringLiteral("https://youtu.be/abc123")},
                          {QStringLiteral("website"), QStringLiteral("https://tourbook.example")},
                          {QStringLiteral("websiteApplication"), true},
                          {QStringLiteral("accessEmailState"), QStringLiteral("SENT")},
                          {QStringLiteral("status"), QStringLiteral("APPROVED")},
                          {QStringLiteral("submittedAt"), now - 10 * 86'400'000LL}});
    // 30 days are 2,592,000,000 ms, more than a 32-bit int can hold (2,147,483,647), so the LL
    // suffix is needed for the product.
    storePartnerDocument(platform, QStringLiteral("safetyPartners/oldapp"),
                         {{QStringLiteral("name"), QStringLiteral("Alte App")}, {QStringLiteral("status"), QStringLiteral("REVOKED")},
                          {QStringLiteral("createdAt"), now - 30 * 86'400'000LL}});
}

const ScreenRegistration applicationsOpen({
    QStringLiteral("partners-applications-open"),
    applications,
    [](RenderContext &context) {
        preparePartnerAdmin(context);
        storeApplications(context.platform);
        // `filter` is not set, so the view's own starting value applies. The next two
        // registrations use the same data and differ only in this number.
        return QVariantMap{};
    },
});

const ScreenRegistration applicationsApproved({
    QStringLiteral("partners-applications-approved"),
    applications,
    [](RenderContext &context) {
        preparePartnerAdmin(context);
        storeApplications(context.platform);
        return QVariantMap{{QStringLiteral("filter"), 1}};
    },
});

const ScreenRegistration applicationsDeclined({
    QStringLiteral("partners-applications-declined"),
    applications,
    [](RenderContext &context) {
        preparePartnerAdmin(context);
        storeApplications(context.platform);
        return QVariantMap{{QStringLiteral("filter"), 2}};
    },
});

// Opens both panels once the screen exists, as the administrator would.
void openSafetyPanelsSoon(int attempts = 20)
{
    // The view does not exist yet while its fixture is prepared, so this looks for it after 10 ms
    // and otherwise schedules itself again with one attempt fewer. Starting from 20 gives at most
    // 21 looks, the last with `attempts` at 0, over at least 210 ms. Then it gives up without a
    // message and the panels are not toggled.
    QTimer::singleShot(10, [attempts] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            // The screen is the window's item, not its child object: search below each item.
            const QList<QQuickItem *> screens = quick ? quick->contentItem()->childItems() : QList<QQuickItem *>();
            for (QQuickItem *screen : screens) {
                // findChild searches all QObject descendants and gives null if there is no match.
                // A model whose vm() is still null counts as not ready and leads to another
                // attempt.
                SafetyAdminPanelsModel *panels = screen->findChild<SafetyAdminPanelsModel *>();
                if (panels && panels->vm()) {
                    panels->startTogglePartners();
                    // `panels` is also the timer's context object: if the model is destroyed
                    // within the 20 ms, the call is dropped and the captured pointer is never
                    // used.
                    QTimer::singleShot(20, panels, [panels] { panels->startToggleSafety(); });
                    // Leaves the whole callback, past the rescheduling below. Another round would
                    // start both toggles a second time.
                    return;
                }
            }
        }
        if (attempts > 0)
            openSafetyPanelsSoon(attempts - 1);
    });
}

void prepareSafetyAdmin(RenderContext &context)
{
    preparePartnerAdmin(context);
    TestPlatform &platform = context.platform;
    storeApplications(platform);
    storePartnerDocument(platform, QLatin1String(localSafetyAdminSettingsPath),
                         {{QStringLiteral("enabled"), true},
                          {QStringLiteral("autoDetectionEnabled"), false},
                          {QStringLiteral("deviceTestsAccepted"), true},
                          {QStringLiteral("privacyReviewAccepted"), true},
                          {QStringLiteral("storeReviewAccepted"), false},
                          {QStringLiteral("privacyUrl"), QStringLiteral("https://quillmere.app/datenschutz")},
                          {QStringLiteral("termsUrl"), QString()}});
    // Comes last so that the limited attempts are not used up while documents are still being
    // stored.
    openSafetyPanelsSoon();
}

const ScreenRegistration safetyPanelsLoaded({
    QStringLiteral("partners-safety-admin-panels"),
    safetyControl,
    [](RenderContext &context) {
        prepareSafetyAdmin(context);
        return QVariantMap{};
    },
});

// Nothing saved yet: the panel shows the machine's defaults, which riders get.
const ScreenRegistration safetyPanelsFresh({
    QStringLiteral("partners-safety-admin-panels-fresh"),
    safetyControl,
    [](RenderContext &context) {
        // Unlike prepareSafetyAdmin, this stores neither applications nor a settings document, so
        // the administrator's own user document is all the fixture writes.
        preparePartnerAdmin(context);
        openSafetyPanelsSoon();
        return QVariantMap{};
    },
});

// The enablement could not be read: its switches stay off and "Freigabe speichern" stays disabled.
const ScreenRegistration safetyPanelsFailed({
    QStringLiteral("partners-safety-admin-panels-failed"),
    safetyControl,
    [](RenderContext &context) {
        prepareSafetyAdmin(context);
        // Set after prepareSafetyAdmin, which registers the local functions, so that no
        // registration there can replace this handler. The settings document is stored all the
        // same, but the call throws before reading it.
        context.platform.functions->setHandler(QStringLiteral("getSafetyAdminSettings"),
                                               LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                                   throw BackendError(ErrorDomain::functions, BackendCode::Unavailable,
                                                                      QStringLiteral("Der Dienst ist gerade nicht erreichbar."));
                                               }));
        return QVariantMap{};
    },
});

} // namespace SCREENS_FILE
} // namespace
