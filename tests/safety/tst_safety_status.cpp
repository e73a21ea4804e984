/*
 * Runs SafetyViewModel against a test platform whose sign-in, server functions, settings and clock
 * live in memory. A status travels from the "getSafetyStatus" handler through refreshNow() into
 * the model, and from there to the signed-in rider's cache, the offline relay and the
 * RideSafetyMonitor; the tests check each of these ends. A test signs in and stores or serves its
 * data before it creates a model, because a new model restores the cache of whoever is signed in
 * at that moment. Slow answers wait on the test clock, which moves when a test calls advance(), so
 * a test can change the rider while a request is still open.
 */
#include "OfflineRelay.h"
#include "RideLog.h"
#include "SafetyRiderData.h"
#include "RideSafetyMonitor.h"
#include "SafetyStatusCache.h"
#include "SafetyStatusLabels.h"
#include "SafetyViewModel.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString statusStatusFunction = QStringLiteral("getSafetyStatus");

// The tests rely on the new account being signed in afterwards. The returned uid is what
// SafetyStatusCache::keyFor() and RideLog::keyFor() need.
QString signInRider(TestPlatform &p, const QString &email)
{
    return awaitTask(p.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
}

QVariantMap contact(const QString &id, const QString &status)
{
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("email"), id + QStringLiteral("@example.com")},
                       {QStringLiteral("status"), status}};
}

// A full status as the server sends it, with the keys that must never be cached.
QVariantMap serverStatus(const QVariantList &contacts = {contact(QStringLiteral("c1"), QStringLiteral("CONFIRMED"))})
{
    // The restored cache is compared with this map, less two keys, so values added here must come
    // back from JSON unchanged. Of the nine keys, "incident" and "serverNow" are the two that are
    // not stored.
    return QVariantMap{{QStringLiteral("enabled"), true},
                       {QStringLiteral("profileReady"), true},
                       {QStringLiteral("consentAccepted"), true},
                       {QStringLiteral("contacts"), contacts},
                       {QStringLiteral("fallDetectionEnabled"), true},
                       {QStringLiteral("fallDetectionOptIn"), true},
                       {QStringLiteral("learning"), QVariantMap{{QStringLiteral("count"), qint64(2)},
                                                                {QStringLiteral("averageSpeedMps"), 6.5}}},
                       {QStringLiteral("incident"), QVariantMap{{QStringLiteral("id"), QStringLiteral("inc1")}}},
                       {QStringLiteral("serverNow"), qint64(1767225600000)}};
}

// The map is taken by value, so the caller's status keeps both keys and can still be compared
// whole.
QVariantMap withoutVolatileKeys(QVariantMap status)
{
    status.remove(QStringLiteral("incident"));
    status.remove(QStringLiteral("serverNow"));
    return status;
}

// Answers "getSafetyStatus" with whatever `status` holds at the moment of the call.
void serveStatus(TestPlatform &p, std::shared_ptr<QVariantMap> status)
{
    // The handler holds its own share of the pointer, so the map lives as long as the handler
    // does. It copies the map at each call, and a test that changes the map later changes the next
    // answer.
    p.functions->setHandler(statusStatusFunction, LocalFunctions::PlainHandler(
                                                [status](const QVariantMap &, const CallContext &) { return QVariant(*status); }));
}

// The parameters are taken by value because the coroutine is suspended while its caller goes on;
// references could point to values that are gone by then. The answer comes once the test clock has
// moved 1000 ms.
QCoro::Task<QVariant> statusAfterOneSecond(QVariantMap, CallContext)
{
    co_await Platform::current().clock().sleep(1000);
    co_return serverStatus();
}

// For actions whose own answer does not matter: it takes the same second and returns an invalid
// QVariant.
QCoro::Task<QVariant> nothingAfterOneSecond(QVariantMap, CallContext)
{
    co_await Platform::current().clock().sleep(1000);
    co_return QVariant();
}

