// The embedded backend's community, partner and enablement functions: who may call them, the
// server key that only its caller ever sees, the 24-hour rule of display names and badges kept where
// the profile shows them.
#include "PartnersFixture.h"
#include "TestRunner.h"

#include "localserver/LocalCommunityFunctions.h"
#include "localserver/LocalPartnerFunctions.h"

#include "backend/local/LocalFileStorage.h"
#include "testing/TestClock.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

// Calls a backend function by name and waits for the answer. A refusal comes out as a thrown
// BackendError, so a plain call() in a test also asserts that the function succeeded.
QVariant call(TestPlatform &platform, const QString &name, const QVariantMap &data = {})
{
    return awaitTask(platform.functions->call(name, data));
}

// The code a call fails with; Ok when it answers.
BackendCode failureOf(TestPlatform &platform, const QString &name, const QVariantMap &data = {})
{
    // Turns the refusal into a value that can be compared. Another kind of exception is not caught
    // and fails the test, so a crash in a handler cannot pass for a refusal.
    try {
        call(platform, name, data);
        return BackendCode::Ok;
    } catch (const BackendError &error) {
        return BackendCode(error.code());
    }
}

// Gives a one-coloured square picture in the form createProfileBadge takes. Base64 is plain ASCII,
// so the conversion from Latin-1 loses nothing.
QString pngBase64(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

class LocalPartnerFunctionsTest : public QObject
{
    Q_OBJECT

private:
    PartnersFixture f;

    // Signs in with the role first and then registers the functions, because they are bound to the
    // functions, database, storage and clock that f.start() sets up. An empty role is an ordinary
    // rider. Each test must call this itself, as there is no init() here.
    void start(const QString &role)
    {
        f.start(role);
        registerLocalCommunityFunctions(*f.platform.functions, *f.platform.database, *f.platform.storage, *f.platform.clock);
        registerLocalPartnerFunctions(*f.platform.functions, *f.platform.database, *f.platform.clock);
    }

    // Registers a partner that passes the checks and returns its id. It needs the administrator's
    // role. It is not a website application, so its key is handed to the caller on approval and
    // not sent by mail.
    QString registerPartner()
    {
        const QVariantMap answer = call(f.platform, QStringLiteral("registerSafetyPartner"),
                                        {{QStringLiteral("name"), QStringLiteral("Ride Safe")},
                                         {QStringLiteral("website"), QStringLiteral("https://partner.example")},
                                         {QStringLiteral("privacyUrl"), QStringLiteral("https://partner.example/privacy")},
                                         {QStringLiteral("developerEmail"), QStringLiteral("dev@partner.example")}})
                                       .toMap();
        return answer.value(QStringLiteral("partnerId")).toString();
    }

private Q_SLOTS:
    void roles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("function");
        // The codes travel as int, so the enum needs no registration as a QtTest data type.
        QTest::addColumn<int>("code");
        const int denied = int(BackendCode::PermissionDenied);
        const QStringList administratorOnly{QStringLiteral("getSafetyPartners"), QStringLiteral("registerSafetyPartner"),
                                            QStringLiteral("reviewSafetyPartner"), QStringLiteral("reissueSafetyPartnerAccessEmail"),
                                            QStringLiteral("getSafetyAdminSettings"), QStringLiteral("saveSafetyAdminSettings"),
                                            QStringLiteral("rebuildFeedSearchIndex"), QStringLiteral("createProfileBadge"),
                                            QStringLiteral("assignProfileBadge")};
        // Nine functions with two roles each give 18 rows. A function that becomes
        // administrator-only belongs in the list above, and both refusals are then tested.
        for (const QString &function : administratorOnly) {
            QTest::addRow("a rider may not call %s", qPrintable(function)) << QString() << function << denied;
            QTest::addRow("a moderator may not call %s", qPrintable(function)) << QStringLiteral("MODERATOR") << function << denied;
        }
        QTest::newRow("a rider may not read the badge catalogue") << QString() << QStringLiteral("getProfileBadges") << denied;
        // The catalogue is the exception among the badge functions: a moderator may read it but
        // may neither create nor award a badge.
        QTest::newRow("a moderator reads the badge catalogue") << QStringLiteral("MODERATOR") << QStringLiteral("getProfileBadges")
                                                               << int(BackendCode::Ok);
        QTest::newRow("the administrator reads the enablement") << QStringLiteral("ADMIN") << QStringLiteral("getSafetyAdminSettings")
                                                                << int(BackendCode::Ok);
    }

    void roles()
    {
        QFETCH(QString, role);
        QFETCH(QString, function);
        QFETCH(int, code);
        start(role);
        // The call carries no data. A refused caller must therefore get PermissionDenied and not
        // InvalidArgument, which means the role is checked before the request. The rows expecting
        // Ok use functions that need no arguments.
        QCOMPARE(int(failureOf(f.platform, function)), code);
    }

    void nobodySignedInIsRefused()
    {
        start(QStringLiteral("ADMIN"));
        // Signing out after a start as administrator shows that the session counts and not the
        // role stored before.
        f.platform.auth->signOut();
        QCOMPARE(failureOf(f.platform, QStringLiteral("getSafetyPartners")), BackendCode::Unauthenticated);
        // This function is open to riders without a role, so it needs its own check that somebody
        // is signed in at all.
        QCOMPARE(failureOf(f.platform, QStringLiteral("updateDisplayName"), {{QStringLiteral("displayName"), QStringLiteral("x")}}),
                 BackendCode::Unauthenticated);
    }

    void anApprovalHandsTheKeyToItsCallerOnlyAndStoresItsHash()
    {
        start(QStringLiteral("ADMIN"));
        const QString id = registerPartner();
        // The request is complete except for reviewAccepted. The refusal must leave the partner as
        // it was, since the approval of the same id succeeds right after.
        QCOMPARE(failureOf(f.platform, QStringLiteral("reviewSafetyPartner"),
                           {{QStringLiteral("partnerId"), id}, {QStringLiteral("action"), QStringLiteral("approve")}}),
                 BackendCode::FailedPrecondition); // the review was not confirmed

        const QVariantMap answer = call(f.platform, QStringLiteral("reviewSafetyPartner"),
                                        {{QStringLiteral("partnerId"), id},
                                         {QStringLiteral("action"), QStringLiteral("approve")},
                                         {QStringLiteral("reviewAccepted"), true},
                                         {QStringLiteral("deliveryOnly"), true}})
                                       .toMap();
        const QString key = answer.value(QStringLiteral("apiKey")).toString();
        QCOMPARE(answer.value(QStringLiteral("partnerId")).toString(), id);
        QVERIFY(key.size() >= 40);

        const QVariantMap stored = f.read(QStringLiteral("safetyPartners/") + id);
        QCOMPARE(stored.value(QStringLiteral("status")), QVariant(QStringLiteral("APPROVED")));
        // No stored field may contain the key. The first four characters are left out of the
        // search, so a copy stored without them is found too; of a 40-character key, 36 are looked
        // for.
        for (const QVariant &value : stored)
            QVERIFY(!value.toString().contains(key.mid(4)));
        const QVariantList listed = call(f.platform, QStringLiteral("getSafetyPartners")).toMap().value(QStringLiteral("partners")).toList();
        QCOMPARE(listed.size(), 1);
        // The hash stays on the server: not even the administrator's list carries it.
        QVERIFY(!listed.at(0).toMap().contains(QStringLiteral("apiKeyHash")));

        // A new approval rotates the key.
        const QString next = call(f.platform, QStringLiteral("reviewSafetyPartner"),
                                  {{QStringLiteral("partnerId"), id}, {QStringLiteral("action"), QStringLiteral("approve")},
                                   {QStringLiteral("reviewAccepted"), true}})
                                 .toMap()
                                 .value(QStringLiteral("apiKey"))
                                 .toString();
        // An approved partner can be approved again, which replaces the key. A rejected one
        // cannot, as declinesAndRevocations() shows.
        QVERIFY(next != key);
    }

    void aWebsiteApplicationGetsItsKeyByMail()
    {
        start(QStringLiteral("ADMIN"));
        // Stored directly, because registerSafetyPartner is the administrator's way in and this
        // record has to look like an application from the website.
        f.store(QStringLiteral("safetyPartners/w1"), {{QStringLiteral("name"), QStringLiteral("Web App")},
                                                      {QStringLiteral("websiteApplication"), true},
                                                      {QStringLiteral("status"), QStringLiteral("PENDING")}});
        const QVariantMap approve{{QStringLiteral("partnerId"), QStringLiteral("w1")}, {QStringLiteral("action"), QStringLiteral("approve")},
                                  {QStringLiteral("reviewAccepted"), true}, {QStringLiteral("deliveryOnly"), true}};
        // The review is accepted, so the refusal comes from the record, which has neither a
        // verified address nor a review video yet.
        QCOMPARE(failureOf(f.platform, QStringLiteral("reviewSafetyPartner"), approve), BackendCode::FailedPrecondition);

        // The same application with both fields added. The approval request stays unchanged, so
        // the record alone makes the difference.
        f.store(QStringLiteral("safetyPartners/w1"), {{QStringLiteral("name"), QStringLiteral("Web App")},
                                                      {QStringLiteral("websiteApplication"), true},
                                                      {QStringLiteral("emailVerifiedAt"), 5},
                                                      {QStringLiteral("reviewVideoUrl"), QStringLiteral("https://youtu.be/x")},
                                                      {QStringLiteral("status"), QStringLiteral("PENDING")}});
        const QVariantMap answer = call(f.platform, QStringLiteral("reviewSafetyPartner"), approve).toMap();
        // The request asks for deliveryOnly just as in the test above, but here the answer holds
        // no key: it goes to the applicant by mail, and the administrator never sees it. The
        // record notes the mail as SENT.
        QVERIFY(!answer.contains(QStringLiteral("apiKey")));
        QCOMPARE(f.read(QStringLiteral("safetyPartners/w1")).value(QStringLiteral("accessEmailState")), QVariant(QStringLiteral("SENT")));
        // The mail can be sent again once the application is approved.
        QCOMPARE(failureOf(f.platform, QStringLiteral("reissueSafetyPartnerAccessEmail"), {{QStringLiteral("partnerId"), QStringLiteral("w1")}}),
                 BackendCode::Ok);
    }

    void declinesAndRevocations()
    {
        start(QStringLiteral("ADMIN"));
        const QString id = registerPartner();
        QCOMPARE(failureOf(f.platform, QStringLiteral("reviewSafetyPartner"),
                           {{QStringLiteral("partnerId"), id}, {QStringLiteral("action"), QStringLiteral("reject")}}),
                 BackendCode::Ok);
        QCOMPARE(f.read(QStringLiteral("safetyPartners/") + id).value(QStringLiteral("status")), QVariant(QStringLiteral("REJECTED")));
        // The request would be good for a pending partner, with reviewAccepted set, so the refusal
        // comes from the status. A rejection is final for that record.
        QCOMPARE(failureOf(f.platform, QStringLiteral("reviewSafetyPartner"),
                           {{QStringLiteral("partnerId"), id}, {QStringLiteral("action"), QStringLiteral("approve")},
                            {QStringLiteral("reviewAccepted"), true}}),
                 BackendCode::FailedPrecondition);

        // A second partner is needed because the first can no longer be approved, and there must
        // be a key before there is one to revoke.
        const QString other = registerPartner();
        call(f.platform, QStringLiteral("reviewSafetyPartner"),
             {{QStringLiteral("partnerId"), other}, {QStringLiteral("action"), QStringLiteral("approve")}, {QStringLiteral("reviewAccepted"), true}});
        call(f.platform, QStringLiteral("reviewSafetyPartner"), {{QStringLiteral("partnerId"), other}, {QStringLiteral("action"), QStringLiteral("revoke")}});
        const QVariantMap revoked = f.read(QStringLiteral("safetyPartners/") + other);
        QCOMPARE(revoked.value(QStringLiteral("status")), QVariant(QStringLiteral("REVOKED")));
        // Revoking removes the hash as well as changing the status, so nothing is left that the
        // old key could match.
        QVERIFY(!revoked.contains(QStringLiteral("apiKeyHash")));
        // The id becomes part of a document path, so one with a slash or dots is refused by its
        // form. The code is InvalidArgument and not NotFound, which shows that the check comes
        // before any lookup.
        QCOMPARE(failureOf(f.platform, QStringLiteral("reviewSafetyPartner"),
                           {{QStringLiteral("partnerId"), QStringLiteral("../x")}, {QStringLiteral("action"), QStringLiteral("revoke")}}),
                 BackendCode::InvalidArgument);
    }

    void registrationsNeedHttpsAddresses()
    {
        start(QStringLiteral("ADMIN"));
        // Only the website differs from what registerPartner() sends successfully, so the refusal
        // comes from http in place of https.
        QCOMPARE(failureOf(f.platform, QStringLiteral("registerSafetyPartner"),
                           {{QStringLiteral("name"), QStringLiteral("Ride Safe")},
                            {QStringLiteral("website"), QStringLiteral("http://partner.example")},
                            {QStringLiteral("privacyUrl"), QStringLiteral("https://partner.example/privacy")},
                            {QStringLiteral("developerEmail"), QStringLiteral("dev@partner.example")}}),
                 BackendCode::InvalidArgument);
    }

    void theEnablementIsStoredAsSaved()
    {
        start(QStringLiteral("ADMIN"));
        // Nothing has been saved yet, so these are the defaults the function fills in.
        const QVariantMap defaults = call(f.platform, QStringLiteral("getSafetyAdminSettings")).toMap().value(QStringLiteral("settings")).toMap();
        QCOMPARE(defaults.value(QStringLiteral("enabled")), QVariant(true));
        QCOMPARE(defaults.value(QStringLiteral("termsUrl")), QVariant(QString()));

        QVariantMap settings{{QStringLiteral("enabled"), true}, {QStringLiteral("autoDetectionEnabled"), false},
                             {QStringLiteral("deviceTestsAccepted"), true}, {QStringLiteral("privacyReviewAccepted"), true},
                             {QStringLiteral("storeReviewAccepted"), true}, {QStringLiteral("privacyUrl"), QStringLiteral("https://quillmere.app/p")},
                             {QStringLiteral("termsUrl"), QString()}};
        call(f.platform, QStringLiteral("saveSafetyAdminSettings"), settings);
        // Compares the whole map: each flag and address comes back as saved, and no field is added
        // or dropped. The empty termsUrl is accepted, so that address is optional.
        QCOMPARE(call(f.platform, QStringLiteral("getSafetyAdminSettings")).toMap().value(QStringLiteral("settings")).toMap(), settings);

        settings.remove(QStringLiteral("storeReviewAccepted"));
        // A missing flag is refused and not taken as false, so an incomplete form cannot switch
        // something off unnoticed.
        QCOMPARE(failureOf(f.platform, QStringLiteral("saveSafetyAdminSettings"), settings), BackendCode::InvalidArgument);
        // Puts the flag back, so the next refusal can come only from the address. An address may
        // be empty, but when given it must be a web address and not a script.
        settings.insert(QStringLiteral("storeReviewAccepted"), true);
        settings.insert(QStringLiteral("termsUrl"), QStringLiteral("javascript:alert(1)"));
        QCOMPARE(failureOf(f.platform, QStringLiteral("saveSafetyAdminSettings"), settings), BackendCode::InvalidArgument);
    }

    void theDisplayNameChangesOnceIn24Hours()
    {
        start(QString());
        const QVariantMap rename{{QStringLiteral("displayName"), QStringLiteral("  Mara  ")}};
        QCOMPARE(failureOf(f.platform, QStringLiteral("updateDisplayName"), rename), BackendCode::Ok);
        // Stored without the outer spaces, although they were sent.
        QCOMPARE(f.read(QStringLiteral("users/") + f.uid).value(QStringLiteral("displayName")), QVariant(QStringLiteral("Mara")));
        // 24 hours are 86,400,000 ms. At 86,399,999 the change is refused and one millisecond
        // later it is allowed. The refused attempt does not restart the waiting time, or the next
        // one would fail too.
        f.platform.clock->advance(86'400'000 - 1);
        QCOMPARE(failureOf(f.platform, QStringLiteral("updateDisplayName"), rename), BackendCode::FailedPrecondition);
        f.platform.clock->advance(1);
        QCOMPARE(failureOf(f.platform, QStringLiteral("updateDisplayName"), rename), BackendCode::Ok);
        // The last change was made at this very moment, so the waiting time applies as well.
        // InvalidArgument and not FailedPrecondition shows that the length is checked first.
        QCOMPARE(failureOf(f.platform, QStringLiteral("updateDisplayName"), {{QStringLiteral("displayName"), QString(41, u'x')}}),
                 BackendCode::InvalidArgument);
    }

    void badgesAreCreatedAndAwardedWhereTheProfileShowsThem()
    {
        start(QStringLiteral("ADMIN"));
        // The name is the same as in the successful call below, so the refusal comes from the
        // picture data.
        QCOMPARE(failureOf(f.platform, QStringLiteral("createProfileBadge"),
                           {{QStringLiteral("name"), QStringLiteral("Schrauber")}, {QStringLiteral("imageBase64"), QStringLiteral("bm90IGFuIGltYWdl")}}),
                 BackendCode::InvalidArgument);
        // 192 pixels is the size CommunityToolsModel renders its badge pictures to.
        const QString badgeId = call(f.platform, QStringLiteral("createProfileBadge"),
                                     {{QStringLiteral("name"), QStringLiteral("Schrauber")}, {QStringLiteral("imageBase64"), pngBase64(192)}})
                                    .toMap()
                                    .value(QStringLiteral("id"))
                                    .toString();
        const QVariantList catalogue = call(f.platform, QStringLiteral("getProfileBadges")).toMap().value(QStringLiteral("badges")).toList();
        // One entry, so the refused attempt before left nothing in the catalogue.
        QCOMPARE(catalogue.size(), 1);
        QCOMPARE(catalogue.at(0).toMap().value(QStringLiteral("name")), QVariant(QStringLiteral("Schrauber")));

        // The profile has to exist before a badge can be awarded; the last check shows what
        // happens otherwise.
        f.store(QStringLiteral("users/mara"), {{QStringLiteral("username"), QStringLiteral("mara")}});
        const QVariantMap award{{QStringLiteral("uid"), QStringLiteral("mara")}, {QStringLiteral("badgeId"), badgeId}, {QStringLiteral("enabled"), true}};
        call(f.platform, QStringLiteral("assignProfileBadge"), award);
        // Awarding twice is deliberate: the second call must succeed without adding the badge
        // again, so both lists still hold one entry.
        call(f.platform, QStringLiteral("assignProfileBadge"), award);
        QVariantMap mara = f.read(QStringLiteral("users/mara"));
        QCOMPARE(mara.value(QStringLiteral("profileBadgeIds")).toList(), QVariantList{badgeId});
        // The profile keeps two lists, the ids and the badges themselves, and they must change
        // together. Withdrawing below empties both.
        QCOMPARE(mara.value(QStringLiteral("profileBadges")).toList().size(), 1);

        QVariantMap withdraw = award;
        withdraw.insert(QStringLiteral("enabled"), false);
        call(f.platform, QStringLiteral("assignProfileBadge"), withdraw);
        // Read again because mara is a copy from before the withdrawal.
        mara = f.read(QStringLiteral("users/mara"));
        QVERIFY(mara.value(QStringLiteral("profileBadgeIds")).toList().isEmpty());
        QVERIFY(mara.value(QStringLiteral("profileBadges")).toList().isEmpty());
        // The badge exists and the profile does not, so NotFound refers to the rider. An award
        // must not create a profile document.
        QCOMPARE(failureOf(f.platform, QStringLiteral("assignProfileBadge"),
                           {{QStringLiteral("uid"), QStringLiteral("nobody")}, {QStringLiteral("badgeId"), badgeId}, {QStringLiteral("enabled"), true}}),
                 BackendCode::NotFound);
    }
};

QUILLMERE_TEST_MAIN(LocalPartnerFunctionsTest)
#include "LocalPartnerFunctionsTest.moc"
