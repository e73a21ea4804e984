/*
 * Builds a platform out of test doubles and hands back plain pointers to them. The device doubles
 * are filled in first, then a local backend is built on the same clock, and the finished set of
 * services is installed as the current platform. The services own the objects while the returned
 * struct just points at them, so each pointer is taken before its owner is moved away.
 */
#include "TestPlatform.h"
#include "WrappedDatabase.h"

#include "FakeClipboard.h"
#include "RecordingShareSheet.h"
#include "FakeDeviceLocale.h"
#include "FakeLocationService.h"
#include "FakeNetworkPath.h"
#include "InMemoryKeychain.h"
#include "bluetooth/FakeRadio.h"
#include "FakeMotionService.h"
#include "FakeVideoPlayback.h"
#include "RecordingAlarmPlayer.h"
#include "FakeSystemAppearance.h"
#include "InMemorySettings.h"
#include "RecordingHaptics.h"
#include "RecordingUrlOpener.h"
#include "TestClock.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalBackend.h"
#include "device/LocalNotificationCenter.h"
#include "device/StaticAppInfo.h"

TestPlatform TestPlatform::install()
{
    // An empty wrapper leaves the local database as it is.
    return installTestPlatform({});
}

// Works in two phases: each double is created and its pointer noted, then ownership moves into
// `services`. Moving a unique_ptr leaves the object at its address, so the noted pointers and the
// clock references given to other doubles still hold afterwards.
TestPlatform fillTestDevices(Platform::Services &services)
{
    TestPlatform parts;
    auto clock = std::make_unique<TestClock>();
    parts.clock = clock.get();
    auto settings = std::make_unique<InMemorySettings>();
    parts.settings = settings.get();
    auto locale = std::make_unique<FakeDeviceLocale>(QStringLiteral("de"));
    parts.locale = locale.get();
    auto appearance = std::make_unique<FakeSystemAppearance>(false);
    parts.appearance = appearance.get();
    auto urlOpener = std::make_unique<RecordingUrlOpener>();
    parts.urlOpener = urlOpener.get();
    // The clock is passed by reference to several doubles, so it has to be created before them and
    // be the one that goes into `services`.
    auto clipboard = std::make_unique<FakeClipboard>(*clock);
    parts.clipboard = clipboard.get();
    auto shareSheet = std::make_unique<RecordingShareSheet>();
    parts.shareSheet = shareSheet.get();
    auto haptics = std::make_unique<RecordingHaptics>();
    parts.haptics = haptics.get();
    auto notifications = std::make_unique<LocalNotificationCenter>();
    parts.notifications = notifications.get();

    auto location = std::make_unique<FakeLocationService>(*clock);
    parts.location = location.get();
    auto motion = std::make_unique<FakeMotionService>(*clock);
    parts.motion = motion.get();
    auto audioSession = std::make_unique<RecordingAudioSession>();
    parts.audioSession = audioSession.get();
    auto alarmPlayers = std::make_unique<RecordingAlarmPlayerFactory>();
    parts.alarmPlayers = alarmPlayers.get();
    auto videoPlayers = std::make_unique<FakeVideoPlaybackFactory>();
    parts.videoPlayers = videoPlayers.get();

    auto keychain = std::make_unique<InMemoryKeychain>();
    parts.keychain = keychain.get();
    auto networkPath = std::make_unique<FakeNetworkPath>();
    parts.networkPath = networkPath.get();
    auto radio = std::make_unique<FakeRadio>(*clock);
    parts.radio = radio.get();

    // From here on the local unique_ptrs are empty; whatever needs a double has to use `parts` or
    // `services`.
    services.clock = std::move(clock);
    services.location = std::move(location);
    services.motion = std::move(motion);
    services.audioSession = std::move(audioSession);
    services.alarmPlayers = std::move(alarmPlayers);
    services.videoPlayers = std::move(videoPlayers);
    services.settings = std::move(settings);
    services.locale = std::move(locale);
    services.appearance = std::move(appearance);
    services.appInfo = std::make_unique<StaticAppInfo>(QStringLiteral("1.0.0"), QStringLiteral("1"));
    services.urlOpener = std::move(urlOpener);
    services.clipboard = std::move(clipboard);
    services.shareSheet = std::move(shareSheet);
    services.haptics = std::move(haptics);
    services.notifications = std::move(notifications);
    services.keychain = std::move(keychain);
    services.networkPath = std::move(networkPath);
    services.bluetooth = std::move(radio);
    return parts;
}

// The order matters: the clock must exist before the database and the backend that use it, and the
// backend's pointers are read before its clients are moved into the services. Installing comes
// last, when the set of services is complete.
TestPlatform installTestPlatform(const DatabaseWrapper &wrap)
{
    Platform::Services services;
    TestPlatform parts = fillTestDevices(services);
    TestClock *clock = parts.clock;

    auto database = std::make_unique<LocalDocumentDatabase>(*clock);
    // Noted before wrapping, so a test reaches the local store directly even when the app reads
    // through a wrapper.
    parts.database = database.get();
    LocalBackendOptions options;
    options.clock = clock;
    // The wrapper takes ownership of the local database and returns what the backend will own
    // instead.
    options.database = wrap ? wrap(std::move(database)) : std::move(database);
    options.passwordIterations = TestPlatform::passwordIterations;
    LocalBackend backend = makeLocalBackend(std::move(options));
    parts.functions = backend.functions;
    parts.auth = backend.auth;
    parts.googleSignIn = backend.googleSignIn;
    parts.storage = backend.storage;
    parts.remoteConfig = backend.remoteConfig;
    parts.messaging = backend.messaging;
    // Connects the two while both are still reachable here: `services` is moved into the platform
    // below.
    showDeliveredOfSignedInAccount(*services.notifications, *backend.auth);

    services.backend = std::move(backend.clients);

    Platform::install(std::make_unique<Platform>(std::move(services)));
    return parts;
}

// Acts on the double inside the installed platform, so it needs a result whose platform is still
// in place.
void TestPlatform::setLanguage(const QString &identifier)
{
    locale->setIdentifier(identifier);
}

void TestPlatform::setDark(bool dark)
{
    appearance->setDark(dark);
}
