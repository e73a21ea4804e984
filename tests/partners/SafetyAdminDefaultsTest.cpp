// The SOS administration's panel against the embedded backend's safety functions: the panel shows
// what riders get, whether nothing, part or all of the settings are saved, and saving it unchanged
// changes nothing riders get (above all, fall detection stays on).
#include "PartnersFixture.h"
#include "TestRunner.h"

#include "localserver/LocalPartnerFunctions.h"
#include "localserver/LocalSafetyFunctions.h"
#include "safetyadmin/SafetyAdminPanelsModel.h"

#include "testing/TestClock.h"

#include <QTest>

#include <memory>

namespace {

// Sets the administrator's panel model beside the status riders get, both on one local database,
// and compares them before and after a save. What links the two is the settings document at
// localSafetyAdminSettingsPath. Both sets of backend functions are registered with equal defaults,
// so a setting that is not stored has to resolve to the same value on either side. A test stores a
// document or none, opens the panel so that it loads, and then saves.
const QString machinePrivacy = QStringLiteral("https://legal.example/quillmereLegal/datenschutz");
const QString machineTerms = QStringLiteral("https://legal.example/quillmereLegal/nutzungsbedingungen");

// A machine with its own legal addresses, so that the addresses' defaults show too.
SafetyAdminSettings machineDefaults()
{
    // Only the two addresses are replaced; everything else stays as SafetyAdminSettings sets it
    // up.
    SafetyAdminSettings defaults;
    defaults.privacyUrl = machinePrivacy;
    defaults.termsUrl = machineTerms;
    return defaults;
}

} // namespace

class SafetyAdminDefaultsTest : public QObject
{
    Q_OBJECT

private:
    PartnersFixture f;
    // Declared before panels and therefore destroyed after it, since panels is given a plain
    // pointer to this object.
    std::unique_ptr<SafetyViewModel> vm;
    std::unique_ptr<SafetyAdminPanelsModel> panels;

    // What the signed-in rider (the administrator) gets from the safety functions.
    QVariantMap riderStatus() { return awaitTask(f.platform.functions->call(QStringLiteral("getSafetyStatus"), {})).toMap(); }

    // Opens the enablement panel afresh, which loads it.
    void reopenPanel()
    {
        // toggleSafety() flips the panel, so a single call on an open one would close it. Closing
        // first makes the second call an opening in either case.
        if (panels->safetyExpanded())
            awaitTask(panels->toggleSafety());
        awaitTask(panels->toggleSafety());
    }

    // The panel shows exactly what the rider's status applies.
    void verifyPanelMatchesRiders()
    {
        const QVariantMap status = riderStatus();
        // The panel's value is wrapped in a QVariant, so a key missing from the status does not
        // pass as false.
        QCOMPARE(status.value(QStringLiteral("enabled")), QVariant(panels->enabled()));
        QCOMPARE(status.value(QStringLiteral("fallDetectionEnabled")), QVariant(panels->automatic()));
        // The panel has one automatic switch for two entries of the status, so both are compared
        // with the same value.
        QCOMPARE(status.value(QStringLiteral("autoDetectionEnabled")), QVariant(panels->automatic()));
        QCOMPARE(status.value(QStringLiteral("privacyUrl")).toString(), panels->servicePrivacyURL());
        QCOMPARE(status.value(QStringLiteral("termsUrl")).toString(), panels->serviceTermsURL());
    }

private Q_SLOTS:
    void init()
    {
        f.start(QStringLiteral("ADMIN"));
        f.platform.setLanguage(QStringLiteral("en"));
        // The panel's and the riders' functions each get machineDefaults(). Different defaults
        // would let the two sides disagree on settings that are not stored.
        registerLocalPartnerFunctions(*f.platform.functions, *f.platform.database, *f.platform.clock, machineDefaults());
        LocalSafetyOptions options;
        options.adminDefaults = machineDefaults();
        registerLocalSafetyFunctions(*f.platform.functions, *f.platform.auth, *f.platform.database, *f.platform.clock,
                                     std::move(options));
        vm = std::make_unique<SafetyViewModel>();
        panels = std::make_unique<SafetyAdminPanelsModel>();
        panels->setVm(vm.get());
    }

    void cleanup()
    {
        // Released first, while the view model it points to still exists.
        panels.reset();
        vm.reset();
    }

