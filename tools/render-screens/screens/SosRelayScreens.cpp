#include "../ScreenRegistry.h"

#include "localserver/LocalRelayFunctions.h"
#include "relay/OfflineSOS.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalRemoteConfig.h"
#include "bluetooth/FakeRadio.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>

namespace {
namespace SCREENS_FILE {

const QUrl card(QStringLiteral("qrc:/qt/qml/Quillmere/SosRelay/qml/OfflineSOSCard.qml"));
const QSize cardSize{390, 560};

struct RelayState
{
    bool remoteSwitch = true;    // false: available only because the rider is an administrator
    bool tester = false;
    bool send = false;
    bool receive = false;
    bool backendAnswers = true;  // false: the relay's functions are missing, set-up fails
    bool radioOn = true;
};

// A signed-in rider whose relay has loaded the given state; the card gets the shared relay.
QVariantMap prepareRelay(RenderContext &context, const RelayState &state)
{
    TestPlatform &p = context.platform;
    if (state.backendAnswers)
        registerLocalRelayFunctions(*p.functions, *p.database, *p.clock, p.auth);
    p.remoteConfig->setRemoteValue(OfflineSOS::remoteSwitchKey, state.remoteSwitch);
    const QString uid = awaitFixture(p.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret-123"))).uid;
    if (state.tester)
        awaitFixture(p.database->set(DocumentPath(QStringLiteral("users"), uid), {{QStringLiteral("role"), QStringLiteral("ADMIN")}}));
    if (!state.radioOn)
        p.radio->setState(p.radio->thisPhone(), BluetoothState::PoweredOff);
    p.settings->setValue(OfflineSOS::deviceKey(uid, QStringLiteral("receive")), state.receive);
    OfflineSOS &relay = OfflineSOS::shared();
    awaitFixture(relay.refresh());
    if (state.send)
        awaitFixture(relay.set(true, state.receive));
    // Lets the radio report its state.
    for (int i = 0; i < 5; ++i) {
        p.clock->advance(FakeRadio::latencyMs);
        QCoreApplication::processEvents();
    }
    return {{QStringLiteral("relay"), QVariant::fromValue<QObject *>(&relay)}};
}

// Both halves on, Bluetooth ready, the relay on for everybody.
const ScreenRegistration switchedOn({
    QStringLiteral("sosrelay-card"),
    card,
    [](RenderContext &context) { return prepareRelay(context, {true, false, true, true, true, true}); },
    cardSize,
});

// Available only as a tester, both halves off: the test-mode line shows.
const ScreenRegistration testMode({
    QStringLiteral("sosrelay-card-test-mode"),
    card,
    [](RenderContext &context) { return prepareRelay(context, {false, true, false, false, true, true}); },
    cardSize,
});

// Sending switched on without a backend to enrol with, and the radio off: the set-up notice and
// the Bluetooth warning.
const ScreenRegistration setUpFailed({
    QStringLiteral("sosrelay-card-message"),
    card,
    [](RenderContext &context) { return prepareRelay(context, {true, false, true, false, false, false}); },
    cardSize,
});

// Not available to the rider: the card takes no space.
const ScreenRegistration hidden({
    QStringLiteral("sosrelay-card-hidden"),
    card,
    [](RenderContext &context) { return prepareRelay(context, {false, false, false, false, true, true}); },
    QSize(390, 120),
});

} // namespace SCREENS_FILE
} // namespace
