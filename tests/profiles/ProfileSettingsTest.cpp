// The settings of the own profile: the menu's rows by role and moderator flag and by which screens
// the app provides, and the privacy settings written and read back.
#include "ProfilesFixtures.h"
#include "TestRunner.h"

#include "menu/ProfileMenuRows.h"
#include "menu/ProfileMenuState.h"
#include "privacy/PrivacySettingsModel.h"

#include "ProfileMenuSlots.h"
#include "localserver/LocalAccountFunctions.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "session/AuthViewModel.h"
#include "testing/TestClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace profilesfixtures;

namespace {

// The slots that init fills and cleanup empties. They are registered outside the TestPlatform, so
// installing a new platform is not relied on to clear them.
const QStringList menuSlotNames{"chatList", "communityTools", "hazardModeration", "suggestionReview", "partnerApplications"};

// Flattens the menu into one string per group so a whole menu can be compared at once. A group of
// kind "rows" becomes its title and row ids, such as "Konto: displayName vehicleInterests";
// another kind, such as "appearance", stands for itself.
QStringList menuLayout(const QList<ProfileMenuGroup> &groups)
{
    QStringList layout;
    for (const ProfileMenuGroup &group : groups) {
        if (group.kind != QStringLiteral("rows")) {
            layout.append(group.kind);
            continue;
        }
        QStringList rows;
        for (const ProfileMenuRow &row : group.rows)
            rows.append(row.id);
        layout.append(group.title + QStringLiteral(": ") + rows.join(QLatin1Char(' ')));
    }
    return layout;
}

// Builds a user without any backend, which is enough because profileMenuGroups takes the user as
// an argument. A role text that is not recognised falls back to member.
User menuRider(const QString &role, bool isModerator)
{
    User user;
    user.uid = QStringLiteral("rider");
    user.role = userRoleFromRawValue(role).value_or(UserRole::member);
    user.isModerator = isModerator;
    return user;
}

} // namespace

