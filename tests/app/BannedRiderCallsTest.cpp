#include "AssembledApp.h"
#include "BannedRiderCalls.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The server functions a banned rider still calls, each with the reason. Every other function the
// app registers must be refused by the ban: one added later fails this test until it is placed on
// one side or the other.
const QHash<QString, const char *> &callsOpenWhileBanned()
{
    static const QHash<QString, const char *> open{
        // Reading changes nothing others see.
        {"checkUsernameAvailability", "reading"}, {"getHazardReportConfig", "reading"}, {"getHazardReports", "reading"},
        {"getOwnHazardReports", "reading"}, {"checkBunnyShortStatus", "reading"}, {"searchCommunityFeed", "reading"},
        {"getLinkPreview", "reading"}, {"getFriendStatus", "reading"}, {"listFriends", "reading"},
        {"getFriendLocations", "reading"}, {"listStories", "reading"}, {"getCommentStickerConfig", "reading"},
        {"getCommentStickerMedia", "reading"}, {"getOwnCommentStickers", "reading"}, {"getMobilityStations", "reading"},
        {"aiStatus", "reading"}, {"aiChatGet", "reading"}, {"aiChatList", "reading"},
        {"aiChatDelete", "the own assistant history, which nobody else sees"},
        // A ban never stands between a rider and an SOS, nor between a stranger's relayed SOS and its delivery.
        {"getSafetyStatus", "safety"}, {"saveSafetyPass", "safety"}, {"inviteSafetyGuardian", "safety"},
        {"inviteSafetyContact", "safety"}, {"removeSafetyContact", "safety"}, {"saveSafetyPreferences", "safety"},
        {"saveEmergencyAlertPreference", "safety"}, {"startSafetyRide", "safety"}, {"finishSafetyRide", "safety"},
        {"triggerSafetyAlert", "safety"}, {"updateSafetyLocation", "safety"}, {"stopSafetyAlert", "safety"},
        {"getReceivedSafetyAlert", "safety"}, {"getReceivedSafetyAlertEnded", "safety"},
        {"acknowledgeSafetyAlert", "a contact answering an SOS"}, {"registerSafetyRelayKey", "the relay"},
        {"unregisterSafetyRelayKeys", "the relay"}, {"relaySafetyAlert", "the relay"},
        {"stopFriendLocation", "ending a shared position"},
        // The account itself: its sign-in, consent, deletion, mail and push settings.
        {"createUserProfile", "registration (a banned account has its profile already)"},
        {"resendVerificationEmail", "the own sign-in"}, {"sendPasswordResetEmail", "the own sign-in"},
        {"deleteAccount", "the account's deletion"}, {"getLegalConsent", "consent"}, {"acceptLegalTerms", "consent"},
        {"setEmailUpdates", "the own mail preference"}, {"registerPushDevice", "push registration"},
        {"unregisterPushDevice", "push registration"},
        {"submitFeedback", "feedback, the one way left to reach the administrator"},
        // A moderator's or the administrator's own functions check their roles themselves.
        {"getOpenContentReports", "moderators' role"}, {"getReportedContent", "moderators' role"},
        {"resolveContentReport", "moderators' role"}, {"getHazardReportsAdmin", "moderators' role"},
        {"moderateHazardReport", "moderators' role"}, {"getHazardReportImage", "moderators' role"},
        {"getProfileBadges", "moderators' role"}, {"setFeedContentModeration", "moderators' role"},
        {"setModerator", "administrator's role"}, {"createProfileBadge", "administrator's role"},
        {"assignProfileBadge", "administrator's role"}, {"setProfileSpotlight", "administrator's role"},
        {"listFeedback", "administrator's role"}, {"setFeedbackStatus", "administrator's role"},
        {"aiWishReviewList", "administrator's role"}, {"aiWishReviewDecide", "administrator's role"},
        {"getSafetyPartners", "administrator's role"}, {"registerSafetyPartner", "administrator's role"},
        {"reviewSafetyPartner", "administrator's role"}, {"reissueSafetyPartnerAccessEmail", "administrator's role"},
        {"getSafetyAdminSettings", "administrator's role"}, {"saveSafetyAdminSettings", "administrator's role"},
        {"rebuildFeedSearchIndex", "administrator's role"}};
    return open;
}

// What a call of the banned rider meets: the ban, or the rule that stands in for every handler.
enum class Outcome { banned, passed, other };

const QString pastTheBan = QStringLiteral("past the ban");

Outcome outcomeOf(const QString &name)
{
    TaskProbe<QVariant> probe(Platform::current().backend().functions->call(name, {}));
    if (!probe.waitDone() || !probe.failed())
        return Outcome::other;
    try {
        std::rethrow_exception(probe.error());
    } catch (const BackendError &error) {
        if (error.code() == static_cast<int>(BackendCode::PermissionDenied) && error.message() == "Dieses Konto wurde gesperrt.")
            return Outcome::banned;
        if (error.message() == pastTheBan)
            return Outcome::passed;
    } catch (...) {
    }
    return Outcome::other;
}

} // namespace

// The app's whole registry of server functions, called by a banned rider: each is refused by the ban
// or named above as open to that rider, for its reason.
class BannedRiderCallsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    AppPlatform m_app;
    TestPlatform m_devices;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_app = installAssembledApp(m_dir->path(), m_devices);
    }

    void cleanup()
    {
        closeAssembledApp(m_app);
        m_dir.reset();
    }

    void everyFunctionIsRefusedOrOpenForAReason()
    {
        const QString uid = awaitTask(m_app.auth->createAccount("banned@example.com", "secret-123")).uid;
        awaitTask(m_app.database->set(DocumentPath("users", uid), {{"username", "banned"}, {"isBanned", true}}));
        // No handler runs: what a call would do is not the question here, only whether the ban let it by.
        auto &functions = dynamic_cast<LocalFunctions &>(*Platform::current().backend().functions);
        functions.addCallRule([](QString, CallContext) -> QCoro::Task<> {
            throw refuse(BackendCode::FailedPrecondition, pastTheBan);
            co_return;
        });

        QStringList names = functions.names();
        names.sort();
        QVERIFY(names.contains("updateDisplayName"));
        QStringList unplaced;
        for (const QString &name : std::as_const(names)) {
            const bool refused = callsRefusedWhileBanned().contains(name);
            const bool open = callsOpenWhileBanned().contains(name);
            if (refused == open) {
                unplaced.append(name);
                continue;
            }
            QVERIFY2(outcomeOf(name) == (refused ? Outcome::banned : Outcome::passed), qPrintable(name));
        }
        QVERIFY2(unplaced.isEmpty(), qPrintable("neither refused nor open: " + unplaced.join(", ")));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(BannedRiderCallsTest)
#include "BannedRiderCallsTest.moc"
