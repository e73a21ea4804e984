/*
 * Checks the friends map: reading pins and the own share from the backend, fitting the visible
 * region, and starting, updating and stopping a share of the rider's position. Three fakes drive
 * it: scripted functions answer through MapBackend, the fake location service supplies permission
 * and fixes, and the test clock decides when waits, shares and refreshes run out. The model learns
 * of an own share by loading it, so tests that need one set the backend answer and then load.
 * Where work continues by itself, the tests wait for the last call of the sequence before they
 * count the others.
 */
#include "TestRunner.h"

#include "friends/FriendRepository.h"
#include "friends/FriendsMapModel.h"

#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "testing/FakeLocationService.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

#include <memory>

using Authorization = LocationService::Authorization;

namespace {

constexpr qint64 mapMinuteMs = 60'000;

// The live location functions as a test scripts them: "getFriendLocations" answers `locations`,
// "shareFriendLocation" answers an end `shareMinutes` from now.
struct MapBackend
{
    // Only a reference, so the platform has to outlive this object.
    TestPlatform &p;
    // Shared with the installed handler: writing through the pointer changes the next answer
    // without setting a new handler. It starts as an empty dictionary, which means no friends and
    // no share.
    std::shared_ptr<QVariant> locations = std::make_shared<QVariant>(QVariantMap{});

    void install()
    {
        // The handler captures this pointer and not the object itself, so it keeps a valid answer
        // even after the MapBackend is gone.
        const std::shared_ptr<QVariant> answer = locations;
        p.functions->setHandler("getFriendLocations",
                                LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return *answer; }));
        TestClock *clock = p.clock;
        // The end is a fixed 15 minutes after the clock's current time, 900,000 ms, whatever
        // duration was sent. It is worked out at each call and does not change the answer of
        // "getFriendLocations".
        p.functions->setHandler("shareFriendLocation", LocalFunctions::PlainHandler([clock](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{"expiresAt", clock->nowMs() + 15 * mapMinuteMs}});
                                }));
        p.functions->setHandler("stopFriendLocation", LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{});
                                }));
    }

    // The rider's own share runs until `expiresAt` in the next answers.
    void sharingUntil(qint64 expiresAt) { *locations = QVariantMap{{"myShare", QVariantMap{{"expiresAt", expiresAt}}}}; }
};

// All three values are QVariants so that a test can pass a text or nothing where a number belongs.
QVariantMap pinAt(const QVariant &uid, const QVariant &latitude, const QVariant &longitude)
{
    QVariantMap pin{{"latitude", latitude}, {"longitude", longitude}, {"username", "mara"}, {"capturedAt", 1'767'225'000'000.0}};
    // An invalid QVariant leaves the key out altogether, which is how a pin without a uid is made.
    if (uid.isValid())
        pin.insert("uid", uid);
    return pin;
}

int callsTo(TestPlatform &p, const QString &name)
{
    return int(p.functions->callsTo(name).size());
}

} // namespace

class FriendsMapModelTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Made in init() after the platform, because it refers to it, and released in cleanup() before
    // the platform is uninstalled.
    std::unique_ptr<MapBackend> backend;

    LocationFix here() const { return p.location->fixNow(51.34, 12.37, 35, 0); }

    // A map shown to a rider whose share runs for the next hour, after its first load.
    std::unique_ptr<FriendsMapModel> shownWhileSharing()
    {
        // Permission, fix and share all have to be set before appear(), which loads at once.
        p.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        p.location->setRequestAnswer(LocationOutcome(here()));
        backend->sharingUntil(p.clock->nowMs() + 60 * mapMinuteMs);
        auto model = std::make_unique<FriendsMapModel>();
        model->appear();
        // On failure QTRY_COMPARE leaves the enclosing function with a plain return, which does
        // not compile where a value must be returned, hence the void lambda. A failure therefore
        // ends only the lambda, so the callers check the count again.
        [&] { QTRY_COMPARE(callsTo(p, "getFriendLocations"), 1); }();
        return model;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        backend = std::make_unique<MapBackend>(MapBackend{p});
        // Must follow the installation of the platform, as the handlers are set on its functions
        // object.
        backend->install();
    }

    void cleanup()
    {
        // Cancelled sleeps wake from the event loop: let them end before the platform goes.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        backend.reset();
        Platform::uninstall();
    }

    void answersAreReadLeniently_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("friendCount");
        QTest::addColumn<double>("myExpiresAt");

        const double later = 1'767'300'000'000.0;
        QTest::newRow("every pin with its uid")
            << QVariant(QVariantMap{{"friends", QVariantList{pinAt("a", 51.3, 12.4), pinAt("b", 52, 13)}}, {"friendCount", 2}})
            << QStringList{"a", "b"} << 2 << 0.0;
        // Only the pin with the bad latitude drops out; "b" stays.
        QTest::newRow("a latitude given as text is no position")
            << QVariant(QVariantMap{{"friends", QVariantList{pinAt("a", "51.3", 12.4), pinAt("b", 52, 13)}}}) << QStringList{"b"} << 0 << 0.0;
        QTest::newRow("a missing longitude is no position")
            << QVariant(QVariantMap{{"friends", QVariantList{pinAt("a", 51.3, QVariant())}}}) << QStringList() << 0 << 0.0;
        // Other than a pin with a bad coordinate, an element that is no dictionary costs the whole
        // list, even the valid pin "a".
        QTest::newRow("a stray text empties the list")
            << QVariant(QVariantMap{{"friends", QVariantList{pinAt("a", 51.3, 12.4), "b"}}}) << QStringList() << 0 << 0.0;
        // The count comes from its own field and not from the number of pins: three friends, none
        // of them on the map.
        QTest::newRow("friends without a shared position")
            << QVariant(QVariantMap{{"friends", QVariantList()}, {"friendCount", 3}}) << QStringList() << 3 << 0.0;
        // The fraction is cut and not rounded, so 2.9 gives 2.
        QTest::newRow("a fractional friend count is cut")
            << QVariant(QVariantMap{{"friendCount", 2.9}}) << QStringList() << 2 << 0.0;
        QTest::newRow("a friend count as text is 0") << QVariant(QVariantMap{{"friendCount", "3"}}) << QStringList() << 0 << 0.0;
        QTest::newRow("the own share's end") << QVariant(QVariantMap{{"myShare", QVariantMap{{"expiresAt", later}}}}) << QStringList() << 0 << later;
        QTest::newRow("an own share without end is none") << QVariant(QVariantMap{{"myShare", QVariantMap{}}}) << QStringList() << 0 << 0.0;
        QTest::newRow("an own share that is no dictionary is none")
            << QVariant(QVariantMap{{"myShare", later}}) << QStringList() << 0 << 0.0;
        QTest::newRow("an answer that is no dictionary is empty") << QVariant(QVariantList{pinAt("a", 1, 2)}) << QStringList() << 0 << 0.0;
    }

    void answersAreReadLeniently()
    {
        QFETCH(QVariant, answer);
        QFETCH(QStringList, ids);
        QFETCH(int, friendCount);
        QFETCH(double, myExpiresAt);

        FriendsMapModel model;
        *backend->locations = QVariantMap{{"friendCount", 7}, {"myShare", QVariantMap{{"expiresAt", 5.0}}}};
        // This first load fills the model with a count of 7 and an end of 5. The zeros expected
        // after the second load thus prove that missing fields reset the old values.
        awaitTask(model.load());
        *backend->locations = answer;
        awaitTask(model.load());
        QStringList shown;
        for (const FriendPin &pin : model.pins())
            shown.append(pin.id);
        QCOMPARE(shown, ids);
        QCOMPARE(model.friendCount(), friendCount);
        QCOMPARE(model.myExpiresAt(), myExpiresAt);
        // Even a malformed answer counts as a successful load and shows no error.
        QVERIFY(model.message().isEmpty());
    }

    void aPinWithoutUidGetsANewIdAtEveryLoad()
    {
        *backend->locations = QVariantMap{{"friends", QVariantList{pinAt(QVariant(), 51.3, 12.4)}}};
        FriendsMapModel model;
        awaitTask(model.load());
        // Copied before the next load replaces the pins.
        const QString first = model.pins().first().id;
        awaitTask(model.load());
        QVERIFY(!first.isEmpty());
        // The same backend answer is read twice, so the difference can only come from an id made
        // up at each load.
        QVERIFY(model.pins().first().id != first);
        QCOMPARE(model.pins().first().username, QStringLiteral("mara"));
    }

    void aFailedLoadKeepsWhatWasShown()
    {
        *backend->locations = QVariantMap{{"friends", QVariantList{pinAt("a", 51.3, 12.4)}}, {"friendCount", 1}};
        FriendsMapModel model;
        awaitTask(model.load());
        // Only the second load fails, so the pin and the count checked below are left from the
        // first.
        p.functions->failNext(BackendCode::Unavailable);
        awaitTask(model.load());
        QCOMPARE(model.pins().size(), 1);
        QCOMPARE(model.friendCount(), 1);
        QVERIFY(!model.message().isEmpty());
    }

    void theRegionFitsThePins_data()
    {
        QTest::addColumn<QVariantList>("positions"); // [latitude, longitude] pairs
        QTest::addColumn<QVariantList>("region");    // centre latitude, longitude, spans; empty: none

        // QVariant(...): a braced list of one list is a copy of that list to some compilers.
        QTest::newRow("one friend: centred, 0.02° each way") << QVariantList{QVariant(QVariantList{52.5, 13.4})}
                                                            << QVariantList{52.5, 13.4, 0.02, 0.02};
        // The latitudes are 1° apart, and 1 × 1.6 = 1.6. The longitudes are equal, so that span
        // falls back to the smallest allowed, 0.02°.
        QTest::newRow("one degree apart north to south: 1.6° by 0.02°")
            << QVariantList{QVariantList{51.0, 12.0}, QVariantList{52.0, 12.0}} << QVariantList{51.5, 12.0, 1.6, 0.02};
        // Latitudes run from 50 to 50.5, so the centre is 50.25 and the span 0.5 × 1.6 = 0.8.
        // Longitudes run from 10 to 12, so the centre is 11 and the span 2 × 1.6 = 3.2. The third
        // pin lies inside both ranges and changes nothing.
        QTest::newRow("ranges widened by 1.6 on both axes")
            << QVariantList{QVariantList{50.0, 10.0}, QVariantList{50.5, 12.0}, QVariantList{50.25, 11.0}}
            << QVariantList{50.25, 11.0, 0.8, 3.2};
        // The two pins are 2° apart across the date line, but the plain difference is 358°, and
        // 358 × 1.6 = 572.8 with the centre at 0.
        QTest::newRow("no wrap-around at the date line")
            << QVariantList{QVariantList{0.0, -179.0}, QVariantList{0.0, 179.0}} << QVariantList{0.0, 0.0, 0.02, 572.8};
        QTest::newRow("no friends: no region") << QVariantList() << QVariantList();
    }

    void theRegionFitsThePins()
    {
        QFETCH(QVariantList, positions);
        QFETCH(QVariantList, region);
        QList<FriendPin> pins;
        for (const QVariant &position : positions)
            pins.append({"id", "name", position.toList().at(0).toDouble(), position.toList().at(1).toDouble(), 0});
        const std::optional<MapRegion> fitted = friendsRegion(pins);
        // An empty expected region stands for no result, so the two must agree before any number
        // is compared.
        QCOMPARE(fitted.has_value(), !region.isEmpty());
        if (!fitted)
            return;
        QCOMPARE(fitted->centerLatitude, region.at(0).toDouble());
        QCOMPARE(fitted->centerLongitude, region.at(1).toDouble());
        // The spans are products of a factor and may differ in the last digits, so they are
        // compared with a relative tolerance. That works here because no expected span is 0.
        QVERIFY(qFuzzyCompare(fitted->latitudeSpan, region.at(2).toDouble()));
        QVERIFY(qFuzzyCompare(fitted->longitudeSpan, region.at(3).toDouble()));
    }

    // The card and the map's "no confirmed friends" read the same: a request accepted on the card
    // counts at once, before the map's next refresh, and the map reloads for the new friend's
    // position. A change that leaves the count as it is costs no reload.
    void theCardsRelationsCountAtOnce()
    {
        const auto overviewWith = [](const QVariantList &incoming, const QVariantList &friends) {
            return QVariant(QVariantMap{{"incoming", incoming}, {"friends", friends}, {"outgoing", QVariantList()}});
        };
        const QVariantList ben{QVariantMap{{"uid", "ben"}, {"username", "ben_rides"}}};
        // Shared with the handler below, so the test can change the next overview by writing
        // through the pointer.
        auto overview = std::make_shared<QVariant>(overviewWith(ben, {}));
        p.functions->setHandler("listFriends", LocalFunctions::PlainHandler([overview](const QVariantMap &, const CallContext &) {
                                    return *overview;
                                }));
        p.functions->setHandler("respondFriendRequest", LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{"status", "FRIENDS"}});
                                }));
        // The card is declared before the map that is given its address, so it is destroyed after
        // it.
        FriendsManageModel card;
        FriendsMapModel model;
        model.setRelations(&card);
        awaitTask(model.load());
        // Nobody is a confirmed friend yet, only a request is waiting. The count stays 0, and this
        // load of the card causes no further load of the map.
        awaitTask(card.loadOverview());
        QCOMPARE(model.friendCount(), 0);
        QCOMPARE(callsTo(p, "getFriendLocations"), 1);

        // Ben accepted: the card lists him, and the map counts him without waiting for its refresh.
        *overview = overviewWith({}, ben);
        *backend->locations = QVariantMap{{"friendCount", 1}};
        // Takes a function that starts the request, not a running task. When the await ends, the
        // card has already reloaded its lists, as the next line checks.
        awaitTask(card.change([] { return FriendRepository::shared().respond(QStringLiteral("ben"), true); }));
        QCOMPARE(card.friends().size(), 1);
        // Checked without waiting: the count is already right before the map's own reload has to
        // be complete.
        QCOMPARE(model.friendCount(), 1);
        // The reload started by the new count is not part of the awaited change, so it is waited
        // for.
        QTRY_COMPARE(callsTo(p, "getFriendLocations"), 2);

        // A change of the card that keeps the count (a new request to the rider) costs no reload.
        *overview = overviewWith(QVariantList{QVariantMap{{"uid", "cleo"}, {"username", "cleo"}}}, ben);
        awaitTask(card.loadOverview());
        QCOMPARE(card.incoming().size(), 1);
        QCOMPARE(callsTo(p, "getFriendLocations"), 2);
    }

    void theMapKeepsItsRegionWithoutPinsAndRefitsWhenTheCountChanges()
    {
        FriendsMapModel model;
        awaitTask(model.load());
        // With no pins the region keeps its starting values instead of jumping to some fallback
        // position.
        QCOMPARE(model.region().centerLatitude, 51.1);
        QCOMPARE(model.region().latitudeSpan, 8.0);
        *backend->locations = QVariantMap{{"friends", QVariantList{pinAt("a", 52.5, 13.4)}}};
        awaitTask(model.load());
        // The pin count went from 0 to 1, so the region was fitted again and is centred on the
        // only friend.
        QCOMPARE(model.region().centerLatitude, 52.5);
        // A friend who moves keeps the rider's view.
        *backend->locations = QVariantMap{{"friends", QVariantList{pinAt("a", 52.6, 13.4)}}};
        awaitTask(model.load());
        // The count is still 1, so the centre stays at 52.5 although the pin is now at 52.6.
        QCOMPARE(model.region().centerLatitude, 52.5);
    }

    // Without a position nothing is sent, and the rider is told why: a refused permission, or a
    // device that has no location source at all (no permission could help there).
    void withoutAPositionNothingIsSent_data()
    {
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<QString>("message");
        QTest::newRow("permission denied") << true << QStringLiteral("Ohne Standortberechtigung kann nichts freigegeben werden.");
        QTest::newRow("no location source") << false << QStringLiteral("Dieses Gerät hat keine Standortquelle.");
    }

    void withoutAPositionNothingIsSent()
    {
        QFETCH(bool, hasSource);
        QFETCH(QString, message);
        if (hasSource)
            p.location->presetAuthorization(Authorization::Denied);
        else
            p.location->removeSource();
        // The source or the permission is taken away before the model is created, so it meets that
        // state from the start.
        FriendsMapModel model;
        awaitTask(model.start(60));
        QCOMPARE(model.message(), message);
        // A start that ends early must also release the busy flag, or the buttons would stay
        // disabled.
        QVERIFY(!model.busy());
        // An update does nothing without a share, so one is loaded first. Only then does the
        // missing call show that the position is what stops it.
        backend->sharingUntil(p.clock->nowMs() + 10 * mapMinuteMs);
        awaitTask(model.load());
        QVERIFY(model.sharing());
        awaitTask(model.update());
        QCOMPARE(callsTo(p, "shareFriendLocation"), 0);
        // The device is not even asked, neither for permission nor for a fix.
        QVERIFY(p.location->requests().isEmpty());
    }

    void aPromptAnsweredAfterTheWaitNeedsASecondTap()
    {
        // No answer means that the prompt stays open until the test answers it further down.
        p.location->setPromptAnswer(std::nullopt);
        p.location->setRequestAnswer(LocationOutcome(here()));
        p.setLanguage("en");
        FriendsMapModel model;
        TaskProbe<void> first(model.start(15));
        // The wait for permission has its own limit. One millisecond before it the start is still
        // running and busy, and one later it gives up.
        p.clock->advance(FriendsMapModel::permissionWaitMs - 1);
        QVERIFY(!first.isDone());
        QVERIFY(model.busy());
        p.clock->advance(1);
        QVERIFY(first.waitDone());
        QCOMPARE(model.message(), QStringLiteral("Nothing can be shared without location permission."));
        QVERIFY(!model.busy());
        QCOMPARE(callsTo(p, "shareFriendLocation"), 0);

        // The prompt outlives the start that opened it. Its late answer grants the permission but
        // does not take up the first start again.
        p.location->answerOpenPrompt(Authorization::AuthorizedWhenInUse);
        awaitTask(model.start(15));
        // The total over both taps is one call, which belongs to the second.
        QCOMPARE(callsTo(p, "shareFriendLocation"), 1);
        QVERIFY(model.message().isEmpty());
    }

    void aStartWaitsForASlowFixAndSendsTheMinutesAsAnInteger()
    {
        p.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        p.location->setRequestAnswer(LocationOutcome(here()), 2'500);
        // 240 minutes are 14,400,000 ms. The share call answers with an end only 15 minutes away,
        // so the two sources can be told apart below.
        const qint64 end = p.clock->nowMs() + 240 * mapMinuteMs;
        backend->sharingUntil(end);
        FriendsMapModel model;
        TaskProbe<void> start(model.start(240));
        // The fix is due at 2,500 ms, so at 2,499 ms the start has to be waiting still.
        p.clock->advance(2'499);
        QVERIFY(!start.isDone());
        p.clock->advance(1);
        QVERIFY(start.waitDone());
        const QVariantMap sent = p.functions->callsTo("shareFriendLocation").first().data;
        // Checks the stored type because a double of 240 would pass a comparison of the value
        // alone.
        QCOMPARE(sent.value("durationMinutes").typeId(), int(QMetaType::LongLong));
        QCOMPARE(sent.value("durationMinutes").toLongLong(), 240);
        const QVariantMap location = sent.value("location").toMap();
        QCOMPARE(location.value("latitude").toDouble(), 51.34);
        QCOMPARE(location.value("accuracy").toDouble(), 35.0);
        // With the permission already given there is no prompt, just a single request, and it asks
        // for a coarser accuracy than the best one.
        QCOMPARE(p.location->requests(), QStringList{"location:hundredMeters"});
        // The end comes from the load that follows, as the server keeps it.
        QCOMPARE(model.myExpiresAt(), double(end));
        QVERIFY(model.sharing());
        QVERIFY(!model.busy());
    }

    void aShareThatCannotStartKeepsTheStateAndSaysWhy()
    {
        p.location->presetAuthorization(Authorization::AuthorizedAlways);
        p.location->setRequestAnswer(LocationOutcome(here()));
        FriendsMapModel model;
        // The permission and the fix are fine, so the next call, the one that shares, is what
        // fails.
        p.functions->failNext(BackendCode::PermissionDenied);
        awaitTask(model.start(60));
        QVERIFY(!model.message().isEmpty());
        QVERIFY(!model.sharing());
        QVERIFY(!model.busy());
        // A failed share is not followed by a load, so what was shown before remains.
        QCOMPARE(callsTo(p, "getFriendLocations"), 0);
    }

    void updatesGoOutOnlyWhileSharingWithTheLocationAlone()
    {
        p.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        p.location->setRequestAnswer(LocationOutcome(here()));
        FriendsMapModel model;
        // Permission and a fix are available, so the missing share is the only reason that nothing
        // is sent.
        awaitTask(model.update());
        QCOMPARE(callsTo(p, "shareFriendLocation"), 0);

        backend->sharingUntil(p.clock->nowMs() + mapMinuteMs);
        // The backend answer alone does not change the model; it has to be loaded before the model
        // counts as sharing.
        awaitTask(model.load());
        awaitTask(model.update());
        const QList<RecordedCall> calls = p.functions->callsTo("shareFriendLocation");
        QCOMPARE(calls.size(), 1);
        // An update carries no duration, in contrast to a start, which also sends
        // "durationMinutes".
        QCOMPARE(calls.first().data.keys(), QStringList{"location"});

        // A failed update is silent.
        p.functions->failNext(BackendCode::Unavailable);
        awaitTask(model.update());
        QVERIFY(model.message().isEmpty());
        QVERIFY(!model.busy());
    }

    void aShareThatEndsTurnsInvisibleWithoutACall()
    {
        backend->sharingUntil(p.clock->nowMs() + mapMinuteMs);
        FriendsMapModel model;
        awaitTask(model.load());
        QVERIFY(model.sharing());
        // Drops the load from the record, so any call found below would come from the share
        // running out.
        p.functions->clearCalls();
        p.clock->advance(mapMinuteMs);
        // The clock stands exactly at the end of the share, which already counts as over.
        QVERIFY(!model.sharing());
        QVERIFY(p.functions->calls().isEmpty());
    }

    void stopEndsTheShareOnlyWhenTheServerAgrees()
    {
        backend->sharingUntil(p.clock->nowMs() + mapMinuteMs);
        FriendsMapModel model;
        awaitTask(model.load());
        // The backend refuses the stop, so the share is still running there, and the model has to
        // go on showing it.
        p.functions->failNext(BackendCode::Unavailable);
        awaitTask(model.stop());
        QVERIFY(model.sharing());
        QVERIFY(!model.message().isEmpty());
        QVERIFY(!model.busy());

        *backend->locations = QVariantMap{};
        // The answer is now an empty dictionary, so a load would not find the old share again.
        awaitTask(model.stop());
        QVERIFY(!model.sharing());
        QCOMPARE(model.myExpiresAt(), 0.0);
        QVERIFY(!model.busy());
        // The old failure text stays until a start clears it.
        QVERIFY(!model.message().isEmpty());
    }

    // An update and a start waiting together share one request of the device: both get its fix, or
    // both get none once 20 s pass without one; each is answered once.
    void waitersForAPositionEndTogether_data()
    {
        QTest::addColumn<bool>("fixArrives");
        QTest::newRow("a fix arrives: both send it") << true;
        QTest::newRow("no fix in 20 s: both end without one") << false;
    }

    void waitersForAPositionEndTogether()
    {
        QFETCH(bool, fixArrives);
        p.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        // Leaves the request open, so the test decides whether and when it is answered.
        p.location->setRequestAnswer(std::nullopt);
        backend->sharingUntil(p.clock->nowMs() + 30 * mapMinuteMs);
        FriendsMapModel model;
        // Makes the model aware of its share; without it the update would end at once and not wait
        // for a position.
        awaitTask(model.load());
        TaskProbe<void> update(model.update());
        TaskProbe<void> start(model.start(60));
        // Two tasks are waiting, but the device has been asked only once.
        QCOMPARE(p.location->pendingRequests(), 1);
        if (fixArrives) {
            p.location->answerPendingRequests(LocationOutcome(here()));
        } else {
            // No time passes between the two calls, so both waits reach the limit together:
            // neither is done one millisecond before it.
            p.clock->advance(PositionWait::timeoutMs - 1);
            QVERIFY(!update.isDone());
            QVERIFY(!start.isDone());
            p.clock->advance(1);
        }
        QVERIFY(update.waitDone());
        QVERIFY(start.waitDone());
        QVERIFY(!model.busy());
        // Without a fix the start leaves a text for the rider; with one both tasks end without a
        // message.
        QCOMPARE(model.message().isEmpty(), fixArrives);
        // A late fix finds nobody waiting.
        p.location->answerPendingRequests(LocationOutcome(here()));
        QCoreApplication::processEvents();
        // With a fix there is one call from the update and one from the start. A third would mean
        // that the late fix had woken somebody again.
        QCOMPARE(callsTo(p, "shareFriendLocation"), fixArrives ? 2 : 0);
    }

    // Shown: a load at once, then every 30 s an update and a load; leaving: one more of each.
    void theRefreshCycleRunsOnTheClock()
    {
        std::unique_ptr<FriendsMapModel> model = shownWhileSharing();
        QCOMPARE(callsTo(p, "getFriendLocations"), 1);
        // One millisecond before the first refresh nothing may have been sent, even after pending
        // events have run.
        p.clock->advance(FriendsMapModel::refreshIntervalMs - 1);
        QCoreApplication::processEvents();
        QCOMPARE(callsTo(p, "shareFriendLocation"), 0);
        p.clock->advance(1);
        // The load is the last step of a round, so once it is recorded the update's call can be
        // counted without waiting.
        QTRY_COMPARE(callsTo(p, "getFriendLocations"), 2);
        QCOMPARE(callsTo(p, "shareFriendLocation"), 1);
        p.clock->advance(FriendsMapModel::refreshIntervalMs);
        QTRY_COMPARE(callsTo(p, "getFriendLocations"), 3);
        QCOMPARE(callsTo(p, "shareFriendLocation"), 2);

        model->disappear();
        // Leaving adds one update and one load, which takes the loads from 3 to 4 and the updates
        // from 2 to 3.
        QTRY_COMPARE(callsTo(p, "getFriendLocations"), 4);
        QCOMPARE(callsTo(p, "shareFriendLocation"), 3);
        // Three more intervals pass without a call, so the refresh has really ended with the
        // disappearance.
        p.clock->advance(3 * FriendsMapModel::refreshIntervalMs);
        QCoreApplication::processEvents();
        QCOMPARE(callsTo(p, "getFriendLocations"), 4);
        QCOMPARE(callsTo(p, "shareFriendLocation"), 3);

        // Destroyed after it has already said goodbye: nothing more.
        model.reset();
        QCoreApplication::processEvents();
        QCOMPARE(callsTo(p, "shareFriendLocation"), 3);
    }

    void aMapClosedWhileSharingSendsOneLastPosition()
    {
        std::unique_ptr<FriendsMapModel> model = shownWhileSharing();
        QCOMPARE(callsTo(p, "getFriendLocations"), 1);
        model->disappear();
        // The model is destroyed right after it disappears, so the last update has to finish
        // without it. The test therefore watches the recorded calls and not the model.
        model.reset();
        QTRY_COMPARE(callsTo(p, "shareFriendLocation"), 1);
        // The farewell is an ordinary update with the location alone and does not extend the share
        // by a duration.
        QCOMPARE(p.functions->callsTo("shareFriendLocation").first().data.keys(), QStringList{"location"});
    }

    void agesCountUpWhileShown()
    {
        p.setLanguage("en");
        FriendsMapModel model;
        // 3,600,000 ms are one hour, so the age starts at exactly "1 hr".
        const double taken = double(p.clock->nowMs() - 3'600'000);
        model.appear();
        QCOMPARE(model.ageText(taken), QStringLiteral("1 hr ago"));
        p.clock->advance(5 * mapMinuteMs);
        // The timestamp is the same as before, but the clock has moved on by 5 minutes, so 65
        // minutes are shown as hours and minutes.
        QCOMPARE(model.ageText(taken), QStringLiteral("1 hr, 5 min ago"));
        p.setLanguage("de");
        // The new language applies to the next text without a new model, and an age under a minute
        // is given in seconds.
        QCOMPARE(model.ageText(double(p.clock->nowMs() - 12'000)), QStringLiteral("vor 12 Sek."));
        // A time of 0 stands for none and gives an empty text instead of an age of decades.
        QCOMPARE(model.ageText(0), QString());
        // Ends the refresh that appear() started before the model goes out of scope.
        model.disappear();
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FriendsMapModelTest)
#include "FriendsMapModelTest.moc"
