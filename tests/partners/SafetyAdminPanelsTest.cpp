// The SOS administration's panels: the enablement is saved only after it was read in the same opening,
// and then exactly as loaded and changed; the partner panel's registration rule, the approval's key
// shown once and the one busy guard shared with the screen.
#include "PartnersFixture.h"
#include "TestRunner.h"

#include "safetyadmin/SafetyAdminPanelsModel.h"

#include "testing/FakeClipboard.h"
#include "testing/TestClock.h"

#include <QTest>

namespace {

// A complete answer to getSafetyAdminSettings. The flags are mixed, two off and three on, so a
// switch that is lost or read as a default shows up in a comparison. Tests that need another shape
// change a copy.
const QVariantMap storedSettings{{QStringLiteral("enabled"), true},
                                 {QStringLiteral("autoDetectionEnabled"), false},
                                 {QStringLiteral("deviceTestsAccepted"), true},
                                 {QStringLiteral("privacyReviewAccepted"), true},
                                 {QStringLiteral("storeReviewAccepted"), false},
                                 {QStringLiteral("privacyUrl"), QStringLiteral("https://quillmere.app/datenschutz")},
                                 {QStringLiteral("termsUrl"), QStringLiteral("https://quillmere.app/agb")}};

} // namespace

class SafetyAdminPanelsTest : public QObject
{
    Q_OBJECT

private:
    // The fixture comes first, so it is built before and destroyed after the two models that work
    // against it.
    PartnersFixture f;
    std::unique_ptr<SafetyViewModel> vm;
    std::unique_ptr<SafetyAdminPanelsModel> panels;

