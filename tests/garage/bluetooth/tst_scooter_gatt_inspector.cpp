/*
 * Drives the inspector through whole Bluetooth sessions against a fake radio and checks its stage,
 * message, device list, characteristics and values. Calls such as startScan() and connectTo()
 * change the stage at once, while the radio's answers arrive as the fixture advances the clock;
 * many tests therefore check once before and once after settling. Connecting takes one latency
 * step each for the link, the services and the characteristics, and the first values follow after
 * that. What the inspector believes is compared with the radio's own count of open links, since
 * the two can differ after a failure.
 */
#include "ScooterFixture.h"
#include "TestRunner.h"

#include "bluetooth/NoBluetooth.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Gives the text form in which the inspector keeps values: upper-case hex with a space between
// bytes, so the bytes 01 and ab become "01 AB".
QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// The form the inspector uses for full 128-bit identifiers; standard ones appear in their short
// form instead, such as "2A19".
QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString messageOf(const ScooterFixture &f)
{
    return f.inspector->errorMessage().value_or(QStringLiteral("(none)"));
}

// Returns a null identifier when no device is set. The value is set as soon as connectTo() is
// accepted and outlives a lost link, so it does not prove that a link is open; ask the radio's
// openConnections() for that.
QUuid linkOf(const ScooterFixture &f)
{
    return f.inspector->connectedPeripheral().value_or(QUuid());
}

} // namespace

// Lets the state travel in a QVariant, both as a test data column and as the argument of a spied
// signal. The macro specialises a template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(BluetoothState)

