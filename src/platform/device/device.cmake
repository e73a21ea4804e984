# The phone's services: interfaces, the app's implementations and the test doubles.
target_sources(quillmere_platform PRIVATE
    device/AppInfo.h
    device/Clipboard.h
    device/DeviceLocale.h
    device/Haptics.h
    device/Notifications.h
    device/Settings.h
    device/SystemAppearance.h
    device/UrlOpener.h
)
