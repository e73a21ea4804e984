#pragma once

#include "Platform.h"

#include <QString>

class FakeClipboard;
class FakeLocationService;
class FakeMotionService;
class FakeVideoPlaybackFactory;
class RecordingAlarmPlayerFactory;
class RecordingAudioSession;
class FakeDeviceLocale;
class FakeNetworkPath;
class FakeRadio;
class InMemoryKeychain;
class FakeSystemAppearance;
class InMemorySettings;
class LocalAuth;
class LocalDocumentDatabase;
class LocalFileStorage;
class LocalFunctions;
class LocalGoogleSignIn;
class LocalMessaging;
class LocalNotificationCenter;
class LocalRemoteConfig;
class RecordingHaptics;
class RecordingShareSheet;
class RecordingUrlOpener;
class TestClock;

// A fresh platform of test doubles and an in-memory local backend, installed as the current one.
// The pointers stay valid until the next install or Platform::uninstall().
struct TestPlatform
{
    // Installs a new test platform (German device language, light appearance) and returns its parts.
    static TestPlatform install();

    // Hashing at the app's strength costs a quarter second per password; tests need the shape, not
    // the cost.
    static constexpr int passwordIterations = 1000;

    TestClock *clock = nullptr;
    InMemorySettings *settings = nullptr;
    FakeDeviceLocale *locale = nullptr;
    FakeSystemAppearance *appearance = nullptr;
    RecordingUrlOpener *urlOpener = nullptr;
    FakeClipboard *clipboard = nullptr;
    RecordingShareSheet *shareSheet = nullptr;
    RecordingHaptics *haptics = nullptr;
    LocalNotificationCenter *notifications = nullptr;
    FakeLocationService *location = nullptr;
    FakeMotionService *motion = nullptr;
    RecordingAudioSession *audioSession = nullptr;
    RecordingAlarmPlayerFactory *alarmPlayers = nullptr;
    FakeVideoPlaybackFactory *videoPlayers = nullptr;
    InMemoryKeychain *keychain = nullptr;
    FakeNetworkPath *networkPath = nullptr;
    FakeRadio *radio = nullptr;

    LocalDocumentDatabase *database = nullptr;
    LocalFunctions *functions = nullptr;
    LocalAuth *auth = nullptr;
    LocalGoogleSignIn *googleSignIn = nullptr;
    LocalFileStorage *storage = nullptr;
    LocalRemoteConfig *remoteConfig = nullptr;
    LocalMessaging *messaging = nullptr;

    // Sets the device locale identifier ("de", "en", "de-AT"; empty for none).
    void setLanguage(const QString &identifier);
    void setDark(bool dark);
};

// The test clock and the doubles of the device services, put into `services` as install() puts
// them; the backend is the caller's (the journey tests run the app's own). The result's backend
// parts stay null.
TestPlatform fillTestDevices(Platform::Services &services);
