/*
 * Builds a test platform whose database queries can be held back on a test clock, so a test
 * decides in which order the answers arrive. The install step creates the clock and the fakes,
 * puts the delaying database over the local one, hands ownership to Platform and returns plain
 * pointers to the parts a test steers. A query then takes the next queued delay, sleeps on the
 * shared clock and reads the inner database afterwards.
 */
#include "SlowQueryPlatform.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalBackend.h"
#include "device/LocalNotificationCenter.h"
#include "device/StaticAppInfo.h"
#include "testing/FakeClipboard.h"
#include "testing/FakeDeviceLocale.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"
#include "testing/FakeSystemAppearance.h"
#include "testing/InMemorySettings.h"
#include "testing/RecordingAlarmPlayer.h"
#include "testing/RecordingHaptics.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TestClock.h"

SlowQueryDatabase::SlowQueryDatabase(std::unique_ptr<LocalDocumentDatabase> inner, TestClock &clock)
    : ForwardingDatabase(std::move(inner)), m_clock(clock)
{
}

QCoro::Task<QuerySnapshot> SlowQueryDatabase::getDocuments(Query query)
{
    // Taken in a plain function, not in the coroutine, so delays go to queries in call order. With
    // 500 and 0 queued, the first query waits 500 ms and the second overtakes it; an empty queue
    // means no wait.
    const qint64 delay = m_delays.isEmpty() ? 0 : m_delays.takeFirst();
    return lateQuery(&inner(), &m_clock, delay, std::move(query));
}

// Static with by-value parameters, so the coroutine keeps its own query and pointers across the
// sleep. Both pointed-to objects must outlive it.
QCoro::Task<QuerySnapshot> SlowQueryDatabase::lateQuery(DocumentDatabase *inner, TestClock *clock, qint64 delayMs,
                                                        Query query)
{
    if (delayMs > 0)
        co_await static_cast<Clock *>(clock)->sleep(delayMs);
    // Reads after the sleep, so a late answer shows the documents as they are at that later time.
    co_return co_await inner->getDocuments(std::move(query));
}

SlowQueryPlatform SlowQueryPlatform::install()
{
    SlowQueryPlatform parts;
    Platform::Services services;
    auto clock = std::make_unique<TestClock>();
    parts.clock = clock.get();
    auto locale = std::make_unique<FakeDeviceLocale>(QStringLiteral("de"));
    parts.locale = locale.get();

    auto local = std::make_unique<LocalDocumentDatabase>(*clock);
    parts.local = local.get();
    auto database = std::make_unique<SlowQueryDatabase>(std::move(local), *clock);
    parts.database = database.get();
    LocalBackendOptions options;
    options.clock = clock.get();
    options.database = std::move(database);
    options.passwordIterations = 1000;
    LocalBackend backend = makeLocalBackend(std::move(options));
    parts.functions = backend.functions;
    parts.auth = backend.auth;

    services.location = std::make_unique<FakeLocationService>(*clock);
    services.motion = std::make_unique<FakeMotionService>(*clock);
    services.audioSession = std::make_unique<RecordingAudioSession>();
    services.alarmPlayers = std::make_unique<RecordingAlarmPlayerFactory>();
    services.settings = std::make_unique<InMemorySettings>();
    services.locale = std::move(locale);
    services.appearance = std::make_unique<FakeSystemAppearance>(false);
    services.appInfo = std::make_unique<StaticAppInfo>(QStringLiteral("1.0.0"), QStringLiteral("1"));
    services.urlOpener = std::make_unique<RecordingUrlOpener>();
    services.clipboard = std::make_unique<FakeClipboard>(*clock);
    services.haptics = std::make_unique<RecordingHaptics>();
    services.notifications = std::make_unique<LocalNotificationCenter>();
    services.backend = std::move(backend.clients);
    // Moved last because the lines above still dereference clock. The object itself does not move,
    // so references to it and parts.clock stay valid.
    services.clock = std::move(clock);
    Platform::install(std::make_unique<Platform>(std::move(services)));
    return parts;
}
