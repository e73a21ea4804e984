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
    device/LocalNotificationCenter.cpp device/LocalNotificationCenter.h
    device/Notifications.h
    device/QSettingsStore.cpp device/QSettingsStore.h
    device/Settings.cpp device/Settings.h
    device/SettingsValue.cpp device/SettingsValue.h
    device/ShareSheet.h
    device/StaticAppInfo.cpp device/StaticAppInfo.h
    device/SystemAppearance.h
    device/SystemClipboard.cpp device/SystemClipboard.h
    device/SystemDeviceLocale.cpp device/SystemDeviceLocale.h
    device/UrlOpener.h
)
target_sources(quillmere_platform_testing PRIVATE
    testing/FakeClipboard.cpp testing/FakeClipboard.h
    testing/FakeDeviceLocale.cpp testing/FakeDeviceLocale.h
    testing/FakeSystemAppearance.cpp testing/FakeSystemAppearance.h
    testing/InMemorySettings.cpp testing/InMemorySettings.h
    testing/RecordingHaptics.cpp testing/RecordingHaptics.h
    testing/RecordingShareSheet.h
    testing/RecordingUrlOpener.cpp testing/RecordingUrlOpener.h
)
