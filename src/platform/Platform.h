#pragma once

#include "backend/Backend.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

class AlarmPlayerFactory;
class AppInfo;
class AudioSession;
class BluetoothStack;
class Clipboard;
class Clock;
class DeviceLocale;
class Haptics;
class Keychain;
class LocationService;
class MotionService;
class NetworkPath;
class Notifications;
class Settings;
class ShareSheet;
class SystemAppearance;
class UrlOpener;
class VideoPlaybackFactory;

// Every service of the phone and of the backend that the app uses, as one set. The app installs the
// real set at start; each test installs a fresh test set. Process-wide objects (the ride monitor,
// the routers, the like outbox, ...) are created from the installed set on first use and destroyed
// with it, so a test never sees another test's state.
class Platform
{
public:
    struct Services
    {
        Services();
        Services(Services &&) noexcept;
        Services &operator=(Services &&) noexcept;
        ~Services();

        std::unique_ptr<Clock> clock;
        // The sensors and sound hold the clock: they come after it, so they go before it.
        std::unique_ptr<LocationService> location;
        std::unique_ptr<MotionService> motion;
        std::unique_ptr<AudioSession> audioSession;
        std::unique_ptr<AlarmPlayerFactory> alarmPlayers;
        // Optional: without one, videos play through Qt Multimedia.
        std::unique_ptr<VideoPlaybackFactory> videoPlayers;
        std::unique_ptr<Settings> settings;
        std::unique_ptr<DeviceLocale> locale;
        std::unique_ptr<SystemAppearance> appearance;
        std::unique_ptr<AppInfo> appInfo;
        std::unique_ptr<UrlOpener> urlOpener;
        std::unique_ptr<Clipboard> clipboard;
        // Optional: without one, shared texts go to the clipboard (the desktop's way).
        std::unique_ptr<ShareSheet> shareSheet;
        std::unique_ptr<Haptics> haptics;
        std::unique_ptr<Notifications> notifications;
        std::unique_ptr<Keychain> keychain;
        std::unique_ptr<NetworkPath> networkPath;
        // Holds the clock: it comes after it, so it goes before it.
        std::unique_ptr<BluetoothStack> bluetooth;
        BackendClients backend;
    };

    explicit Platform(Services services);
    Platform(const Platform &) = delete;
    Platform &operator=(const Platform &) = delete;
    // Destroys the shared objects (newest first) before the services they use.
    ~Platform();

    // The installed platform; installing one is the first thing the app and every test do.
    static Platform &current();
    static bool isInstalled();
    // Installs `platform`, destroying the one installed before.
    static void install(std::unique_ptr<Platform> platform);
    // Destroys the installed platform.
    static void uninstall();

    Clock &clock() const;
    Settings &settings() const;
    DeviceLocale &locale() const;
    SystemAppearance &appearance() const;
    AppInfo &appInfo() const;
    UrlOpener &urlOpener() const;
    Clipboard &clipboard() const;
    ShareSheet &shareSheet() const;
    Haptics &haptics() const;
    Notifications &notifications() const;
    LocationService &location() const;
    MotionService &motion() const;
    AudioSession &audioSession() const;
    AlarmPlayerFactory &alarmPlayers() const;
    VideoPlaybackFactory &videoPlayers() const;
    Keychain &keychain() const;
    NetworkPath &networkPath() const;
    BluetoothStack &bluetooth() const;
    const BackendClients &backend() const { return m_services.backend; }

    // The process-wide object of type T, made with `new T()` on first use.
    template<typename T>
    T &shared()
    {
        if (void *found = findShared(typeid(T)))
            return *static_cast<T *>(found);
        auto object = std::make_shared<T>();
        T &ref = *object;
        m_shared.emplace_back(std::type_index(typeid(T)), std::move(object));
        return ref;
    }

    // Whether the process-wide object of type T exists yet (it is not created by asking).
    template<typename T>
    bool hasShared() const
    {
        return findShared(typeid(T)) != nullptr;
    }

private:
    void clearShared();
    void *findShared(const std::type_info &type) const;

    Services m_services;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> m_shared;
};
