/*
 * Sets up a signed-in rider and scripted server functions around the shared RideSafetyMonitor, so
 * a test can drive a ride through fixes and clock steps alone. setUp() has to run first: it
 * installs the platform, then the relay, then the default answers, which a test may set again
 * through answer(), refuse() or recordCallTimes(). Time moves only when the test advances the
 * clock, so delayed answers and retries wait for it. What the monitor did is read back from the
 * relay's records and from callsTo(). tearDown() undoes the relay while the platform is still
 * there.
 */
#pragma once

#include "OfflineRelay.h"
#include "RideSafetyMonitor.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "device/LocalNotificationCenter.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>

// A server function's answer `answer`, given after `delayMs` of test-clock time.
inline QCoro::Task<QVariant> answerAfter(qint64 delayMs, QVariant answer)
{
    // `answer` is taken by value so that it lives in the coroutine's frame while the sleep is
    // pending; a reference could dangle by the time the clock is advanced.
    co_await Platform::current().clock().sleep(delayMs);
    co_return answer;
}

// What the offline relay was told, call by call.
class RecordingRelay final : public OfflineRelay
{
public:
    // The arguments of one updateAlert() call. The struct is filled by position, so its fields
    // must keep the parameter order: swapping `due` and `automatic` would still compile.
    struct Update
    {
        bool due;
        bool automatic;
        std::optional<RelayLocation> location;
        bool riding;
    };

    void updateAlert(bool due, bool automatic, std::optional<RelayLocation> location, bool riding) override
    {
        updates.append({due, automatic, location, riding});
    }
    void cancelOwnAlert() override { ++cancels; }
    void withdrawOwnPacket() override { ++withdrawals; }
    // Answers what the test put into isBroadcasting; the recorded calls do not change it.
    bool broadcasting() const override { return isBroadcasting; }
    bool canStartOffline() const override { return false; }
    void rememberEligibility(const QVariantMap &) override {}

    QList<Update> updates;
    int cancels = 0;
    int withdrawals = 0;
    bool isBroadcasting = false;
};

// A signed-in rider on a fresh test platform, with location allowed, a safety status that lets
// rides start, and a recording offline relay. English texts.
struct MonitorFixture
{
    static constexpr qint64 serverAheadMs = 3'600'000; // the server's clock runs an hour ahead

    TestPlatform p;
    QString uid;
    std::unique_ptr<RecordingRelay> relay;
    QVariantMap status;

    void setUp()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
        uid = signIn(QStringLiteral("rider@example.com"));
        p.location->presetAuthorization(LocationService::Authorization::AuthorizedWhenInUse);
        p.notifications->presetPermission(Notifications::Permission::Authorized);
        relay = std::make_unique<RecordingRelay>();
        OfflineRelay::install(relay.get());
        status = QVariantMap{{QStringLiteral("enabled"), true},
                             {QStringLiteral("profileReady"), true},
                             {QStringLiteral("fallDetectionEnabled"), true},
                             {QStringLiteral("fallDetectionOptIn"), true}};
        // Reads `status` at the time of the call, so a test can change it after setUp(). The
        // handler holds `this`, so the fixture must not move or go away while calls can still
        // arrive. With the clock at 5,000 ms, serverNow is 3,605,000.
        answer(QStringLiteral("getSafetyStatus"), [this](const QVariantMap &) {
            QVariantMap answer = status;
            answer.insert(QStringLiteral("serverNow"), serverNow());
            return QVariant(answer);
        });
        answer(QStringLiteral("startSafetyRide"),
               [](const QVariantMap &) { return QVariant(QVariantMap{{QStringLiteral("rideId"), QStringLiteral("ride1")}}); });
        answer(QStringLiteral("finishSafetyRide"), [](const QVariantMap &) { return QVariant(QVariantMap()); });
        answer(QStringLiteral("stopSafetyAlert"), [](const QVariantMap &) { return QVariant(QVariantMap()); });
    }

    // Ends whatever still runs, so that no retry or wait outlives the test.
    void tearDown()
    {
        // Without an installed platform there is no clock to advance, so leave before `p` is used.
        if (!Platform::isInstalled())
            return;
        RideSafetyMonitor::shared().stopLocal();
        // Two minutes let waits that are already due within that time finish while the relay is
        // still installed.
        p.clock->advance(120'000);
        // install() was given a bare pointer and the fixture owns the relay, so it is taken out
        // before it is destroyed.
        OfflineRelay::install(nullptr);
        relay.reset();
    }

    RideSafetyMonitor &monitor() { return RideSafetyMonitor::shared(); }

    // Creates the account rather than signing in to an existing one.
    QString signIn(const QString &email)
    {
        return awaitTask(p.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
    }

    qint64 serverNow() const { return p.clock->nowMs() + serverAheadMs; }

    void answer(const QString &name, std::function<QVariant(const QVariantMap &)> handler)
    {
        p.functions->setHandler(name, LocalFunctions::PlainHandler([handler](const QVariantMap &request, const CallContext &) {
                                    return handler(request);
                                }));
    }

    void refuse(const QString &name, BackendCode code)
    {
        // The return type has to be spelled out: a body that only throws would be deduced as void
        // and would not fit the handler's type.
        answer(name, [code](const QVariantMap &) -> QVariant {
            throw BackendError(ErrorDomain::functions, code, QStringLiteral("refused by the server"));
        });
    }

    // Uptimes at which `name` was called.
    std::shared_ptr<QList<qint64>> recordCallTimes(const QString &name, std::function<QVariant(const QVariantMap &)> handler)
    {
        // The list is shared between the handler and the test, so it grows while the test watches
        // it. The time is noted before `handler` runs, so a call that ends in an exception counts
        // too.
        auto times = std::make_shared<QList<qint64>>();
        TestClock *clock = p.clock;
        answer(name, [times, clock, handler](const QVariantMap &request) {
            times->append(clock->uptimeMs());
            return handler(request);
        });
        return times;
    }

    QList<RecordedCall> callsTo(const QString &name) const { return p.functions->callsTo(name); }

    // The parameters start with the accuracy, while fixNow() takes the position first.
    void pushFix(double accuracy = 10, double speed = 0, double latitude = 52.52, double longitude = 13.405)
    {
        p.location->pushFix(p.location->fixNow(latitude, longitude, accuracy, speed));
    }

    void begin(RideSafetyMonitor::Mode mode)
    {
        // Advancing by 0 moves no time, so the ride has to start without waiting for a later clock
        // time. A failed QVERIFY returns from this helper only; the test itself runs on.
        TaskProbe<void> started(monitor().begin(mode));
        p.clock->advance(0);
        QVERIFY(started.isDone());
    }
};