// The menu layout tests call profileMenuGroups on hand-made users. The tests of ProfileMenuState
// and PrivacySettingsModel need a signed-in rider instead, so they begin with signInRider and then
// work against the local database and functions in p.
class ProfileSettingsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // Looked up on each call, so it belongs to the platform installed for the running test.
    AuthViewModel &session() { return Platform::current().shared<AuthViewModel>(); }

    // Leaves a verified rider signed in and returns the uid. The extra fields go into the rider's
    // record before the session loads it, so a model created afterwards starts from them. The
    // account functions are registered here too, so a test that wants a failing function must
    // replace its handler after this call.
    QString signInRider(QVariantMap extra = {})
    {
        registerLocalAccountFunctions(*p.functions, *p.auth, *p.database, *p.clock);
        const QString uid = addRider(p, "lena", extra);
        p.auth->markEmailVerified(uid);
        awaitTask(p.auth->reload());
        // QTRY_VERIFY leaves its function with a bare return on failure, which does not compile in
        // one that returns a QString. The lambda gives it a void function to leave; the uid is
        // still returned after a failed wait.
        [&] { QTRY_VERIFY(session().hasCurrentUser()); }();
        return uid;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage("de");
        // Placeholder addresses are enough, because these tests compare a row's address and do not
        // load the screen.
        for (const QString &name : menuSlotNames)
            ProfileMenuSlots::provide(name, QUrl(QStringLiteral("qrc:/test/") + name + QStringLiteral(".qml")));
    }

    void cleanup()
    {
        for (const QString &name : menuSlotNames)
            ProfileMenuSlots::withdraw(name);
    }

    void menuRowsFollowRoleAndModeratorFlag_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("isModerator");
        QTest::addColumn<QString>("administration");
        QTest::newRow("a member sees no administration") << "MEMBER" << false << QString();
        // Role and flag are separate: the MODERATOR role without the flag gets the same menu as a
        // member, while a MEMBER with the flag gets the moderation rows.
        QTest::newRow("the moderator role alone shows no administration") << "MODERATOR" << false << QString();
        QTest::newRow("the moderator flag shows the two moderation rows")
            << "MEMBER" << true << "Verwaltung: reportQueue hazardModeration";
        QTest::newRow("the administrator sees all seven rows, flag or not")
            << "ADMIN" << false
            << "Verwaltung: reportQueue hazardModeration suggestionReview moderationConsole communityBadges "
               "sosAdministration partnerApplications";
    }

    void menuRowsFollowRoleAndModeratorFlag()
    {
        QFETCH(QString, role);
        QFETCH(bool, isModerator);
        QFETCH(QString, administration);
        QStringList expected{"Nachrichten: chatList", "Konto: displayName vehicleInterests", "Privatsphäre: privacy blocked",
                             "appearance", "palette", "Hilfe: help"};
        // The administration group stands between help and sign-out, and is missing altogether
        // when it would have no rows.
        if (!administration.isEmpty())
            expected.append(administration);
        expected.append("signOut");
        QCOMPARE(menuLayout(profileMenuGroups(menuRider(role, isModerator))), expected);
        // The flag must neither add nor repeat rows for an administrator, so the same layout is
        // expected with it set.
        if (role == QStringLiteral("ADMIN"))
            QCOMPARE(menuLayout(profileMenuGroups(menuRider(role, true))), expected);
    }

    // An absent user gives an empty list, without even the appearance or sign-out groups.
    void nobodySignedInHasNoMenu() { QVERIFY(profileMenuGroups(std::nullopt).isEmpty()); }

    void rowsOfScreensTheAppLacksAreLeftOut()
    {
        // Empties the slots that init has just filled; the regular cleanup withdraws the same
        // names once more after the test.
        cleanup();
        // Five empty slots remove seven rows, since displayName, blocked and communityBadges go as
        // well as the four rows that share a slot's name. The messages group loses its only row
        // and disappears with its title.
        QCOMPARE(menuLayout(profileMenuGroups(menuRider("ADMIN", false))),
                 (QStringList{"Konto: vehicleInterests", "Privatsphäre: privacy", "appearance", "palette", "Hilfe: help",
                              "Verwaltung: reportQueue moderationConsole sosAdministration", "signOut"}));
    }

    void rowsOpenTheirScreensWithTheirArguments()
    {
        User admin = menuRider("ADMIN", false);
        admin.username = QStringLiteral("lena");
        // Keyed by row id, so the checks do not depend on the order of the groups. A missing id
        // would yield a default row, whose empty properties fail the comparisons of mode, uid and
        // reportsOnly below.
        QHash<QString, ProfileMenuRow> rows;
        for (const ProfileMenuGroup &group : profileMenuGroups(admin)) {
            for (const ProfileMenuRow &row : group.rows)
                rows.insert(row.id, row);
        }
        QCOMPARE(rows.value("displayName").properties.value("mode"), QVariant("name"));
        // The name screen is handed the user's data, whereas the blocked list gets a mode and no
        // user.
        QCOMPARE(rows.value("displayName").properties.value("user").toMap().value("username"), QVariant("lena"));
        QCOMPARE(rows.value("blocked").properties.value("mode"), QVariant("blocked"));
        QVERIFY(rows.value("blocked").properties.value("user").toMap().isEmpty());
        QCOMPARE(rows.value("communityBadges").properties.value("mode"), QVariant("badges"));
        // The report queue and the moderation console are told apart by this flag.
        QCOMPARE(rows.value("reportQueue").properties.value("reportsOnly"), QVariant(true));
        QCOMPARE(rows.value("moderationConsole").properties.value("reportsOnly"), QVariant(false));
        QCOMPARE(rows.value("privacy").properties.value("uid"), QVariant("rider"));
        // This address is fixed in the menu itself, while chatList below carries the one that init
        // put into its slot.
        QCOMPARE(rows.value("sosAdministration").view,
                 QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyControlView.qml")));
        QCOMPARE(rows.value("chatList").view, QUrl(QStringLiteral("qrc:/test/chatList.qml")));
    }

    void theMenuFollowsAChangeOfRole()
    {
        const QString uid = signInRider();
        ProfileMenuState menu;
        QSignalSpy changed(&menu, &ProfileMenuState::groupsChanged);
        // Collects the group titles afresh from the menu's current groups, so it can be polled
        // while the change is on its way.
        const auto kinds = [&menu] {
            QStringList titles;
            for (const QVariant &group : menu.groups())
                titles.append(group.toMap().value("title").toString());
            return titles;
        };
        QVERIFY(!kinds().contains("Verwaltung"));
        // The flag is changed in the database and not on the menu, so the test covers the whole
        // path from the stored record through the session to the menu's groups. The new group
        // arrives later, hence the polling below.
        awaitTask(p.database->update(DocumentPath("users", uid), {{"isModerator", true}}));
        QTRY_VERIFY(kinds().contains("Verwaltung"));
        // A lower bound, because one change of the record may lead to more than one signal.
        QVERIFY(changed.count() >= 1);
    }

    void privacyChoicesAreWrittenAndReadBack()
    {
        const QString uid = signInRider({{"followListVisibility", "FOLLOWERS"}});
        PrivacySettingsModel model;
        model.setUid(uid);
        QCOMPARE(model.followListVisibility(), QStringLiteral("FOLLOWERS"));
        // The test stores no value for this setting, so this is the choice a rider starts with.
        QCOMPARE(model.chatRequestsPrivacy(), QStringLiteral("EVERYONE"));
        model.setFollowListVisibility("PRIVATE");
        model.setChatRequestsPrivacy("NOBODY");
        // The setters alone write nothing that this test counts; the spy starts here so that it
        // sees just the save.
        QSignalSpy saved(&model, &PrivacySettingsModel::saved);
        awaitTask(model.save());
        QCOMPARE(saved.count(), 1);
        QVERIFY(!model.isSaving());
        QCOMPARE(stored(p, "users/" + uid).value("followListVisibility"), QVariant("PRIVATE"));
        QCOMPARE(stored(p, "users/" + uid).value("chatRequestsPrivacy"), QVariant("NOBODY"));
        // The session's listener brings them into the record; a new screen starts from there.
        QTRY_COMPARE(session().currentUser()->chatRequestsPrivacy, QStringLiteral("NOBODY"));
        PrivacySettingsModel reopened;
        reopened.setUid(uid);
        QCOMPARE(reopened.followListVisibility(), QStringLiteral("PRIVATE"));
    }

    // The model passes on a stored value as it read it, so saving an untouched screen does not
    // replace the rider's setting with a default.
    void aValueNoPickerOffersIsSentUnchanged()
    {
        const QString uid = signInRider({{"followListVisibility", "NOBODY"}});
        PrivacySettingsModel model;
        model.setUid(uid);
        awaitTask(model.save());
        QCOMPARE(stored(p, "users/" + uid).value("followListVisibility"), QVariant("NOBODY"));
    }

    void aFailedSaveKeepsTheScreenAndClearsOnRetry()
    {
        const QString uid = signInRider();
        PrivacySettingsModel model;
        model.setUid(uid);
        model.setChatRequestsPrivacy("FOLLOWERS");
        QSignalSpy saved(&model, &PrivacySettingsModel::saved);
        // The injected failure hits one write: the first save fails, and the second goes through
        // without anything being reset.
        p.database->injectFailure(DatabaseOperation::Write, "users/" + uid, BackendCode::Unavailable);
        awaitTask(model.save());
        QCOMPARE(saved.count(), 0);
        QVERIFY(!model.isSaving());
        QCOMPARE(model.errorMessage(), QStringLiteral("Die Einstellungen konnten nicht gespeichert werden. Bitte prüfe "
                                                      "deine Verbindung und versuche es erneut."));
        // The unsaved choice survives the failure, so the rider can retry without choosing again.
        QCOMPARE(model.chatRequestsPrivacy(), QStringLiteral("FOLLOWERS"));
        awaitTask(model.save());
        // The spy has been counting since before the first save, so 1 means that the failed
        // attempt announced nothing and the retry did.
        QCOMPARE(saved.count(), 1);
        QVERIFY(model.errorMessage().isEmpty());
    }

    void emailUpdatesAreReadAndWrittenOnTheServer()
    {
        const QString uid = signInRider();
        PrivacySettingsModel model;
        model.setUid(uid);
        // Until the server has answered, the model says that the choice is unknown, which is
        // different from a known "off".
        QVERIFY(!model.emailUpdatesKnown());
        awaitTask(model.loadEmailUpdates());
        QVERIFY(model.emailUpdatesKnown());
        QVERIFY(!model.emailUpdates());
        // This choice is sent at once and does not wait for save().
        awaitTask(model.setEmailUpdates(true));
        QVERIFY(model.emailUpdates());
        // A second model holds nothing from the first, so reading true here proves that the choice
        // reached the server.
        PrivacySettingsModel reopened;
        reopened.setUid(uid);
        awaitTask(reopened.loadEmailUpdates());
        QVERIFY(reopened.emailUpdates());
    }

    void aRefusedEmailChoiceFlipsBackAndSaysSo()
    {
        const QString uid = signInRider();
        PrivacySettingsModel model;
        model.setUid(uid);
        awaitTask(model.loadEmailUpdates());
        // Replaced after loading, so the model starts from a known "off" and just the write is
        // refused.
        p.functions->setHandler("setEmailUpdates",
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                    throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("offline"));
                                }));
        awaitTask(model.setEmailUpdates(true));
        // A refused write does not make the choice unknown: the switch stays, shows the last
        // confirmed value, and an error text explains why.
        QVERIFY(model.emailUpdatesKnown());
        QVERIFY(!model.emailUpdates());
        QCOMPARE(model.errorMessage(), QStringLiteral("Die E-Mail-Einstellung konnte nicht gespeichert werden."));
    }

    void anUnreadableEmailChoiceLeavesTheSwitchOut()
    {
        const QString uid = signInRider();
        // Replaced before the model loads, so the choice is never learned. Unlike a refused write,
        // a failed read gives no error text; the unknown state is the only sign.
        p.functions->setHandler("getLegalConsent",
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                    throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("offline"));
                                }));
        PrivacySettingsModel model;
        model.setUid(uid);
        awaitTask(model.loadEmailUpdates());
        QVERIFY(!model.emailUpdatesKnown());
        QVERIFY(model.errorMessage().isEmpty());
    }

    void consentAndEmailFunctionsAnswerOnlyTheSignedInRider()
    {
        // Registers the functions directly and not through signInRider, because that would sign a
        // rider in.
        registerLocalAccountFunctions(*p.functions, *p.auth, *p.database, *p.clock);
        for (const QString &name : {QStringLiteral("getLegalConsent"), QStringLiteral("setEmailUpdates")}) {
            try {
                awaitTask(Platform::current().backend().functions->call(name, {{"enabled", true}}));
                // Reached just when the call returns normally; a refusal jumps to the catch block,
                // where the code must be the one for a missing sign-in and not some other failure.
                QFAIL("answered without an account");
            } catch (const BackendError &error) {
                QCOMPARE(error.code(), int(BackendCode::Unauthenticated));
            }
        }
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ProfileSettingsTest)
#include "ProfileSettingsTest.moc"
