/*
 * Assembles a platform from fake and local services, passes the file storage through the caller's
 * function and installs the result as the current platform. Plain pointers to some parts are
 * collected before ownership moves into the services, and are returned so that a test can reach
 * those parts. They own nothing and must not be used after the platform is gone.
 */
#include "StorageSeamPlatform.h"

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

TestPlatform installWithWrappedStorage(
    const std::function<std::unique_ptr<FileStorage>(std::unique_ptr<FileStorage>)> &wrap)
{
    TestPlatform parts;
    Platform::Services services;
    // Created first because the database, the backend and several fakes refer to it. Moving the
    // unique_ptr later does not move the clock itself, so those references hold.
    auto clock = std::make_unique<TestClock>();
    parts.clock = clock.get();
    auto database = std::make_unique<LocalDocumentDatabase>(*clock);
    parts.database = database.get();
    LocalBackendOptions options;
    options.clock = clock.get();
    options.database = std::move(database);
    options.passwordIterations = 1000;
    LocalBackend backend = makeLocalBackend(std::move(options));
    parts.functions = backend.functions;
    parts.auth = backend.auth;
    parts.storage = backend.storage;
    // The function takes ownership of the local store. What it returns has to keep that store
    // alive, because parts.storage still points to it.
    backend.clients.storage = wrap(std::move(backend.clients.storage));

    services.location = std::make_unique<FakeLocationService>(*clock);
    services.motion = std::make_unique<FakeMotionService>(*clock);
    services.audioSession = std::make_unique<RecordingAudioSession>();
    services.alarmPlayers = std::make_unique<RecordingAlarmPlayerFactory>();
    services.settings = std::make_unique<InMemorySettings>();
    services.locale = std::make_unique<FakeDeviceLocale>(QStringLiteral("de"));
    services.appearance = std::make_unique<FakeSystemAppearance>(false);
    services.appInfo = std::make_unique<StaticAppInfo>(QStringLiteral("1.0.0"), QStringLiteral("1"));
    services.urlOpener = std::make_unique<RecordingUrlOpener>();
    services.clipboard = std::make_unique<FakeClipboard>(*clock);
    services.haptics = std::make_unique<RecordingHaptics>();
    services.notifications = std::make_unique<LocalNotificationCenter>();
    // Comes after the last use of *clock, since the local pointer is null from here on.
    services.clock = std::move(clock);
    services.backend = std::move(backend.clients);
    Platform::install(std::make_unique<Platform>(std::move(services)));
    return parts;
}
