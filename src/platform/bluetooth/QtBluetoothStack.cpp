/*
 * Implements both Bluetooth LE roles on Qt's classes, turning Qt's objects and signals into the
 * identifier-based interface. The central scans, remembers the device info of what it finds, and
 * keeps one controller per peer, from which service objects for discovery, reads and subscriptions
 * are made. Its calls build on each other: a peer must have been scanned before it can be
 * connected, and its services discovered before their characteristics. The peripheral publishes a
 * readable characteristic and keeps its stored value fresh by asking its owner for a new one on a
 * timer.
 */
#include "QtBluetoothStack.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QHash>
#include <QLowEnergyAdvertisingData>
#include <QLowEnergyAdvertisingParameters>
#include <QLowEnergyCharacteristicData>
#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>
#include <QLowEnergyServiceData>
#include <QPointer>
#include <QTimer>

namespace {

// Linux names peers by address; the interface names them by a stable identifier.
QUuid peerIdentifier(const QBluetoothDeviceInfo &info)
{
    // Apple platforms hide the address and give a device UUID instead, which is used as it is.
    if (!info.deviceUuid().isNull())
        return info.deviceUuid();
    // The namespace must stay fixed: another value would give every address a different
    // identifier.
    static const QUuid space(QStringLiteral("{5b1f0c0e-6a61-4d7e-9c55-7175696c6c6d}"));
    // A version 5 UUID is a hash, so the same address gives the same identifier in every run
    // without a table. It cannot be turned back into the address, which is why the central keeps
    // the device info.
    return QUuid::createUuidV5(space, info.address().toString());
}

// Asks a newly made local device each time, so nothing is cached. Without an adapter the object is
// invalid and the result is Unsupported; any host mode other than powered off, such as connectable
// or discoverable, counts as PoweredOn.
BluetoothState adapterState()
{
    QBluetoothLocalDevice local;
    if (!local.isValid())
        return BluetoothState::Unsupported;
    return local.hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BluetoothState::PoweredOff
                                                                      : BluetoothState::PoweredOn;
}

// Everything known about a link is kept in containers keyed by the peer's identifier.
// connectPeripheral() starts an entry, the discovery calls add service objects to it, and drop()
// clears it all in one place.
class QtCentral final : public BleCentral
{
public:
    QtCentral()
    {
        // Zero turns the time-out off, so a scan runs until stopScan().
        m_agent.setLowEnergyDiscoveryTimeout(0);
        connect(&m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtCentral::onDevice);
        connect(&m_local, &QBluetoothLocalDevice::hostModeStateChanged, this,
                [this] { Q_EMIT stateChanged(state()); });
        // Deferred to the event loop so that the owner can connect to the signal before the first
        // state arrives.
        QTimer::singleShot(0, this, [this] { Q_EMIT stateChanged(state()); });
    }

    BluetoothState state() const override { return adapterState(); }
    bool isScanning() const override { return m_agent.isActive(); }

    void scanForPeripherals(const QUuid &service) override
    {
        // Outlives the scan: the discoveryFinished handler also uses it to pick the service to
        // report.
        m_service = service;
        m_scanAll = false;
        // Each scan starts with an empty set, so a peer reported by an earlier scan is reported
        // again.
        m_reported.clear();
        m_agent.start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }

    void scanForAllPeripherals() override
    {
        m_service = QUuid();
        m_scanAll = true;
        m_reported.clear();
        m_agent.start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }

    // Peers from both kinds of scan count, and they stay known after the scan stops.
    bool knowsPeripheral(const QUuid &peer) const override { return m_devices.contains(peer); }

    void stopScan() override { m_agent.stop(); }

    void connectPeripheral(const QUuid &peer) override
    {
        // Qt needs the full device info to connect, so only a peer that a scan has found can be
        // reached. For an unknown one the call returns without a signal.
        const auto found = m_devices.constFind(peer);
        if (found == m_devices.constEnd())
            return;
        QLowEnergyController *controller = QLowEnergyController::createCentral(*found, this);
        m_controllers.insert(peer, controller);
        connect(controller, &QLowEnergyController::connected, this, [this, peer] {
            m_linked.insert(peer);
            Q_EMIT connected(peer);
        });
        connect(controller, &QLowEnergyController::disconnected, this, [this, peer] { drop(peer); });
        // An error on an established link is its loss, not a failed attempt.
        connect(controller, &QLowEnergyController::errorOccurred, this, [this, peer] {
            // Read before drop(), which removes the peer from m_linked. A failed first attempt
            // therefore emits disconnected and then failedToConnect, a lost link only
            // disconnected.
            const bool wasLinked = m_linked.contains(peer);
            drop(peer);
            if (!wasLinked)
                Q_EMIT failedToConnect(peer);
        });
        connect(controller, &QLowEnergyController::discoveryFinished, this, [this, peer, controller] {
            const bool all = m_allServices.contains(peer);
            QList<QUuid> services;
            for (const QBluetoothUuid &uuid : controller->services()) {
                // If the peer lacks the wanted service, the list is empty but the discovery still
                // counts as successful.
                if (all || uuid == QBluetoothUuid(m_service))
                    services.append(uuid);
            }
            Q_EMIT servicesDiscovered(peer, services, true);
        });
        controller->connectToDevice();
    }