    void thePanelShowsWhatRidersGetAndSavingItUnchangedKeepsIt_data()
    {
        QTest::addColumn<QVariantMap>("stored"); // empty: nothing saved
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("privacy");
        QTest::addColumn<QString>("terms");
        const QString ownPrivacy = QStringLiteral("https://quillmere.app/datenschutz");
        const QString ownTerms = QStringLiteral("https://quillmere.app/agb");
        QTest::newRow("nothing saved: the safety area and fall detection on, the machine's addresses")
            << QVariantMap() << true << true << machinePrivacy << machineTerms;
        // Defaults apply to each setting on its own: the stored false for enabled does not take
        // the missing autoDetectionEnabled with it.
        QTest::newRow("only the safety area saved: fall detection keeps its default")
            << QVariantMap{{QStringLiteral("enabled"), false}} << false << true << machinePrivacy << machineTerms;
        QTest::newRow("only the automatic switch saved, off")
            << QVariantMap{{QStringLiteral("autoDetectionEnabled"), false}} << true << false << machinePrivacy << machineTerms;
        // A loose conversion would turn the 0 into false. Only real booleans count, so both
        // switches fall back to on.
        QTest::newRow("switches of another kind read as missing")
            << QVariantMap{{QStringLiteral("enabled"), 0}, {QStringLiteral("autoDetectionEnabled"), QStringLiteral("off")}}
            << true << true << machinePrivacy << machineTerms;
        // An empty text counts as not set, so privacy falls back to the machine's address while
        // terms uses the stored one.
        QTest::newRow("an empty address keeps the machine's, a saved one replaces it")
            << QVariantMap{{QStringLiteral("privacyUrl"), QString()}, {QStringLiteral("termsUrl"), ownTerms}}
            << true << true << machinePrivacy << ownTerms;
        QTest::newRow("everything saved")
            << QVariantMap{{QStringLiteral("enabled"), true},
                           {QStringLiteral("autoDetectionEnabled"), false},
                           {QStringLiteral("deviceTestsAccepted"), true},
                           {QStringLiteral("privacyReviewAccepted"), false},
                           {QStringLiteral("storeReviewAccepted"), true},
                           {QStringLiteral("privacyUrl"), ownPrivacy},
                           {QStringLiteral("termsUrl"), ownTerms}}
            << true << false << ownPrivacy << ownTerms;
    }

    void thePanelShowsWhatRidersGetAndSavingItUnchangedKeepsIt()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, enabled);
        QFETCH(bool, automatic);
        QFETCH(QString, privacy);
        QFETCH(QString, terms);
        // The first row leaves the document out altogether, which is not the same as storing an
        // empty one. It has to be written before the panel opens and reads it.
        if (!stored.isEmpty())
            f.store(QLatin1String(localSafetyAdminSettingsPath), stored);

        reopenPanel();
        QVERIFY(panels->settingsLoaded());
        QCOMPARE(panels->enabled(), enabled);
        QCOMPARE(panels->automatic(), automatic);
        QCOMPARE(panels->servicePrivacyURL(), privacy);
        QCOMPARE(panels->serviceTermsURL(), terms);
        // The row's expected values were checked against the panel; this ties the riders' side to
        // them as well.
        verifyPanelMatchesRiders();
        // Taken before the save, as the baseline for the comparison after it.
        const QVariantMap before = riderStatus();

        awaitTask(panels->saveSettings());
        // Shows that the save went through. Without it, an unchanged status could also mean that
        // nothing was written.
        QCOMPARE(vm->message(), QStringLiteral("Safety settings saved."));
        const QVariantMap after = riderStatus();
        for (const QString &key : {QStringLiteral("enabled"), QStringLiteral("fallDetectionEnabled"),
                                   QStringLiteral("autoDetectionEnabled"), QStringLiteral("privacyUrl"), QStringLiteral("termsUrl")})
            QCOMPARE(after.value(key), before.value(key));
        // Loads the panel again, so its values come from the saved record and not from what the
        // model still held.
        reopenPanel();
        QCOMPARE(panels->automatic(), automatic);
        verifyPanelMatchesRiders();
    }

    // The machine's addresses are not pinned by a save: the machine may serve them elsewhere later.
    void aFreshPanelSavedUnchangedStoresFallDetectionOnAndFollowsTheMachinesAddresses()
    {
        reopenPanel();
        awaitTask(panels->saveSettings());
        const QVariantMap record = f.read(QLatin1String(localSafetyAdminSettingsPath));
        // Nothing was stored before, so the save turns the default into an explicit true.
        QCOMPARE(record.value(QStringLiteral("autoDetectionEnabled")), QVariant(true));
        QCOMPARE(record.value(QStringLiteral("enabled")), QVariant(true));
        // The panel shows the machine's address, but an empty text is stored. Read back, that
        // means the machine's address again, so a later change of it reaches riders.
        QCOMPARE(record.value(QStringLiteral("privacyUrl")), QVariant(QString()));
        QCOMPARE(record.value(QStringLiteral("termsUrl")), QVariant(QString()));
        QCOMPARE(riderStatus().value(QStringLiteral("fallDetectionEnabled")), QVariant(true));

        // Switched off on purpose, it is off for riders.
        panels->setAutomatic(false);
        // The panel is still open and loaded, so the changed switch can be saved without opening
        // it again.
        awaitTask(panels->saveSettings());
        // The stored false wins over the default of on, so the fallback covers only a missing
        // value and not a deliberate one.
        QCOMPARE(riderStatus().value(QStringLiteral("fallDetectionEnabled")), QVariant(false));
    }
};

QUILLMERE_TEST_MAIN(SafetyAdminDefaultsTest)
#include "SafetyAdminDefaultsTest.moc"
