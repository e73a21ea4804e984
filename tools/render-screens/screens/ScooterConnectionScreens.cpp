/*
 * Registers renderings of the scooter connection screen, one for each ScooterScreenStage. Every
 * callback runs prepareScooterScreen(), which fills the fake radio with devices, drives the
 * platform's shared inspector as far as the stage asks and passes it to the view as a property.
 * The fake signals need the test clock to move, so the place where a stage stops calling
 * settleScooterRadio() decides what its screen shows.
 */
#include "../ScreenRegistry.h"

#include "ScooterConnectionView.h"
#include "ScooterGattInspector.h"

#include "bluetooth/FakeRadio.h"
#include "bluetooth/FakeScooter.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>

namespace {
namespace SCREENS_FILE {

enum class ScooterScreenStage { Idle, Searching, Devices, AllDevices, Connecting, Connected, NoServices, Failure };

// Lets the fake radio's signals on their way arrive.
void settleScooterRadio(TestPlatform &p, int rounds = 10)
{
    // Each round moves the clock by one radio latency, so an exchange in which every step answers
    // the one before gets ten hops by default. processEvents() then runs what is queued before the
    // next hop.
    for (int i = 0; i < rounds; ++i) {
        p.clock->advance(FakeRadio::latencyMs);
        QCoreApplication::processEvents();
    }
}

// A scan around two scooters, a phone-like device without a name and a kitchen scale; from there
// the inspector is driven to `stage`. The inspector lives with the platform.
QVariantMap prepareScooterScreen(RenderContext &context, ScooterScreenStage stage)
{
    TestPlatform &p = context.platform;
    FakeRadio &radio = *p.radio;
    FakeRadio::Device &scooter = FakeScooter::add(radio, QStringLiteral("scooter"), QStringLiteral("Ninebot Max G30"), -58);
    FakeRadio::Device &second = FakeScooter::add(radio, QStringLiteral("second scooter"), QStringLiteral("MIScooter4821"), -71);
    radio.addAccessory(QStringLiteral("unnamed"), std::nullopt, -49, {});
    radio.addAccessory(QStringLiteral("scale"), QStringLiteral("Kitchen scale"), -64, {});
    FakeRadio::Device &beacon = radio.addAccessory(QStringLiteral("beacon"), QStringLiteral("E-Roller beacon"), -80,
                                                   {{QUuid(QStringLiteral("{5e0a0001-77c2-4d0b-9a43-2f1c8b6d1e90}")), {}}});
    // Leaves the unnamed device and the kitchen scale as the only ones in range. The devices stay
    // registered, so the references above are still used the same way in every stage.
    if (stage == ScooterScreenStage::Searching) {
        for (const FakeRadio::Device *away : {&scooter, &second, &beacon})
            radio.setInRange(radio.thisPhone(), *away, false);
    }
    // The radio goes off before the inspector is fetched and the scan starts, so startScan()
    // already meets the powered-off state.
    if (stage == ScooterScreenStage::Failure)
        radio.setState(radio.thisPhone(), BluetoothState::PoweredOff);

    ScooterGattInspector &inspector = Platform::current().shared<ScooterGattInspector>();
    QVariantMap properties{{QStringLiteral("inspector"), QVariant::fromValue<QObject *>(&inspector)},
                           {QStringLiteral("canGoBack"), true}};
    // Idle leaves before startScan(), so the view gets an inspector that this function has not
    // touched.
    if (stage == ScooterScreenStage::Idle)
        return properties;
    inspector.startScan();
    settleScooterRadio(p);
    // Only the view's property differs here: radio and inspector are in the same state as for
    // Devices, which has no branch of its own because the settled scan is all it needs.
    if (stage == ScooterScreenStage::AllDevices)
        properties.insert(QStringLiteral("showAllDevices"), true);
    // Connecting ends right after connectTo(), since another settle would let the connection go
    // through. Connected settles twice: first so that the connection is up before the scooter
    // notifies, then so that the notified value reaches the inspector.
    if (stage == ScooterScreenStage::Connecting || stage == ScooterScreenStage::Connected) {
        inspector.connectTo(scooter.identifier());
        if (stage == ScooterScreenStage::Connected) {
            settleScooterRadio(p);
            radio.notify(scooter, FakeScooter::vendorService(), FakeScooter::vendorStatus(),
                         QByteArray::fromHex("5aa5013e0100d801"));
            settleScooterRadio(p);
        }
    }
    // The beacon was added with one service whose list is empty, unlike the scooters, which
    // FakeScooter sets up.
    if (stage == ScooterScreenStage::NoServices) {
        inspector.connectTo(beacon.identifier());
        settleScooterRadio(p);
    }
    return properties;
}

ScreenEntry scooterScreen(const char *name, ScooterScreenStage stage)
{
    // The stage is captured by value because the callback outlives this call.
    return {QLatin1String(name), scooterConnectionView(),
            [stage](RenderContext &context) { return prepareScooterScreen(context, stage); }};
}

const ScreenRegistration scooterIdleScreen(scooterScreen("scooter-connection-idle", ScooterScreenStage::Idle));
// Devices found, none named like a scooter: the search goes on.
const ScreenRegistration scooterSearchingScreen(scooterScreen("scooter-connection-searching", ScooterScreenStage::Searching));
const ScreenRegistration scooterDevicesScreen(scooterScreen("scooter-connection-devices", ScooterScreenStage::Devices));
const ScreenRegistration scooterAllDevicesScreen(scooterScreen("scooter-connection-all-devices", ScooterScreenStage::AllDevices));
const ScreenRegistration scooterConnectingScreen(scooterScreen("scooter-connection-connecting", ScooterScreenStage::Connecting));
// The fake scooter's services with the values read and notified.
const ScreenRegistration scooterConnectedScreen(scooterScreen("scooter-connection-connected", ScooterScreenStage::Connected));
const ScreenRegistration scooterNoServicesScreen(scooterScreen("scooter-connection-no-services", ScooterScreenStage::NoServices));
// Bluetooth switched off (or missing) when the search starts.
const ScreenRegistration scooterFailureScreen(scooterScreen("scooter-connection-error", ScooterScreenStage::Failure));

} // namespace SCREENS_FILE
} // namespace