    void cancelPeripheralConnection(const QUuid &peer) override
    {
        if (QLowEnergyController *controller = m_controllers.value(peer))
            controller->disconnectFromDevice();
        // If disconnectFromDevice() has already emitted disconnected, the handler has dropped the
        // peer and this second call finds no controller, so the loss is reported once.
        drop(peer);
    }

    void discoverServices(const QUuid &peer, const QUuid &) override
    {
        if (QLowEnergyController *controller = m_controllers.value(peer))
            controller->discoverServices();
    }

    void discoverCharacteristics(const QUuid &peer, const QUuid &service, const QUuid &characteristic) override
    {
        QLowEnergyController *controller = m_controllers.value(peer);
        if (!controller)
            return;
        // The controller is the parent, so the service object lives no longer than the link. Qt
        // returns null for a service that the controller has not discovered.
        QLowEnergyService *remote = controller->createServiceObject(QBluetoothUuid(service), controller);
        if (!remote) {
            Q_EMIT characteristicsDiscovered(peer, {}, false);
            return;
        }
        m_services.insert(peer, remote);
        connect(remote, &QLowEnergyService::stateChanged, this,
                [this, peer, remote, characteristic](QLowEnergyService::ServiceState state) {
                    // The state passes through intermediate steps while details are fetched; the
                    // characteristics can be relied on only in the last one.
                    if (state != QLowEnergyService::RemoteServiceDiscovered)
                        return;
                    // A missing characteristic is a successful discovery with an empty list, not a
                    // failure.
                    const bool present = remote->characteristic(QBluetoothUuid(characteristic)).isValid();
                    Q_EMIT characteristicsDiscovered(peer, present ? QList<QUuid>{characteristic} : QList<QUuid>{},
                                                     true);
                });
        connect(remote, &QLowEnergyService::characteristicRead, this,
                [this, peer](const QLowEnergyCharacteristic &read, const QByteArray &value) {
                    Q_EMIT valueRead(peer, read.uuid(), value, true);
                });
        connect(remote, &QLowEnergyService::errorOccurred, this,
                [this, peer, characteristic] { Q_EMIT valueRead(peer, characteristic, {}, false); });
        // Skipping the values keeps discovery from reading every characteristic on the peer;
        // values are fetched by readValue().
        remote->discoverDetails(QLowEnergyService::SkipValueDiscovery);
    }

    void readValue(const QUuid &peer, const QUuid &service, const QUuid &characteristic) override
    {
        // Looks first among the services found by discoverAllCharacteristics(), then falls back to
        // the one from discoverCharacteristics(). value() yields an empty hash or null for an
        // unknown peer and adds no entry.
        QLowEnergyService *remote = m_gatt.value(peer).value(service);
        if (!remote)
            remote = m_services.value(peer);
        if (remote)
            remote->readCharacteristic(remote->characteristic(QBluetoothUuid(characteristic)));
    }

    void discoverAllServices(const QUuid &peer) override
    {
        if (QLowEnergyController *controller = m_controllers.value(peer)) {
            // Set before discovery starts, so that the discoveryFinished handler reports every
            // service instead of filtering.
            m_allServices.insert(peer);
            controller->discoverServices();
        }
    }