    // Sets the answer of getSafetyAdminSettings, with the value under "settings". An invalid
    // QVariant leaves that key out altogether, which gives an answer without settings rather than
    // one with an empty value.
    void answerSettings(const QVariant &settings)
    {
        QVariantMap answer;
        if (settings.isValid())
            answer.insert(QStringLiteral("settings"), settings);
        f.answer(QStringLiteral("getSafetyAdminSettings"), answer);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no test sees the panels of
    // the one before. The language is fixed because a test compares the English message text.
    void init()
    {
        f.start(QStringLiteral("ADMIN"));
        f.platform.setLanguage(QStringLiteral("en"));
        f.answer(QStringLiteral("saveSafetyAdminSettings"), QVariantMap{});
        vm = std::make_unique<SafetyViewModel>();
        panels = std::make_unique<SafetyAdminPanelsModel>();
        panels->setVm(vm.get());
    }

    void cleanup()
    {
        // The panels hold a plain pointer to the view model, so they go first.
        panels.reset();
        vm.reset();
    }

    void aSaveSendsTheLoadedSettingsWithTheAdministratorsChanges()
    {
        answerSettings(storedSettings);
        // The first toggle opens the closed panel and loads the settings; a save is possible only
        // after that.
        awaitTask(panels->toggleSafety());
        QVERIFY(panels->settingsLoaded());
        panels->setAutomatic(true);
        panels->setServiceTermsURL(QStringLiteral("https://quillmere.app/nutzung"));
        awaitTask(panels->saveSettings());

        // The whole map is compared, not just the two changed entries. An entry nobody touched,
        // such as privacyUrl, must be sent back as loaded, and a dropped or added key fails the
        // test too.
        QVariantMap expected = storedSettings;
        expected.insert(QStringLiteral("autoDetectionEnabled"), true);
        expected.insert(QStringLiteral("termsUrl"), QStringLiteral("https://quillmere.app/nutzung"));
        QCOMPARE(f.calls(QStringLiteral("saveSafetyAdminSettings")).at(0).data, expected);
        QCOMPARE(vm->message(), QStringLiteral("Safety settings saved."));
    }

    // Each row is a way for the load to go wrong. In the first one the settings column is unused,
    // because the call itself is refused.
    void aFailedLoadKeepsTheSaveDisabled_data()
    {
        QTest::addColumn<QVariant>("settings");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the call fails") << QVariant() << true;
        // Here the invalid QVariant makes answerSettings give an empty map.
        QTest::newRow("the answer lacks the settings") << QVariant() << false;
        QTest::newRow("the settings are no dictionary") << QVariant(QStringLiteral("on")) << false;
        QVariantMap partial = storedSettings;
        partial.remove(QStringLiteral("autoDetectionEnabled"));
        QTest::newRow("a switch is missing (it would read as off)") << QVariant(partial) << false;
        // QVariant would convert the text "true" to a true flag without complaint, so this row
        // passes only if the load checks the type of the value and not merely its conversion.
        partial.insert(QStringLiteral("autoDetectionEnabled"), QStringLiteral("true"));
        QTest::newRow("a switch is no flag") << QVariant(partial) << false;
    }

    void aFailedLoadKeepsTheSaveDisabled()
    {
        QFETCH(QVariant, settings);
        QFETCH(bool, refused);
        if (refused)
            f.refuse(QStringLiteral("getSafetyAdminSettings"), QStringLiteral("Nur der Admin darf das."));
        else
            answerSettings(settings);
        awaitTask(panels->toggleSafety());

        // The panel opens even though the load failed, and the message tells the administrator why
        // nothing can be saved.
        QVERIFY(panels->safetyExpanded());
        QVERIFY(!panels->settingsLoaded());
        QVERIFY(!vm->message().isEmpty());
        // The save is called directly, as if the button had been pressed anyway. No call may go
        // out, so the refusal has to sit in the model and not only in the state of a button.
        awaitTask(panels->saveSettings());
        QVERIFY(f.calls(QStringLiteral("saveSafetyAdminSettings")).isEmpty());
    }

    void aNewOpeningMustLoadAgainBeforeItSaves()
    {
        answerSettings(storedSettings);
        awaitTask(panels->toggleSafety());
        // The flag read in the first opening is still shown after closing, but it does not count
        // as loaded for the next opening.
        awaitTask(panels->toggleSafety()); // closed: keeps what it read
        QVERIFY(panels->enabled());

        // Opened again while another action runs: the load is skipped, and so is any save.
        f.platform.functions->setHandler(QStringLiteral("rebuildFeedSearchIndex"),
                                         LocalFunctions::Handler([this](QVariantMap, CallContext) -> QCoro::Task<QVariant> {
                                             // The handler waits on the test clock, so the rebuild
                                             // stays unfinished, and the view model busy, until
                                             // the test advances the clock by 1000 ms.
                                             co_await f.platform.clock->sleep(1000);
                                             co_return QVariant(QVariantMap{{QStringLiteral("done"), true}});
                                         }));
        // The probe starts the rebuild without waiting for it; awaitTask would wait here for a
        // clock that nobody moves.
        TaskProbe<void> rebuild(vm->rebuildSearch());
        QVERIFY(vm->busy());
        awaitTask(panels->toggleSafety());
        QVERIFY(panels->safetyExpanded());
        QVERIFY(!panels->settingsLoaded());
        // The rebuild is finished before the save is tried. The save is therefore refused because
        // this opening loaded nothing, and not because another action is running.
        f.platform.clock->advance(1000);
        QVERIFY(rebuild.waitDone());
        awaitTask(panels->saveSettings());
        QVERIFY(f.calls(QStringLiteral("saveSafetyAdminSettings")).isEmpty());
        // The one call comes from the first opening; the skipped load is not made up for later.
        QCOMPARE(f.calls(QStringLiteral("getSafetyAdminSettings")).size(), 1);
    }

    void registration_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("privacy");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("ready");
        const QString https = QStringLiteral("https://partner.example");
        const QString email = QStringLiteral("dev@partner.example");
        QTest::newRow("all given") << QStringLiteral("Ride Safe") << https << https << email << true;
        // The name is only tested for being empty and is not trimmed, so two blanks are enough.
        QTest::newRow("a name of blanks passes") << QStringLiteral("  ") << https << https << email << true;
        QTest::newRow("no name") << QString() << https << https << email << false;
        QTest::newRow("a plain http website") << QStringLiteral("Ride Safe") << QStringLiteral("http://partner.example") << https << email << false;
        QTest::newRow("a capital scheme") << QStringLiteral("Ride Safe") << https << QStringLiteral("HTTPS://partner.example") << email << false;
        QTest::newRow("an e-mail without @") << QStringLiteral("Ride Safe") << https << https << QStringLiteral("dev.partner.example") << false;
    }

    void registration()
    {
        QFETCH(QString, name);
        QFETCH(QString, website);
        QFETCH(QString, privacy);
        QFETCH(QString, email);
        QFETCH(bool, ready);
        panels->setName(name);
        panels->setWebsite(website);
        panels->setPrivacyURL(privacy);
        panels->setEmail(email);
        // The result depends on all four fields together: each failing row spoils a single one and
        // leaves the others valid.
        QCOMPARE(panels->registrationReady(), ready);
    }

