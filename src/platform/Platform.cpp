/*
 * Keeps the single installed platform and hands out its services by reference. The constructor
 * takes ownership of a set of services and fills the optional gaps, so the accessors can
 * dereference without checking. Shared objects live in a list beside the services and are emptied
 * out newest first, before the platform that made them stops being the current one.
 */
#include "Platform.h"

#include "bluetooth/NoBluetooth.h"
#include "core/Clock.h"
#include "device/AppInfo.h"
#include "device/Clipboard.h"
#include "device/ClipboardShareSheet.h"
#include "device/DeviceLocale.h"
#include "device/Haptics.h"
#include "device/SteadyNetworkPath.h"
#include "device/UnavailableKeychain.h"
#include "device/Notifications.h"
#include "device/Settings.h"
#include "device/SystemAppearance.h"
#include "device/UrlOpener.h"
#include "media/QtVideoPlayback.h"
#include "sensors/AlarmPlayer.h"
#include "sensors/AudioSession.h"
#include "sensors/LocationService.h"
#include "sensors/MotionService.h"

namespace {

std::unique_ptr<Platform> &installed()
{
    static std::unique_ptr<Platform> platform;
    return platform;
}

} // namespace

// These are defined here because deleting through the unique_ptr members needs the complete
// service types, which the header only forward-declares.
Platform::Services::Services() = default;
Platform::Services::Services(Services &&) noexcept = default;
Platform::Services &Platform::Services::operator=(Services &&) noexcept = default;
Platform::Services::~Services() = default;

Platform::Platform(Services services) : m_services(std::move(services))
{
    Q_ASSERT(m_services.clock && m_services.settings && m_services.locale && m_services.appearance
             && m_services.appInfo && m_services.urlOpener && m_services.clipboard && m_services.haptics
             && m_services.notifications && m_services.location && m_services.motion && m_services.audioSession
             && m_services.alarmPlayers);
    // Platforms made before these services existed get the stand-ins of a device without them.
    if (!m_services.keychain)
        m_services.keychain = std::make_unique<UnavailableKeychain>();
    if (!m_services.networkPath)
        m_services.networkPath = std::make_unique<SteadyNetworkPath>();
    if (!m_services.bluetooth)
        m_services.bluetooth = std::make_unique<NoBluetooth>();
    if (!m_services.videoPlayers)
        m_services.videoPlayers = std::make_unique<QtVideoPlaybackFactory>(m_services.clock.get());
    if (!m_services.shareSheet)
        m_services.shareSheet = std::make_unique<ClipboardShareSheet>(*m_services.clipboard);
}

Platform::~Platform()
{
    clearShared();
}

void Platform::clearShared()
{
    // Popping from the back lets an object outlive those that asked for it while being
    // constructed: if A's constructor calls shared<B>(), B is appended first and A second, so A
    // goes while B still exists.
    while (!m_shared.empty())
        m_shared.pop_back();
}

Platform &Platform::current()
{
    Q_ASSERT_X(installed(), "Platform::current", "no platform installed");
    return *installed();
}

bool Platform::isInstalled()
{
    return installed() != nullptr;
}

void Platform::install(std::unique_ptr<Platform> platform)
{
    // The old platform's shared objects may still ask for the current one while they go.
    if (installed())
        installed()->clearShared();
    // The assignment stores the new pointer before it deletes the old platform, so without the
    // clearing above, old shared objects calling current() would reach the new platform.
    installed() = std::move(platform);
}

void Platform::uninstall()
{
    if (installed())
        installed()->clearShared();
    // reset() nulls the pointer before deleting, so shared objects destroyed any later would find
    // no current platform.
    installed().reset();
}

void *Platform::findShared(const std::type_info &type) const
{
    const std::type_index wanted(type);
    for (const auto &entry : m_shared) {
        // The match is on the exact type: an object stored as a derived class isn't found under
        // its base. That keeps the cast from void pointer in shared() valid.
        if (entry.first == wanted)
            return entry.second.get();
    }
    return nullptr;
}

// The references stay valid only as long as this platform does, so callers must not keep them
// across install() or uninstall().
Clock &Platform::clock() const { return *m_services.clock; }
Settings &Platform::settings() const { return *m_services.settings; }
DeviceLocale &Platform::locale() const { return *m_services.locale; }
SystemAppearance &Platform::appearance() const { return *m_services.appearance; }
AppInfo &Platform::appInfo() const { return *m_services.appInfo; }
UrlOpener &Platform::urlOpener() const { return *m_services.urlOpener; }
Clipboard &Platform::clipboard() const { return *m_services.clipboard; }
ShareSheet &Platform::shareSheet() const { return *m_services.shareSheet; }
Haptics &Platform::haptics() const { return *m_services.haptics; }
Notifications &Platform::notifications() const { return *m_services.notifications; }
LocationService &Platform::location() const { return *m_services.location; }
MotionService &Platform::motion() const { return *m_services.motion; }
AudioSession &Platform::audioSession() const { return *m_services.audioSession; }
AlarmPlayerFactory &Platform::alarmPlayers() const { return *m_services.alarmPlayers; }
VideoPlaybackFactory &Platform::videoPlayers() const { return *m_services.videoPlayers; }
Keychain &Platform::keychain() const { return *m_services.keychain; }
NetworkPath &Platform::networkPath() const { return *m_services.networkPath; }
BluetoothStack &Platform::bluetooth() const { return *m_services.bluetooth; }