    void discoverAllCharacteristics(const QUuid &peer, const QUuid &service) override
    {
        QLowEnergyController *controller = m_controllers.value(peer);
        if (!controller)
            return;
        QLowEnergyService *remote = controller->createServiceObject(QBluetoothUuid(service), controller);
        if (!remote) {
            // Deferred so that the failure reaches the caller after this call has returned, not in
            // the middle of it.
            QTimer::singleShot(0, this, [this, peer, service] {
                Q_EMIT serviceCharacteristicsDiscovered(peer, service, {}, false);
            });
            return;
        }
        // Kept under its service UUID, so readValue() and subscribe() can work with several
        // services of one peer.
        m_gatt[peer].insert(service, remote);
        connect(remote, &QLowEnergyService::stateChanged, this,
                [this, peer, service, remote](QLowEnergyService::ServiceState state) {
                    if (state != QLowEnergyService::RemoteServiceDiscovered)
                        return;
                    QList<BleCharacteristic> found;
                    // Qt's flags have the bit values of the Bluetooth standard, which fit in one
                    // byte: Read 0x02 with Notify 0x10 gives 0x12.
                    for (const QLowEnergyCharacteristic &characteristic : remote->characteristics())
                        found.append({characteristic.uuid(), quint8(int(characteristic.properties()) & 0xFF)});
                    Q_EMIT serviceCharacteristicsDiscovered(peer, service, found, true);
                });
        // Before the details are known an error ends the discovery; afterwards it is a failed read
        // or subscription, which Qt does not tie to a characteristic, so it goes unreported.
        connect(remote, &QLowEnergyService::errorOccurred, this, [this, peer, service, remote] {
            if (remote->state() != QLowEnergyService::RemoteServiceDiscovered)
                Q_EMIT serviceCharacteristicsDiscovered(peer, service, {}, false);
        });
        connect(remote, &QLowEnergyService::characteristicRead, this,
                [this, peer](const QLowEnergyCharacteristic &read, const QByteArray &value) {
                    Q_EMIT valueRead(peer, read.uuid(), value, true);
                });
        connect(remote, &QLowEnergyService::characteristicChanged, this,
                [this, peer](const QLowEnergyCharacteristic &changed, const QByteArray &value) {
                    Q_EMIT valueNotified(peer, changed.uuid(), value);
                });
        remote->discoverDetails(QLowEnergyService::SkipValueDiscovery);
    }

    void subscribe(const QUuid &peer, const QUuid &service, const QUuid &characteristic) override
    {
        QLowEnergyService *remote = m_gatt.value(peer).value(service);
        if (!remote)
            return;
        const QLowEnergyCharacteristic target = remote->characteristic(QBluetoothUuid(characteristic));
        // An invalid characteristic yields an invalid descriptor, so the one check below covers
        // both a missing characteristic and one that cannot notify or indicate.
        const QLowEnergyDescriptor configuration = target.clientCharacteristicConfiguration();
        if (!configuration.isValid())
            return;
        // Turning notifications on is the one descriptor write the stacks make for a subscription.
        const bool notifies = target.properties().testFlag(QLowEnergyCharacteristic::Notify);
        // A characteristic that offers both gets notifications; indications are the fallback.
        remote->writeDescriptor(configuration, notifies ? QLowEnergyCharacteristic::CCCDEnableNotification
                                                        : QLowEnergyCharacteristic::CCCDEnableIndication);
    }

private:
    void onDevice(const QBluetoothDeviceInfo &info)
    {
        // Without a filter each sighting is passed on, repeats included, so the listener gets the
        // current name and signal strength. An empty name is reported as no name.
        if (m_scanAll) {
            const QUuid peer = peerIdentifier(info);
            m_devices.insert(peer, info);
            const QString name = info.name();
            Q_EMIT advertised({peer, name.isEmpty() ? std::nullopt : std::optional<QString>(name), int(info.rssi())});
            return;
        }
        // Qt's low-energy scan takes no service filter, so other devices are discarded here.
        if (!info.serviceUuids().contains(QBluetoothUuid(m_service)))
            return;
        const QUuid peer = peerIdentifier(info);
        // Stored before the duplicate check, so a later connection uses the latest info even for a
        // peer already reported.
        m_devices.insert(peer, info);
        if (m_reported.contains(peer))
            return;
        m_reported.insert(peer);
        Q_EMIT discovered(peer);
    }

    // Forgets a link and reports its end. Several paths can lead here for the same loss; take()
    // removes the controller, so only the first emits disconnected.
    void drop(const QUuid &peer)
    {
        m_services.remove(peer);
        m_gatt.remove(peer);
        m_allServices.remove(peer);
        m_linked.remove(peer);
        QLowEnergyController *controller = m_controllers.take(peer);
        if (!controller)
            return;
        // Deferred because drop() also runs inside the controller's own signals, where deleting it
        // at once would destroy the sender. Its service objects go with it as children.
        controller->deleteLater();
        // Emitted last, when the containers are already clear, so a slot can connect to the peer
        // again straight away.
        Q_EMIT disconnected(peer);
    }

