# The phone's services: interfaces, the app's implementations and the test doubles.
target_sources(quillmere_platform PRIVATE
    device/AppInfo.h
    device/Clipboard.h
    device/ClipboardShareSheet.cpp device/ClipboardShareSheet.h
    device/ConfiguredAppearance.cpp device/ConfiguredAppearance.h
    device/DesktopHaptics.h
    device/DesktopUrlOpener.cpp device/DesktopUrlOpener.h
    device/DeviceLocale.cpp device/DeviceLocale.h
    device/ExpiringClipboard.cpp device/ExpiringClipboard.h
    device/Haptics.h
    device/Keychain.h
    device/LatestStateWriter.cpp device/LatestStateWriter.h
    device/LocalNotificationCenter.cpp device/LocalNotificationCenter.h
    device/NetworkPath.h
    device/Notifications.cpp device/Notifications.h
    device/OwnerOnlyFile.cpp device/OwnerOnlyFile.h
    device/QSettingsStore.cpp device/QSettingsStore.h
    device/QtNetworkPath.cpp device/QtNetworkPath.h
    device/SealedKeychain.cpp device/SealedKeychain.h
    device/Settings.cpp device/Settings.h
    device/SettingsValue.cpp device/SettingsValue.h
    device/ShareSheet.h
    device/StaticAppInfo.cpp device/StaticAppInfo.h
    device/SteadyNetworkPath.h
    device/SystemAppearance.h
    device/SystemClipboard.cpp device/SystemClipboard.h
    device/SystemDeviceLocale.cpp device/SystemDeviceLocale.h
    device/UnavailableKeychain.h
    device/UnopenedAddress.cpp device/UnopenedAddress.h
    device/UrlOpener.cpp device/UrlOpener.h
)
target_sources(quillmere_platform_testing PRIVATE
    testing/FakeClipboard.cpp testing/FakeClipboard.h
    testing/FakeDeviceLocale.cpp testing/FakeDeviceLocale.h
    testing/FakeNetworkPath.h
    testing/FakeSystemAppearance.cpp testing/FakeSystemAppearance.h
    testing/InMemoryKeychain.cpp testing/InMemoryKeychain.h
    testing/InMemorySettings.cpp testing/InMemorySettings.h
    testing/RecordingHaptics.cpp testing/RecordingHaptics.h
    testing/RecordingShareSheet.h
    testing/RecordingUrlOpener.cpp testing/RecordingUrlOpener.h
)