// The scooter inspector over the fake radio: scanning, connecting, the characteristics and values
// of a device, and every failure on the way, on the test clock.
class ScooterGattInspectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The central is created on demand by the first scan. Stopping a scan that was never started
    // must not create one either.
    void opensWithoutTouchingBluetooth()
    {
        ScooterFixture f;
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
        QVERIFY(!f.inspector->central());
        f.inspector->stopScan();
        QVERIFY(!f.inspector->central());
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
    }

    void scanListsEveryDeviceStrongestFirst()
    {
        ScooterFixture f;
        QAbstractItemModelTester tester(f.inspector->devices(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.addScooter(QStringLiteral("Ninebot Max"), -70);
        f.radio.addAccessory(QStringLiteral("tag"), std::nullopt, -80, {});
        f.addScooter(QStringLiteral("Kitchen scale"), -50);
        f.inspector->startScan();
        // The stage and the central are there as soon as the call returns, before the radio has
        // answered.
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Scanning);
        QVERIFY(f.inspector->central());
        f.settle();
        // Added in the order -70, -80, -50 and listed as -50, -70, -80. The inspector does not
        // filter by name: the scale and the nameless tag are both in its list.
        QCOMPARE(f.deviceNames(), QStringList({QStringLiteral("Kitchen scale"), QStringLiteral("Ninebot Max"),
                                               QStringLiteral("(none)")}));
        QCOMPARE(f.inspector->devices()->entries().at(0).rssi, -50);
    }

    void laterReportReplacesTheDeviceInPlace()
    {
        ScooterFixture f;
        QAbstractItemModelTester tester(f.inspector->devices(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        FakeRadio::Device &first = f.addScooter(QStringLiteral("M365"), -70);
        f.addScooter(QStringLiteral("Segway"), -60);
        f.inspector->startScan();
        f.settle();
        QCOMPARE(f.deviceNames(), QStringList({QStringLiteral("Segway"), QStringLiteral("M365")}));
        // A report without a name clears the name an earlier one gave.
        f.radio.setAdvertisement(first, std::nullopt, -40);
        f.settle();
        QCOMPARE(f.deviceNames(), QStringList({QStringLiteral("(none)"), QStringLiteral("Segway")}));
        // The identifier shows that this is the earlier device moved up from -70 to -40 past
        // Segway at -60, not a third entry.
        QCOMPARE(f.inspector->devices()->entries().at(0).id, first.identifier());
        QCOMPARE(f.inspector->devices()->entries().at(0).rssi, -40);
    }

    // Takes one inspector through failure, scan, connection, notifications and loss of the device,
    // so that what one stage leaves behind is seen by the next.
    void sessionWalksThroughEveryStage()
    {
        ScooterFixture f;
        QAbstractItemModelTester tester(f.inspector->characteristics(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -55);

        // A failure first, whose message a new scan leaves in place.
        f.radio.setState(f.radio.thisPhone(), BluetoothState::PoweredOff);
        f.inspector->startScan();
        f.settle();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Error);
        f.radio.setState(f.radio.thisPhone(), BluetoothState::PoweredOn);
        f.inspector->startScan();
        f.settle();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Scanning);
        QCOMPARE(messageOf(f), QStringLiteral("Bluetooth is turned off."));
        QCOMPARE(f.deviceNames(), QStringList{QStringLiteral("Scooter")});

        // Connecting stops the scan and clears the message; the link alone changes no stage.
        f.inspector->connectTo(scooter.identifier());
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connecting);
        QVERIFY(!f.inspector->central()->isScanning());
        QCOMPARE(messageOf(f), QStringLiteral("(none)"));
        QCOMPARE(linkOf(f), scooter.identifier());
        f.advance(2 * FakeRadio::latencyMs); // connected, then the services found
        // Two steps bring the link and the services. The stage waits for the first
        // characteristics, which need a third step.
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connecting);

        // The characteristics arrive service by service; readable ones are read, notifying ones subscribed.
        f.settle();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        // Ordered by service and, within a service, as the device lists them; the checks below
        // rely on these positions.
        QCOMPARE(f.characteristicIds(), QStringList({QStringLiteral("2A29"), QStringLiteral("2A24"),
                                                     QStringLiteral("2A26"), QStringLiteral("2A19"),
                                                     uuidText(FakeScooter::vendorCommand()),
                                                     uuidText(FakeScooter::vendorStatus())}));
        const ScooterCharacteristicInfo &command = f.inspector->characteristics()->entries().at(4);
        QCOMPARE(command.serviceUUID, uuidText(FakeScooter::vendorService()));
        QVERIFY(!command.canRead && command.canWrite && !command.canNotify);
        const ScooterCharacteristicInfo &level = f.inspector->characteristics()->entries().at(3);
        QCOMPARE(level.serviceUUID, QStringLiteral("180F"));
        QVERIFY(level.canRead && !level.canWrite && level.canNotify);
        // Values are kept by characteristic identifier and as hex, even where the bytes are
        // readable text.
        QCOMPARE(f.inspector->lastValues().value(QStringLiteral("2A29")), hexOf("Roller Works"));
        QCOMPARE(f.inspector->lastValues().value(QStringLiteral("2A19")), QStringLiteral("57"));
        // Four values for six characteristics: the command cannot be read, and the vendor status
        // has no value until its first notification.
        QCOMPARE(f.inspector->lastValues().size(), 4);
        QCOMPARE(f.radio.subscriptions(f.radio.thisPhone(), scooter),
                 (QList<std::pair<QUuid, QUuid>>{{FakeScooter::battery(), FakeScooter::batteryLevel()},
                                                 {FakeScooter::vendorService(), FakeScooter::vendorStatus()}}));

        // Notifications replace values like reads do.
        f.radio.notify(scooter, FakeScooter::battery(), FakeScooter::batteryLevel(), QByteArray(1, char(0x56)));
        f.radio.notify(scooter, FakeScooter::vendorService(), FakeScooter::vendorStatus(), QByteArray::fromHex("01ab"));
        f.settle();
        QCOMPARE(f.inspector->lastValues().value(QStringLiteral("2A19")), QStringLiteral("56"));
        QCOMPARE(f.inspector->lastValues().value(uuidText(FakeScooter::vendorStatus())), QStringLiteral("01 AB"));

        // The device going away ends the session; what it showed stays until the next connection.
        f.radio.setInRange(f.radio.thisPhone(), scooter, false);
        f.settle();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
        QCOMPARE(f.inspector->characteristics()->rowCount(), 6);
        // The vendor status notification added a fifth entry, while the battery one replaced the
        // entry that was there.
        QCOMPARE(f.inspector->lastValues().size(), 5);
        // Unlike closeConnection(), a link lost from the device's side leaves the identifier of
        // the last device set.
        QCOMPARE(linkOf(f), scooter.identifier());

        f.inspector->startScan();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Scanning);
        // The device list is emptied within the call, before any report of the new scan; the
        // characteristics are not touched.
        QCOMPARE(f.inspector->devices()->rowCount(), 0);
        QCOMPARE(f.inspector->characteristics()->rowCount(), 6);
    }

    void stopScanLeavesOnlyScanning()
    {
        ScooterFixture f;
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -55);
        f.inspector->startScan();
        f.settle();
        // Stopping keeps the devices already found, and one of them can still be connected to
        // afterwards.
        f.inspector->stopScan();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
        QVERIFY(!f.inspector->central()->isScanning());
        QCOMPARE(f.deviceNames(), QStringList{QStringLiteral("Scooter")});

        f.inspector->connectTo(scooter.identifier());
        // Outside the scanning stage stopScan() must leave the stage alone, both during an attempt
        // and on an open connection.
        f.inspector->stopScan();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connecting);
        f.settle();
        f.inspector->stopScan();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
    }

    void bluetoothNotOnWhileScanningIsAnError_data()
    {
        // Five states, each of them something other than powered on; the inspector gives the same
        // message for all five.
        QTest::addColumn<BluetoothState>("state");
        QTest::newRow("switched off") << BluetoothState::PoweredOff;
        QTest::newRow("not allowed") << BluetoothState::Unauthorized;
        QTest::newRow("no adapter") << BluetoothState::Unsupported;
        QTest::newRow("resetting") << BluetoothState::Resetting;
        QTest::newRow("not known yet") << BluetoothState::Unknown;
    }

    void bluetoothNotOnWhileScanningIsAnError()
    {
        QFETCH(BluetoothState, state);
        ScooterFixture f;
        f.addScooter(QStringLiteral("Scooter"), -55);
        f.radio.setState(f.radio.thisPhone(), state);
        f.inspector->startScan();
        // The radio's state arrives as a report on the clock, so the scan begins in the scanning
        // stage even when the radio is off.
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Scanning);
        f.settle();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Error);
        QCOMPARE(messageOf(f), QStringLiteral("Bluetooth is turned off."));

        // Trying again waits for the radio: no error until it reports again, then the scan starts by itself.
        f.inspector->startScan();
        f.settle();
        // The state has not changed since the last report, so no second one arrives and the
        // inspector keeps waiting without an error.
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Scanning);
        QCOMPARE(f.inspector->devices()->rowCount(), 0);
        // The scan that is waiting starts on this report, with no further call to startScan().
        f.radio.setState(f.radio.thisPhone(), BluetoothState::PoweredOn);
        f.settle();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Scanning);
        QCOMPARE(f.deviceNames(), QStringList{QStringLiteral("Scooter")});
    }

    void machineWithoutBluetoothSaysSoOnce()
    {
        NoBluetooth none;
        const std::unique_ptr<BleCentral> central = none.makeCentral(QString());
        // The spy can be attached only after makeCentral() has returned, so the report has to be
        // delivered later through the event loop; one sent during creation would be missed.
        QSignalSpy reports(central.get(), &BleCentral::stateChanged);
        QCoreApplication::processEvents();
        // A second round of events would bring out a repeated report.
        QCoreApplication::processEvents();
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).at(0).value<BluetoothState>(), BluetoothState::Unsupported);
        QVERIFY(!central->knowsPeripheral(QUuid::createUuid()));
    }

    void stateReportOutsideAScanChangesNothing()
    {
        ScooterFixture f;
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -55);
        f.connectTo(scooter);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        // Only a scan waits for the radio; the stage of a connection moves with its own reports.
        f.radio.setState(f.radio.thisPhone(), BluetoothState::PoweredOff);
        f.settle();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        // The same report during a scan would set the Bluetooth message; here it must leave no
        // trace.
        QCOMPARE(messageOf(f), QStringLiteral("(none)"));
    }

    void refusedConnectionIsAnError()
    {
        ScooterFixture f;
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -55);
        f.radio.setRefusesConnections(scooter, true);
        // The fixture scans first, because the inspector connects only to devices its central has
        // found. The refusal then comes back as a report while the session settles.
        f.connectTo(scooter);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Error);
        QCOMPARE(messageOf(f), QStringLiteral("Connection failed."));
    }

    void failedServiceSearchKeepsTheLinkOpen()
    {
        ScooterFixture f;
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -55);
        f.radio.setServiceDiscoveryFails(scooter, true);
        f.connectTo(scooter);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Error);
        QCOMPARE(messageOf(f), QStringLiteral("The device's services could not be read."));
        // A failed service search does not close the link. It stays open until closeConnection()
        // is called, another device is picked or the device goes away.
        QCOMPARE(f.radio.openConnections(f.radio.thisPhone()), 1);

        // A disconnect report keeps the failure in view.
        f.radio.setInRange(f.radio.thisPhone(), scooter, false);
        f.settle();
        // In the connected stage the same loss leads to idle. An error stays, so that its message
        // is not wiped before it has been read.
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Error);
    }

    void pickingAnotherDeviceClosesTheLinkLeftOpen()
    {
        ScooterFixture f;
        FakeRadio::Device &broken = f.addScooter(QStringLiteral("Broken scooter"), -55);
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -60);
        f.radio.setServiceDiscoveryFails(broken, true);
        f.connectTo(broken);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Error);
        f.connectTo(scooter);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        // One link and not two: connecting to the second device has closed the one still open to
        // the first.
        QCOMPARE(f.radio.openConnections(f.radio.thisPhone()), 1);
        QCOMPARE(linkOf(f), scooter.identifier());
    }

    void serviceWhoseCharacteristicsFailContributesNone()
    {
        ScooterFixture f;
        const QUuid broken = QUuid::createUuid();
        const QUuid fine = QUuid::createUuid();
        const QUuid value = QUuid::createUuid();
        // The flag after the first service's characteristics makes their search fail. The other
        // service still answers, and that is enough to reach the connected stage with its single
        // characteristic.
        FakeRadio::Device &device = f.radio.addAccessory(
            QStringLiteral("sensor"), QStringLiteral("Sensor"), -50,
            {{broken, {{QUuid::createUuid(), BleProperty::Read, "x"}}, true}, {fine, {{value, BleProperty::Read, "y"}}}});
        f.connectTo(device);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        QCOMPARE(f.characteristicIds(), QStringList{uuidText(value)});
    }

    void deviceWithoutServicesStaysConnecting()
    {
        ScooterFixture f;
        FakeRadio::Device &device = f.radio.addAccessory(QStringLiteral("beacon"), QStringLiteral("Beacon"), -50, {});
        f.connectTo(device);
        // The connected stage is reached through a report of characteristics, and without services
        // none comes. There is no time limit on this stage either: a full minute of test time
        // changes nothing.
        f.advance(60'000);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connecting);
    }

    void serviceWithoutCharacteristicsConnectsWithNone()
    {
        ScooterFixture f;
        FakeRadio::Device &device = f.radio.addAccessory(QStringLiteral("beacon"), QStringLiteral("Beacon"), -50,
                                                         {{QUuid::createUuid(), {}}});
        f.connectTo(device);
        // One service with an empty list is still searched, and its empty answer completes the
        // connection, unlike a device that has no services at all.
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        QCOMPARE(f.inspector->characteristics()->rowCount(), 0);
    }

    void valuesTellNoValueFromAnEmptyOne()
    {
        ScooterFixture f;
        const QUuid failing = QUuid::createUuid();
        const QUuid empty = QUuid::createUuid();
        const QUuid shared = QUuid::createUuid();
        // Three cases in one device: a read that fails, a read that returns no bytes, and one
        // characteristic identifier used in two services with different values.
        FakeRadio::Device &device = f.radio.addAccessory(
            QStringLiteral("sensor"), QStringLiteral("Sensor"), -50,
            {{QUuid::createUuid(),
              {{failing, BleProperty::Read, "x", true}, {empty, BleProperty::Read, {}}, {shared, BleProperty::Read, "\x01"}}},
             {QUuid::createUuid(), {{shared, BleProperty::Read, "\x02"}}}});
        f.connectTo(device);
        QVERIFY(!f.inspector->lastValues().contains(uuidText(failing)));
        // The fallback text would come back if the entry were missing, so an empty result proves
        // that the entry exists and is empty. The failed read above has no entry at all.
        QCOMPARE(f.inspector->lastValues().value(uuidText(empty), QStringLiteral("missing")), QString());
        // One characteristic in two services: two records, one value, the later one.
        QCOMPARE(f.characteristicIds().count(uuidText(shared)), 2);
        // The key is the characteristic's identifier without its service, so the 02 read from the
        // second service overwrites the 01 from the first.
        QCOMPARE(f.inspector->lastValues().value(uuidText(shared)), QStringLiteral("02"));
    }

    void connectingNeedsADeviceTheCentralKnows()
    {
        ScooterFixture f;
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -55);
        // Before any scan there is no central to ask.
        f.inspector->connectTo(scooter.identifier());
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
        // Trying to connect does not create the central; startScan() does that.
        QVERIFY(!f.inspector->central());

        f.inspector->startScan();
        f.settle();
        f.inspector->connectTo(QUuid::createUuid());
        // Text that is no identifier is ignored just like an unknown one: the scan keeps running
        // and no attempt reaches the radio.
        f.inspector->connectTo(QStringLiteral("not an identifier"));
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Scanning);
        QVERIFY(f.inspector->central()->isScanning());
        QCOMPARE(f.radio.connectionAttempts(f.radio.thisPhone(), scooter), 0);

        // The row's text form of the identifier reaches the device.
        f.inspector->connectTo(uuidText(scooter.identifier()));
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connecting);
    }

    void disconnectStepsKeepTheScanRunning()
    {
        ScooterFixture f;
        f.addScooter(QStringLiteral("Scooter"), -55);
        f.inspector->startScan();
        f.settle();
        f.inspector->closeConnection();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
        // closeConnection() sets the stage back but does not stop the scan, so later reports still
        // enter the list: the second scooter at -45 goes ahead of the first at -55.
        QVERIFY(f.inspector->central()->isScanning());
        f.addScooter(QStringLiteral("Second scooter"), -45);
        f.settle();
        QCOMPARE(f.deviceNames(), QStringList({QStringLiteral("Second scooter"), QStringLiteral("Scooter")}));
    }

    void disconnectStepsCloseTheConnectionAndKeepWhatItShowed()
    {
        ScooterFixture f;
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -55);
        f.connectTo(scooter);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        f.inspector->closeConnection();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
        // Closing from this side clears the identifier at once, and the radio has no open link
        // left even before the clock moves. Characteristics and values remain for display.
        QCOMPARE(linkOf(f), QUuid());
        QCOMPARE(f.radio.openConnections(f.radio.thisPhone()), 0);
        QCOMPARE(f.inspector->characteristics()->rowCount(), 6);
        QCOMPARE(f.inspector->lastValues().size(), 4);

        // A scan started at once is not ended by the late report of the closed link, nor fed its values.
        f.inspector->startScan();
        // Sent after the link was closed: had it been accepted, the value would read "10" and not
        // "57".
        f.radio.notify(scooter, FakeScooter::battery(), FakeScooter::batteryLevel(), QByteArray(1, char(0x10)));
        f.settle();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Scanning);
        QCOMPARE(f.inspector->lastValues().value(QStringLiteral("2A19")), QStringLiteral("57"));
    }

    void disconnectStepsCancelAnAttempt()
    {
        ScooterFixture f;
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -55);
        f.inspector->startScan();
        f.settle();
        // Out of range the attempt waits for ever, until the rider leaves.
        f.radio.setInRange(f.radio.thisPhone(), scooter, false);
        // The device was found before it went out of range, so the central still knows it and
        // accepts the attempt.
        f.inspector->connectTo(scooter.identifier());
        f.advance(60'000);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connecting);
        f.inspector->closeConnection();
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
        // Cancelling also has to withdraw the attempt from the radio, not just reset the stage.
        QCOMPARE(f.radio.openConnections(f.radio.thisPhone()), 0);
    }

    void deviceVanishingMidReadEndsWhenTheLinkTimesOut()
    {
        ScooterFixture f;
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Scooter"), -55);
        f.inspector->startScan();
        f.settle();
        f.inspector->connectTo(scooter.identifier());
        f.advance(3 * FakeRadio::latencyMs); // connected, services, characteristics: the reads are on their way
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        // The reads have been sent but their answers need another step, so the device disappears
        // while they are pending.
        QVERIFY(f.inspector->lastValues().isEmpty());

        // After setInRange() the loss shows within a settle; here the link stays up until the
        // supervision timeout runs out.
        f.radio.vanish(scooter);
        f.radio.notify(scooter, FakeScooter::battery(), FakeScooter::batteryLevel(), QByteArray(1, char(0x10)));
        // Stops one step short of the timeout. Neither the pending reads nor the notification may
        // have arrived, and the stage must not have changed; the next step ends the link.
        f.advance(FakeRadio::supervisionTimeoutMs - FakeRadio::latencyMs);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        QVERIFY(f.inspector->lastValues().isEmpty());
        f.advance(FakeRadio::latencyMs);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
        QCOMPARE(f.radio.openConnections(f.radio.thisPhone()), 0);
        QCOMPARE(f.inspector->characteristics()->rowCount(), 6);

        // Gone, it is no longer found.
        f.inspector->startScan();
        f.settle();
        QCOMPARE(f.inspector->devices()->rowCount(), 0);
    }

    void inspectorBesideTheRelayLeavesItsScanAlone()
    {
        ScooterFixture f;
        const QUuid relayService = QUuid::createUuid();
        // A second central on the same phone, made under a name of its own. It is declared after
        // the fixture and is therefore destroyed before the fixture's radio.
        std::unique_ptr<BleCentral> relayCentral = f.radio.makeCentral(QStringLiteral("relay"));
        QList<QUuid> relayFound;
        QObject::connect(relayCentral.get(), &BleCentral::discovered, relayCentral.get(),
                         [&relayFound](const QUuid &peer) { relayFound.append(peer); });
        // This scan asks for one service, while the inspector's scan takes any device; the two
        // must keep their separate filters while running side by side.
        relayCentral->scanForPeripherals(relayService);

        FakeRadio::Device &phone = f.radio.addDevice(QStringLiteral("other phone"));
        std::unique_ptr<BlePeripheral> peripheral = phone.makePeripheral(QStringLiteral("relay"));
        peripheral->addService(relayService, QUuid::createUuid());
        peripheral->startAdvertising({relayService});
        f.addScooter(QStringLiteral("Scooter"), -55);
        f.inspector->startScan();
        f.settle();

        // The relay's scan sees only the phone; the inspector sees both, the phone without a name.
        QCOMPARE(relayFound, QList<QUuid>{phone.identifier()});
        QCOMPARE(f.deviceNames(), QStringList({QStringLiteral("Scooter"), QStringLiteral("(none)")}));
        f.inspector->stopScan();
        // Stopping the inspector's scan acts on its own central and must not end the scan of the
        // other one.
        QVERIFY(relayCentral->isScanning());
    }
};

QUILLMERE_TEST_MAIN(ScooterGattInspectorTest)
#include "tst_scooter_gatt_inspector.moc"