    void aRegistrationEmptiesOnlyTheName()
    {
        f.answer(QStringLiteral("registerSafetyPartner"), QVariantMap{});
        // The list is loaded again after the registration, and this answer supplies the row that
        // is checked below.
        f.answer(QStringLiteral("getSafetyPartners"),
                 QVariantMap{{QStringLiteral("partners"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("p1")},
                                                                                    {QStringLiteral("name"), QStringLiteral("Ride Safe")}}}}});
        panels->setName(QStringLiteral("Ride Safe"));
        panels->setWebsite(QStringLiteral("https://partner.example"));
        panels->setPrivacyURL(QStringLiteral("https://partner.example/privacy"));
        panels->setEmail(QStringLiteral("dev@partner.example"));
        awaitTask(panels->registerPartner());

        // Only the name is cleared; the website stays in the form for a further registration.
        QCOMPARE(panels->name(), QString());
        QCOMPARE(panels->website(), QStringLiteral("https://partner.example"));
        QCOMPARE(panels->partnerRows().size(), 1);
        // The status line starts with the id and a separator. The answer holds just an id and a
        // name for p1, so nothing follows the separator.
        QCOMPARE(panels->partnerRows().at(0).toMap().value(QStringLiteral("statusLine")), QVariant(QStringLiteral("p1 · ")));
        // The name must be sent before it is cleared. The form's e-mail travels under the key
        // developerEmail.
        QCOMPARE(f.calls(QStringLiteral("registerSafetyPartner")).at(0).data,
                 (QVariantMap{{QStringLiteral("name"), QStringLiteral("Ride Safe")},
                              {QStringLiteral("website"), QStringLiteral("https://partner.example")},
                              {QStringLiteral("privacyUrl"), QStringLiteral("https://partner.example/privacy")},
                              {QStringLiteral("developerEmail"), QStringLiteral("dev@partner.example")}}));
    }

    // The text shown is the partner id, a line break and the key. An answer without apiKey still
    // gives both lines, the second one empty.
    void anApprovalShowsTheKeyOnceAndClearsTheReview_data()
    {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<QString>("key");
        QTest::newRow("with a key") << QVariantMap{{QStringLiteral("partnerId"), QStringLiteral("p1")}, {QStringLiteral("apiKey"), QStringLiteral("K1")}}
                                    << QStringLiteral("p1\nK1");
        QTest::newRow("without a key the second line is empty")
            << QVariantMap{{QStringLiteral("partnerId"), QStringLiteral("p1")}} << QStringLiteral("p1\n");
    }

    void anApprovalShowsTheKeyOnceAndClearsTheReview()
    {
        QFETCH(QVariantMap, answer);
        QFETCH(QString, key);
        f.answer(QStringLiteral("reviewSafetyPartner"), answer);
        f.answer(QStringLiteral("getSafetyPartners"), QVariantMap{});
        // Without the review tick, approve ends without calling the backend.
        awaitTask(panels->approve(QStringLiteral("p1")));
        QVERIFY(f.calls(QStringLiteral("reviewSafetyPartner")).isEmpty()); // not reviewed yet

        panels->setReviewed(true);
        awaitTask(panels->approve(QStringLiteral("p1")));
        QCOMPARE(panels->oneTimeKeyText(), key);
        // An approval uses up the tick, so the next partner has to be reviewed and ticked anew.
        QVERIFY(!panels->reviewed());
        QCOMPARE(f.calls(QStringLiteral("reviewSafetyPartner")).at(0).data,
                 (QVariantMap{{QStringLiteral("partnerId"), QStringLiteral("p1")},
                              {QStringLiteral("action"), QStringLiteral("approve")},
                              {QStringLiteral("reviewAccepted"), true}}));

        // Copying and closing are one step: afterwards the panel no longer has the key.
        panels->copyKeyAndClose();
        QVERIFY(!panels->hasOneTimeKey());
        // Comparing the whole list proves that there was one write, holding the same two lines
        // that were shown.
        QCOMPARE(f.platform.clipboard->writes(), (QList<FakeClipboard::Write>{{key, true, 120'000}}));
    }

    void aRevokeActsAtOnce()
    {
        f.answer(QStringLiteral("reviewSafetyPartner"), QVariantMap{});
        f.answer(QStringLiteral("getSafetyPartners"), QVariantMap{});
        // Unlike an approval, a revocation needs no tick: setReviewed is not called first, and the
        // data sent has no reviewAccepted entry.
        awaitTask(panels->revoke(QStringLiteral("p1")));
        QCOMPARE(f.calls(QStringLiteral("reviewSafetyPartner")).at(0).data,
                 (QVariantMap{{QStringLiteral("partnerId"), QStringLiteral("p1")}, {QStringLiteral("action"), QStringLiteral("revoke")}}));
        QVERIFY(!panels->hasOneTimeKey());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QUILLMERE_TEST_MAIN(SafetyAdminPanelsTest)
#include "SafetyAdminPanelsTest.moc"