    QBluetoothDeviceDiscoveryAgent m_agent;
    QBluetoothLocalDevice m_local;
    QUuid m_service;
    bool m_scanAll = false;
    // Peers already announced by the current filtered scan.
    QSet<QUuid> m_reported;
    QHash<QUuid, QBluetoothDeviceInfo> m_devices;
    QHash<QUuid, QLowEnergyController *> m_controllers;
    // Peers whose link was established, which tells a lost link from a failed attempt.
    QSet<QUuid> m_linked;
    // Holds one service per peer, the one last passed to discoverCharacteristics().
    QHash<QUuid, QLowEnergyService *> m_services;
    // The scan without a filter's peers: every service by its UUID.
    QHash<QUuid, QHash<QUuid, QLowEnergyService *>> m_gatt;
    QSet<QUuid> m_allServices;
};

// Qt answers remote reads itself from the stored value and does not tell the application about
// them. This role therefore makes up read requests: refreshValue() emits one, the owner answers
// with respond(), and the answer becomes the value that remote centrals read next.
class QtPeripheral final : public BlePeripheral
{
public:
    QtPeripheral() : m_controller(QLowEnergyController::createPeripheral(this))
    {
        connect(&m_local, &QBluetoothLocalDevice::hostModeStateChanged, this,
                [this] { Q_EMIT stateChanged(state()); });
        connect(&m_refresh, &QTimer::timeout, this, &QtPeripheral::refreshValue);
        // With an owner that answers promptly, the served value is at most about a second old.
        m_refresh.setInterval(1000);
        QTimer::singleShot(0, this, [this] { Q_EMIT stateChanged(state()); });
    }

    BluetoothState state() const override { return adapterState(); }
    bool isAdvertising() const override { return m_controller->state() == QLowEnergyController::AdvertisingState; }

    void addService(const QUuid &service, const QUuid &readableCharacteristic) override
    {
        QLowEnergyCharacteristicData characteristic;
        characteristic.setUuid(QBluetoothUuid(readableCharacteristic));
        characteristic.setProperties(QLowEnergyCharacteristic::Read);
        characteristic.setValue(QByteArray(1, '\0'));
        // Values may grow to 512 bytes, the longest an attribute can hold. The minimum of 1 is why
        // placeholders are a single zero byte.
        characteristic.setValueLength(1, 512);
        QLowEnergyServiceData data;
        data.setType(QLowEnergyServiceData::ServiceTypePrimary);
        data.setUuid(QBluetoothUuid(service));
        data.addCharacteristic(characteristic);
        m_service = m_controller->addService(data, this);
        m_characteristic = readableCharacteristic;
        // Taken now and reported later, so serviceAdded arrives after the caller has returned from
        // addService().
        const bool ok = m_service != nullptr;
        QTimer::singleShot(0, this, [this, service, ok] { Q_EMIT serviceAdded(service, ok); });
    }

    void removeAllServices() override
    {
        if (m_service)
            m_service->deleteLater();
        // A null service makes refreshValue() and respond() return early, so a running timer does
        // no harm.
        m_service = nullptr;
    }

    void startAdvertising(const QList<QUuid> &services) override
    {
        QLowEnergyAdvertisingData advertising;
        QList<QBluetoothUuid> uuids;
        for (const QUuid &service : services)
            uuids.append(QBluetoothUuid(service));
        advertising.setServices(uuids);
        m_controller->startAdvertising(QLowEnergyAdvertisingParameters(), advertising);
        // Asks for a value at once; the timer alone would leave the placeholder in place for the
        // first second.
        refreshValue();
        m_refresh.start();
        // The state is read when the timer fires, not now, so a start that has failed by then is
        // reported as false.
        QTimer::singleShot(0, this, [this] { Q_EMIT advertisingStarted(isAdvertising()); });
    }

    void stopAdvertising() override
    {
        m_refresh.stop();
        m_controller->stopAdvertising();
    }

    void respond(quint64 requestId, AttResult result, const QByteArray &value) override
    {
        // Only the newest request is accepted: once request 5 is out, a late answer to request 4
        // is dropped and cannot overwrite a fresher value.
        if (requestId != m_pending || !m_service)
            return;
        // A refused read leaves an empty frame to read rather than the last one served.
        const QByteArray stored = result == AttResult::Success ? value : QByteArray(1, '\0');
        m_service->writeCharacteristic(m_service->characteristic(QBluetoothUuid(m_characteristic)), stored);
    }

private:
    void refreshValue()
    {
        if (!m_service)
            return;
        // Set before the signal, so an owner that calls respond() directly from its slot matches.
        // Numbers start at 1, leaving 0 for no request yet.
        m_pending = ++m_nextRequest;
        // The offset is always 0 because the whole value is stored; Qt serves the parts of a long
        // read from it.
        Q_EMIT readRequested(BleReadRequest{m_pending, m_characteristic, 0});
    }

    QBluetoothLocalDevice m_local;
    QLowEnergyController *m_controller;
    QLowEnergyService *m_service = nullptr;
    QUuid m_characteristic;
    QTimer m_refresh;
    quint64 m_nextRequest = 0;
    quint64 m_pending = 0;
};

} // namespace

// The restoration identifier goes unused in both roles, so each call starts with no earlier
// connections or services.
std::unique_ptr<BleCentral> QtBluetoothStack::makeCentral(const QString &)
{
    return std::make_unique<QtCentral>();
}

std::unique_ptr<BlePeripheral> QtBluetoothStack::makePeripheral(const QString &)
{
    return std::make_unique<QtPeripheral>();
}