// Records the statuses the relay is asked to remember.
class StatusRememberingRelay final : public OfflineRelay
{
public:
    // The alert functions do nothing and the two questions below answer no, so the relay has no
    // influence on the tests beyond its record.
    void updateAlert(bool, bool, std::optional<RelayLocation>, bool) override {}
    void cancelOwnAlert() override {}
    void withdrawOwnPacket() override {}
    bool broadcasting() const override { return false; }
    bool canStartOffline() const override { return false; }
    void rememberEligibility(const QVariantMap &status) override { remembered.append(status); }

    // Holds one entry per call in the order of the calls, so a test sees both what was handed over
    // and how often.
    QList<QVariantMap> remembered;
};

} // namespace

class SafetyStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The platform comes first: the handlers and the code under test find the clock and other
        // services through it.
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("en"));
        m_relay = std::make_unique<StatusRememberingRelay>();
        // The relay is installed as a plain pointer, so m_relay has to keep the object alive for
        // the whole test.
        OfflineRelay::install(m_relay.get());
    }

    void cleanup()
    {
        // Work still waiting in the event loop runs now, while the platform and the relay exist.
        // After the next two lines it would find neither.
        QCoreApplication::processEvents();
        Platform::uninstall();
        m_relay.reset();
    }

    // Codes are matched exactly and in upper case. A code without a label comes back unchanged in
    // both languages, and the empty one stays empty. "REQUESTED" and "PRINTED" share a label on
    // purpose of the table, as both mean the letter has not left yet.
    void statusLabels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        QTest::newRow("requested") << "REQUESTED" << "Brief wird vorbereitet" << "Letter being prepared";
        QTest::newRow("printed") << "PRINTED" << "Brief wird vorbereitet" << "Letter being prepared";
        QTest::newRow("sent") << "SENT" << "Brief unterwegs" << "Letter on its way";
        QTest::newRow("verified") << "VERIFIED" << "Anschrift bestätigt" << "Address verified";
        QTest::newRow("cancelled") << "CANCELLED" << "Anfrage abgelehnt" << "Request declined";
        QTest::newRow("invited") << "INVITED" << "Einladung offen" << "Invitation pending";
        QTest::newRow("confirmed") << "CONFIRMED" << "Kontakt bestätigt" << "Contact confirmed";
        QTest::newRow("revoked") << "REVOKED" << "Zugang widerrufen" << "Access revoked";
        QTest::newRow("pending") << "PENDING" << "Prüfung offen" << "Review pending";
        QTest::newRow("approved") << "APPROVED" << "Freigeschaltet" << "Approved";
        QTest::newRow("lower case stays") << "confirmed" << "confirmed" << "confirmed";
        QTest::newRow("unknown stays") << "REJECTED" << "REJECTED" << "REJECTED";
        QTest::newRow("empty stays") << "" << "" << "";
    }

    void statusLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, german);
        QFETCH(QString, english);
        QCOMPARE(featureStatus(code), english);
        // The same code is asked again after the switch, so a label remembered from the first call
        // would fail here.
        m_platform.setLanguage(QStringLiteral("de"));
        QCOMPARE(featureStatus(code), german);
    }

    void creationRestoresTheRidersCacheWithoutVolatileKeys()
    {
        signInRider(m_platform, QStringLiteral("rider@example.com"));
        auto status = std::make_shared<QVariantMap>(serverStatus());
        serveStatus(m_platform, status);
        {
            // The first model lives in a block of its own. It is gone before the second is
            // created, so what the second shows can have come from the settings alone.
            SafetyViewModel first;
            QVERIFY(first.safety().isEmpty());
            awaitTask(first.refreshNow());
            QCOMPARE(first.safety(), *status);
            // One answer fills both safety() and postal(), with the volatile keys still in it.
            QCOMPARE(first.postal(), *status);
        }

        SafetyViewModel restored;

        // The running model kept "incident" and "serverNow", the restored one must not: an old
        // incident would look as if it were still going on.
        QCOMPARE(restored.safety(), withoutVolatileKeys(*status));
        QCOMPARE(restored.postal(), restored.safety());
        QVERIFY(m_platform.functions->callsTo(statusStatusFunction).size() == 1); // restoring asks nobody
    }

    void cacheBelongsToOneRider()
    {
        signInRider(m_platform, QStringLiteral("anna@example.com"));
        serveStatus(m_platform, std::make_shared<QVariantMap>(serverStatus()));
        {
            SafetyViewModel model;
            awaitTask(model.refreshNow());
        }

        m_platform.auth->signOut();
        // The cache is read when a model is created, so each check makes a new one after the
        // sign-in has changed.
        QVERIFY(SafetyViewModel().safety().isEmpty());
        signInRider(m_platform, QStringLiteral("ben@example.com"));
        QVERIFY(SafetyViewModel().safety().isEmpty());
    }

    // Without a rider there is no key to store under. The model still shows the answer, it just
    // does not outlive the model.
    void nobodySignedInCachesNothing()
    {
        serveStatus(m_platform, std::make_shared<QVariantMap>(serverStatus()));
        SafetyViewModel model;
        awaitTask(model.refreshNow());

        QCOMPARE(model.safety(), serverStatus());
        // The search goes by the common beginning of the keys, so an entry stored under an empty
        // uid would be found as well.
        QVERIFY(m_platform.settings->keys(QStringLiteral("quillmere_safety_cache_")).isEmpty());
    }

    // Three ways a stored value can be unusable: text cut off in the middle of "true", valid JSON
    // that is a list instead of an object, and an object stored as a string where bytes are
    // expected.
    void damagedCacheStartsEmpty_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("not JSON") << QVariant(QByteArray("{\"enabled\": tru"));
        QTest::newRow("JSON list") << QVariant(QByteArray("[1, 2]"));
        QTest::newRow("text instead of data") << QVariant(QStringLiteral("{\"enabled\": true}"));
    }

    void damagedCacheStartsEmpty()
    {
        QFETCH(QVariant, stored);
        const QString rider = signInRider(m_platform, QStringLiteral("rider@example.com"));
        // The value is written straight into the settings, past SafetyStatusCache::save(), and
        // before the model is created, since that is when it is read.
        m_platform.settings->setValue(SafetyStatusCache::keyFor(rider), stored);

        QVERIFY(SafetyViewModel().safety().isEmpty());
    }

    // Qt's JSON classes would quietly turn a date into text and NaN into null. The cache must
    // refuse such a status instead of storing something that differs from what it was given.
    void statusJsonCannotCarryKeepsTheOldCache()
    {
        const QString rider = signInRider(m_platform, QStringLiteral("rider@example.com"));
        auto status = std::make_shared<QVariantMap>(serverStatus());
        serveStatus(m_platform, status);
        SafetyViewModel model;
        awaitTask(model.refreshNow());
        const QVariant before = m_platform.settings->value(SafetyStatusCache::keyFor(rider));

        // "enabled" could be stored, but the date next to it rules out the whole map; nothing is
        // saved in part.
        SafetyStatusCache::save(QVariantMap{{QStringLiteral("enabled"), true},
                                            {QStringLiteral("since"), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)}});
        SafetyStatusCache::save(QVariantMap{{QStringLiteral("speed"), std::nan("")}});

        QCOMPARE(m_platform.settings->value(SafetyStatusCache::keyFor(rider)), before);
    }

    void failedReloadKeepsTheStatus()
    {
        signInRider(m_platform, QStringLiteral("rider@example.com"));
        serveStatus(m_platform, std::make_shared<QVariantMap>(serverStatus()));
        SafetyViewModel model;
        awaitTask(model.refreshNow());
        // The spy starts after the first load, so it counts just what the failing reload emits.
        QSignalSpy changed(&model, &SafetyViewModel::safetyChanged);

        // The next call fails although the handler is still in place.
        m_platform.functions->failNext(BackendCode::Unavailable);
        bool threw = false;
        try {
            // refreshNow() passes the error on to its caller. The actions behave differently: they
            // catch it and put a text into message().
            awaitTask(model.refreshNow());
        } catch (const BackendError &error) {
            threw = error.code() == int(BackendCode::Unavailable);
        }

        QVERIFY(threw);
        QCOMPARE(model.safety(), serverStatus());
        // The status did not change, so views bound to it must not be told that it did.
        QCOMPARE(changed.count(), 0);
    }

    void lateAnswerAfterAnotherRiderSignedInIsDropped()
    {
        const QString anna = signInRider(m_platform, QStringLiteral("anna@example.com"));
        m_platform.functions->setHandler(statusStatusFunction, LocalFunctions::Handler(statusAfterOneSecond));
        SafetyViewModel model;
        // The probe starts the request and lets the test go on while the answer is open, so the
        // riders can change in between.
        TaskProbe<void> reload(model.refreshNow());

        m_platform.auth->signOut();
        const QString ben = signInRider(m_platform, QStringLiteral("ben@example.com"));
        // The answer to Anna's request arrives now, with Ben signed in.
        m_platform.clock->advance(1000);

        QVERIFY(reload.isDone());
        // Dropping the answer is a normal end of the task, not an error for the caller to show.
        QVERIFY(!reload.failed());
        QVERIFY(model.safety().isEmpty());
        // Under Ben's key the answer would show him Anna's contacts. It is not stored under Anna's
        // key either.
        QVERIFY(!m_platform.settings->value(SafetyStatusCache::keyFor(ben)).isValid());
        QVERIFY(!m_platform.settings->value(SafetyStatusCache::keyFor(anna)).isValid());
    }

    // The same race with nobody signed in at the end: an empty rider also differs from the one who
    // asked.
    void lateAnswerAfterSignOutIsDropped()
    {
        signInRider(m_platform, QStringLiteral("anna@example.com"));
        m_platform.functions->setHandler(statusStatusFunction, LocalFunctions::Handler(statusAfterOneSecond));
        SafetyViewModel model;
        TaskProbe<void> reload(model.refreshNow());

        m_platform.auth->signOut();
        m_platform.clock->advance(1000);

        QVERIFY(reload.isDone());
        QVERIFY(model.safety().isEmpty());
    }

    // Each action's request, and that a successful one reloads the status.
    void actionsSendTheirRequestAndReload_data()
    {
        // The action is a column of its own, a function that gets the model, so one test body can
        // run calls with different arguments.
        QTest::addColumn<std::function<QCoro::Task<>(SafetyViewModel &)>>("action");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariantMap>("request");
        using Action = std::function<QCoro::Task<>(SafetyViewModel &)>;
        // The version goes along whenever a preference is saved, for switching off as well as for
        // switching on.
        const QString version = QStringLiteral("safety-de-v2");
        // The space and the capital letters are there to show that the model sends the address as
        // it was typed.
        QTest::newRow("invite") << Action([](SafetyViewModel &m) { return m.invite(QStringLiteral(" Mia@Example.com")); })
                                << "inviteSafetyContact" << QVariantMap{{"email", QStringLiteral(" Mia@Example.com")}};
        QTest::newRow("remove") << Action([](SafetyViewModel &m) { return m.remove(QStringLiteral("c1")); })
                                << "removeSafetyContact" << QVariantMap{{"contactId", QStringLiteral("c1")}};
        QTest::newRow("learning rides on") << Action([](SafetyViewModel &m) { return m.autoOptIn(true); })
                                           << "saveSafetyPreferences"
                                           << QVariantMap{{"autoOptIn", true}, {"consentVersion", version}};
        QTest::newRow("fall detection on") << Action([](SafetyViewModel &m) { return m.fallDetection(true); })
                                           << "saveSafetyPreferences"
                                           << QVariantMap{{"fallDetectionOptIn", true}, {"consentVersion", version}};
        QTest::newRow("fall detection off") << Action([](SafetyViewModel &m) { return m.fallDetection(false); })
                                            << "saveSafetyPreferences"
                                            << QVariantMap{{"fallDetectionOptIn", false}, {"consentVersion", version}};
        // Here the action is the reload itself, so its one call to "getSafetyStatus" is also the
        // one counted at the end.
        QTest::newRow("refresh") << Action([](SafetyViewModel &m) { return m.refresh(); }) << "getSafetyStatus"
                                 << QVariantMap{};
    }

    void actionsSendTheirRequestAndReload()
    {
        QFETCH(std::function<QCoro::Task<>(SafetyViewModel &)>, action);
        QFETCH(QString, function);
        QFETCH(QVariantMap, request);
        signInRider(m_platform, QStringLiteral("rider@example.com"));
        serveStatus(m_platform, std::make_shared<QVariantMap>(serverStatus()));
        // In the refresh row the function is "getSafetyStatus" itself. Registering this handler
        // under that name would replace the status with {"ok": true}, so it goes to a name nobody
        // calls.
        m_platform.functions->setHandler(function == statusStatusFunction ? QStringLiteral("unused") : function,
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                             return QVariant(QVariantMap{{QStringLiteral("ok"), true}});
                                         }));
        SafetyViewModel model;
        // The spy is in place before the action, because it has to see busy go on and off again:
        // two signals.
        QSignalSpy busy(&model, &SafetyViewModel::busyChanged);

        awaitTask(action(model));

        QCOMPARE(m_platform.functions->callsTo(function).first().data, request);
        // One status call in each row: the reload after the action or, for refresh, the action.
        // Two would mean that it reloads twice.
        QCOMPARE(m_platform.functions->callsTo(statusStatusFunction).size(), 1);
        QCOMPARE(model.safety(), serverStatus());
        QCOMPARE(busy.count(), 2);
        QVERIFY(!model.busy());
        QVERIFY(model.message().isEmpty());
    }

    void actionWhileBusyIsDropped()
    {
        signInRider(m_platform, QStringLiteral("rider@example.com"));
        // The removal takes one second and the reload after it another, which keeps the model busy
        // for 2000 ms of test time.
        m_platform.functions->setHandler(QStringLiteral("removeSafetyContact"), LocalFunctions::Handler(nothingAfterOneSecond));
        m_platform.functions->setHandler(statusStatusFunction, LocalFunctions::Handler(statusAfterOneSecond));
        SafetyViewModel model;
        TaskProbe<void> removing(model.remove(QStringLiteral("c1")));
        QVERIFY(model.busy());

        TaskProbe<void> inviting(model.invite(QStringLiteral("mia@example.com")));
        TaskProbe<void> switching(model.fallDetection(true));

        // The clock has not moved, so both actions ended at once. They were dropped and do not
        // wait for the removal to finish.
        QVERIFY(inviting.isDone());
        QVERIFY(switching.isDone());
        QVERIFY(m_platform.functions->callsTo(QStringLiteral("inviteSafetyContact")).isEmpty());
        QVERIFY(m_platform.functions->callsTo(QStringLiteral("saveSafetyPreferences")).isEmpty());
        // The rider gets no message about a dropped action.
        QVERIFY(model.message().isEmpty());
        // Covers both waits, 1000 ms for the removal and 1000 ms for the reload. After the first
        // alone the model would still be busy.
        m_platform.clock->advance(2000);
        QVERIFY(removing.isDone());
        QVERIFY(!model.busy());
    }

    // The server's text is German, so a German device shows it, while an English one gets a
    // general sentence instead.
    void failedInviteKeepsContactsAndSaysSo_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("English device") << "en"
                                        << "This action could not be completed. Please check the setup and try again.";
        QTest::newRow("German device") << "de" << "Kontakt bereits eingeladen";
    }

    void failedInviteKeepsContactsAndSaysSo()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        // The language has to be set before the action, since the message is chosen when the
        // action fails.
        m_platform.setLanguage(language);
        signInRider(m_platform, QStringLiteral("rider@example.com"));
        serveStatus(m_platform, std::make_shared<QVariantMap>(serverStatus()));
        m_platform.functions->setHandler(
            QStringLiteral("inviteSafetyContact"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                throw BackendError(ErrorDomain::functions, BackendCode::AlreadyExists,
                                   QStringLiteral("Kontakt bereits eingeladen"));
            }));
        SafetyViewModel model;
        // Loads a status first, so that there is something for the failed invitation to leave
        // alone.
        awaitTask(model.refreshNow());

        awaitTask(model.invite(QStringLiteral("mia@example.com")));

        QCOMPARE(model.message(), message);
        QCOMPARE(model.safety(), serverStatus());
        // The one call is the load above; a failed action is not followed by a reload.
        QCOMPARE(m_platform.functions->callsTo(statusStatusFunction).size(), 1);
        QVERIFY(!model.busy());
    }

    // The handler never reports "done", so the limit of 100 calls is what ends the loop. The model
    // keeps its position and the next run goes on from there.
    void rebuildThatNeverFinishesStopsAfterOneHundredCalls()
    {
        signInRider(m_platform, QStringLiteral("admin@example.com"));
        auto calls = std::make_shared<int>(0);
        m_platform.functions->setHandler(QStringLiteral("rebuildFeedSearchIndex"),
                                         LocalFunctions::PlainHandler([calls](const QVariantMap &, const CallContext &) {
                                             // The counter is shared with the test through the
                                             // pointer. Each answer names a new cursor: "p1" after
                                             // the first call, "p100" after the hundredth.
                                             ++*calls;
                                             // A fraction shows how the count is read: 2.9 is cut
                                             // to 2 in each answer, so 100 calls give 200.
                                             // Rounding would give 300, and cutting after the sum
                                             // 290.
                                             return QVariant(QVariantMap{{QStringLiteral("indexed"), 2.9},
                                                                         {QStringLiteral("collection"), QStringLiteral("posts")},
                                                                         {QStringLiteral("cursor"), QStringLiteral("p%1").arg(*calls)}});
                                         }));
        SafetyViewModel model;

        awaitTask(model.rebuildSearch());

        QCOMPARE(*calls, 100);
        QCOMPARE(model.message(), QStringLiteral("Partial index built. Please run again."));
        QCOMPARE(model.searchCollection(), QStringLiteral("posts"));
        QCOMPARE(model.searchCursor(), QStringLiteral("p100"));
        QCOMPARE(model.searchIndexed(), qint64(200));
        const QList<RecordedCall> sent = m_platform.functions->callsTo(QStringLiteral("rebuildFeedSearchIndex"));
        // A run without a stored position begins with the collection "shorts" and an empty cursor.
        QCOMPARE(sent.first().data, (QVariantMap{{"collection", QStringLiteral("shorts")}, {"cursor", QString()}}));

        awaitTask(model.rebuildSearch());

        // Index 100 is the 101st call, the first of the second run. It continues at "posts" and
        // "p100", where the first run stopped.
        QCOMPARE(m_platform.functions->callsTo(QStringLiteral("rebuildFeedSearchIndex")).at(100).data,
                 (QVariantMap{{"collection", QStringLiteral("posts")}, {"cursor", QStringLiteral("p100")}}));
        // The count goes on over both runs: 200 from the first and 200 from the second.
        QCOMPARE(model.searchIndexed(), qint64(400));
    }

    // The answer has "done" as a real true, so one call is enough. The message still has the 12,
    // although the position and the count are back at their start, ready for a new run.
    void rebuildThatFinishesReportsAndResets()
    {
        signInRider(m_platform, QStringLiteral("admin@example.com"));
        m_platform.functions->setHandler(QStringLiteral("rebuildFeedSearchIndex"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                             return QVariant(QVariantMap{{QStringLiteral("indexed"), qint64(12)},
                                                                         {QStringLiteral("done"), true}});
                                         }));
        SafetyViewModel model;

        awaitTask(model.rebuildSearch());

        QCOMPARE(model.message(), QStringLiteral("Search index built: 12"));
        QCOMPARE(model.searchCollection(), QStringLiteral("shorts"));
        QVERIFY(model.searchCursor().isEmpty());
        QCOMPARE(model.searchIndexed(), qint64(0));
    }

    // Two answers of 5 arrive before the third call fails, so the count stays at 10 and the cursor
    // at "p2". A new attempt can repeat the failed step without starting over.
    void failedRebuildKeepsThePosition()
    {
        signInRider(m_platform, QStringLiteral("admin@example.com"));
        auto calls = std::make_shared<int>(0);
        m_platform.functions->setHandler(
            QStringLiteral("rebuildFeedSearchIndex"), LocalFunctions::PlainHandler([calls](const QVariantMap &, const CallContext &) -> QVariant {
                // The counter is raised before it is compared, so the third call throws and its
                // cursor is not handed out.
                if (++*calls == 3)
                    throw BackendError(ErrorDomain::functions, BackendCode::Internal, QStringLiteral("boom"));
                return QVariantMap{{QStringLiteral("indexed"), qint64(5)},
                                   {QStringLiteral("collection"), QStringLiteral("posts")},
                                   {QStringLiteral("cursor"), QStringLiteral("p%1").arg(*calls)},
                                   {QStringLiteral("done"), QStringLiteral("true")}}; // text is not done
            }));
        SafetyViewModel model;

        awaitTask(model.rebuildSearch());

        QCOMPARE(model.searchCursor(), QStringLiteral("p2"));
        QCOMPARE(model.searchIndexed(), qint64(10));
        // The failure ends up in the message and not as an exception, and the model is free for
        // another attempt.
        QVERIFY(!model.message().isEmpty());
        QVERIFY(!model.busy());
    }

    // The rider is still signed in, so the answer is valid and worth keeping even though the
    // screen that asked is gone. Code that runs after the wait must therefore not touch the model
    // without knowing that it still exists.
    void modelGoneMidActionStillCachesTheAnswer()
    {
        const QString rider = signInRider(m_platform, QStringLiteral("rider@example.com"));
        m_platform.functions->setHandler(statusStatusFunction, LocalFunctions::Handler(statusAfterOneSecond));
        // A unique_ptr lets the test destroy the model in the middle of the request.
        auto model = std::make_unique<SafetyViewModel>();
        TaskProbe<void> reload(model->refresh());

        model.reset();
        m_platform.clock->advance(1000);

        QVERIFY(reload.isDone());
        QVERIFY(m_platform.settings->value(SafetyStatusCache::keyFor(rider)).isValid());
    }

    // The two flags reach the monitor separately, so one may be on while the other is off. A
    // missing flag counts as off.
    void freshStatusReachesRelayAndMonitor_data()
    {
        QTest::addColumn<QVariant>("enabled");
        QTest::addColumn<QVariant>("optIn");
        QTest::addColumn<bool>("detecting");
        QTest::addColumn<bool>("optedIn");
        QTest::newRow("both on") << QVariant(true) << QVariant(true) << true << true;
        QTest::newRow("switched off by the administration") << QVariant(false) << QVariant(true) << false << true;
        QTest::newRow("rider opted out") << QVariant(true) << QVariant(false) << true << false;
        // QVariant::toBool() would take both the text "true" and the number 1 for true. A value
        // that is not a real bool must not switch detection on.
        QTest::newRow("text is no flag") << QVariant(QStringLiteral("true")) << QVariant(qint64(1)) << false << false;
        QTest::newRow("missing") << QVariant() << QVariant() << false << false;
    }

    void freshStatusReachesRelayAndMonitor()
    {
        QFETCH(QVariant, enabled);
        QFETCH(QVariant, optIn);
        QFETCH(bool, detecting);
        QFETCH(bool, optedIn);
        signInRider(m_platform, QStringLiteral("rider@example.com"));
        QVariantMap status = serverStatus();
        // Both keys are removed first and put back if the row has a value, so the "missing" row
        // tests a status without them and not one with null values.
        status.remove(QStringLiteral("fallDetectionEnabled"));
        status.remove(QStringLiteral("fallDetectionOptIn"));
        if (enabled.isValid())
            status.insert(QStringLiteral("fallDetectionEnabled"), enabled);
        if (optIn.isValid())
            status.insert(QStringLiteral("fallDetectionOptIn"), optIn);
        serveStatus(m_platform, std::make_shared<QVariantMap>(status));
        RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
        // The monitor starts with the opposite of what is expected, so the checks below pass only
        // if the refresh has set both values.
        monitor.setFallDetectionEnabled(!detecting);
        monitor.setFallOptIn(!optedIn);
        SafetyViewModel model;

        awaitTask(model.refreshNow());

        QCOMPARE(monitor.fallDetectionEnabled(), detecting);
        QCOMPARE(monitor.fallOptIn(), optedIn);
        // The relay gets the status once and in full, with the incident and the server time that
        // the cache leaves out.
        QCOMPARE(m_relay->remembered, QList<QVariantMap>{status});
    }

    // The status that arrives late has both fall detection flags on. Finding the monitor off and
    // the relay's list empty shows that it was dropped before it got to either, and not just kept
    // out of the model.
    void lateAnswerReachesNeitherRelayNorMonitor()
    {
        signInRider(m_platform, QStringLiteral("anna@example.com"));
        m_platform.functions->setHandler(statusStatusFunction, LocalFunctions::Handler(statusAfterOneSecond));
        RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
        SafetyViewModel model;
        TaskProbe<void> reload(model.refreshNow());

        m_platform.auth->signOut();
        signInRider(m_platform, QStringLiteral("ben@example.com"));
        m_platform.clock->advance(1000);

        QVERIFY(reload.isDone());
        QVERIFY(m_relay->remembered.isEmpty());
        QVERIFY(!monitor.fallDetectionEnabled());
        QVERIFY(!monitor.fallOptIn());
    }

    // Switching off must work without a connection: the monitor stops although the server refuses
    // the request, and the rider is told about the failure.
    void switchingFallDetectionOffActsBeforeTheServer()
    {
        signInRider(m_platform, QStringLiteral("rider@example.com"));
        RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
        // Detection has to be on first, or the check below would pass without the switch having
        // done anything.
        monitor.setFallDetectionEnabled(true);
        m_platform.functions->failNext(BackendCode::Unavailable);
        SafetyViewModel model;

        awaitTask(model.fallDetection(false));

        QVERIFY(!monitor.fallDetectionEnabled());
        QVERIFY(!model.message().isEmpty());
        QVERIFY(!model.busy());
    }

    // Switching on is a request, and the status that comes back decides. Here the rider has opted
    // in but the server keeps the feature off, so the monitor takes over the opt-in and still does
    // not detect.
    void switchingFallDetectionOnWaitsForTheServer()
    {
        signInRider(m_platform, QStringLiteral("rider@example.com"));
        QVariantMap status = serverStatus();
        status.insert(QStringLiteral("fallDetectionEnabled"), false);
        serveStatus(m_platform, std::make_shared<QVariantMap>(status));
        // The answer is empty, which is enough: the action succeeds because nothing is thrown, and
        // the values come from the reload.
        m_platform.functions->setHandler(QStringLiteral("saveSafetyPreferences"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                             return QVariant();
                                         }));
        SafetyViewModel model;

        awaitTask(model.fallDetection(true));

        QVERIFY(!RideSafetyMonitor::shared().fallDetectionEnabled());
        QVERIFY(RideSafetyMonitor::shared().fallOptIn());
    }

    // Deleting an account leaves nothing of the rider's safety data on the device.
    void forgettingARiderDeletesTheirCacheAndRideLog()
    {
        const QString anna = signInRider(m_platform, QStringLiteral("anna@example.com"));
        // save() takes no uid and stores for the rider who is signed in, whereas the ride log
        // below is told whose ride it is.
        SafetyStatusCache::save(serverStatus());
        RideLog::add(RideRecord{QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC), 60, 400, 4}, anna);
        // A second rider's entry on the same device, written directly, to show that the deletion
        // keeps to the uid it was given.
        const QString otherKey = SafetyStatusCache::keyFor(QStringLiteral("someoneElse"));
        m_platform.settings->setValue(otherKey, QByteArray("{}"));

        forgetSafetyDataOf(anna);

        QVERIFY(!m_platform.settings->value(SafetyStatusCache::keyFor(anna)).isValid());
        // Anna is still signed in, so load() looks under her key. The raw settings are checked
        // too, because load() would also return nothing for a damaged entry that was left behind.
        QVERIFY(!SafetyStatusCache::load());
        QVERIFY(RideLog::load().isEmpty());
        QVERIFY(!m_platform.settings->value(RideLog::keyFor(anna)).isValid());
        QVERIFY(m_platform.settings->value(otherKey).isValid());
    }

private:
    // init() puts a fresh platform here before each test, so accounts, settings and recorded calls
    // do not carry over.
    TestPlatform m_platform;
    std::unique_ptr<StatusRememberingRelay> m_relay;
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp file.
QUILLMERE_TEST_GUILESS_MAIN(SafetyStatusTest)
#include "tst_safety_status.moc"
