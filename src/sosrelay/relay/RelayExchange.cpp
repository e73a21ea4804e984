/*
 * Exchanges packets with nearby phones over Bluetooth LE in both roles. As central it scans,
 * connects, finds the service and its characteristic, reads one frame and disconnects; the packets
 * in it go to m_queue. As peripheral it advertises the same service and answers reads from
 * m_serving. sync() brings both roles in line with the switches, the radio state and the queue,
 * and is called again whenever one of these changes here; a repeating timer also calls it, stores
 * the queue and starts a delivery run.
 */
#include "OfflineSOS.h"

#include "text/FeatureText.h"

namespace {

const QByteArray &emptyFrame()
{
    static const QByteArray frame = RelayTransport::encode({});
    return frame;
}

} // namespace

void OfflineSOS::sync()
{
    if (!accountMatches() || !m_enabled || (!m_sendEnabled && !m_receiveEnabled)) {
        stopBluetooth();
        return;
    }
    makeManagers();
    startNetworkMonitor();
    startMaintenance();

    if (m_central->state() == BluetoothState::PoweredOn) {
        if (!m_receiveEnabled) {
            m_central->stopScan();
            // The table is emptied before cancelling, so a disconnected signal raised during the
            // loop makes forgetPeer() erase from m_peers and not from the map being walked.
            const std::map<QUuid, TimerHandle> peers = std::exchange(m_peers, {});
            for (const auto &peer : peers)
                m_central->cancelPeripheralConnection(peer.first);
        } else if (!m_central->isScanning()) {
            m_central->scanForPeripherals(serviceId);
        }
    }

    m_queue.prune(nowSeconds());
    QList<QByteArray> packets;
    // The own packet goes first. With two queued packets and receiving on, an alert gives a frame
    // of three; with neither a ride nor an alert the frame is empty and publish() stops
    // advertising.
    if (m_own)
        packets.append(*m_own);
    // Other riders' packets travel on only while this rider rides or raises an alert.
    if (m_receiveEnabled && (m_rideActive || m_own))
        packets.append(m_queue.entries);
    m_wanted = RelayTransport::encode(packets);
    publish();
}

void OfflineSOS::publish()
{
    // What readers get follows what should be served at once, also while the radio is off: a
    // withdrawn packet must not be handed out a moment longer.
    m_serving = m_wanted;
    if (!m_peripheral || m_peripheral->state() != BluetoothState::PoweredOn)
        return;
    // The service stays registered and m_served stays set, so the next packet only has to start
    // advertising again.
    if (m_wanted == emptyFrame()) {
        m_peripheral->stopAdvertising();
        setBroadcasting(false);
        return;
    }
    if (m_served) {
        if (!m_publishing && !m_peripheral->isAdvertising())
            m_peripheral->startAdvertising({serviceId});
    } else if (!m_publishing) {
        // Adding the service is asynchronous. Until onServiceAdded() clears m_publishing, further
        // calls neither add it twice nor advertise too early; that handler then calls publish()
        // again, which starts advertising.
        m_publishing = true;
        m_served = true;
        m_peripheral->addService(serviceId, packetsId);
    }
}

void OfflineSOS::makeManagers()
{
    if (!m_central) {
        m_central = m_env.bluetooth->makeCentral(centralRestorationId);
        connect(m_central.get(), &BleCentral::stateChanged, this, &OfflineSOS::onCentralState);
        connect(m_central.get(), &BleCentral::discovered, this, &OfflineSOS::onDiscovered);
        connect(m_central.get(), &BleCentral::connected, this,
                [this](const QUuid &peer) { m_central->discoverServices(peer, serviceId); });
        connect(m_central.get(), &BleCentral::failedToConnect, this, &OfflineSOS::forgetPeer);
        connect(m_central.get(), &BleCentral::disconnected, this, &OfflineSOS::forgetPeer);
        connect(m_central.get(), &BleCentral::servicesDiscovered, this, &OfflineSOS::onServicesDiscovered);
        connect(m_central.get(), &BleCentral::characteristicsDiscovered, this,
                &OfflineSOS::onCharacteristicsDiscovered);
        connect(m_central.get(), &BleCentral::valueRead, this, &OfflineSOS::onValueRead);
        connect(m_central.get(), &BleCentral::restored, this, &OfflineSOS::onCentralRestored);
    }
    if (!m_peripheral) {
        m_peripheral = m_env.bluetooth->makePeripheral(peripheralRestorationId);
        connect(m_peripheral.get(), &BlePeripheral::stateChanged, this, &OfflineSOS::onPeripheralState);
        connect(m_peripheral.get(), &BlePeripheral::serviceAdded, this,
                [this](const QUuid &, bool ok) { onServiceAdded(ok); });
        // A success can be reported after advertising was stopped again, so the current state is
        // asked as well.
        connect(m_peripheral.get(), &BlePeripheral::advertisingStarted, this,
                [this](bool ok) { setBroadcasting(ok && m_peripheral->isAdvertising()); });
        connect(m_peripheral.get(), &BlePeripheral::readRequested, this, &OfflineSOS::onReadRequested);
        connect(m_peripheral.get(), &BlePeripheral::restored, this, &OfflineSOS::onPeripheralRestored);
    }
}

void OfflineSOS::startMaintenance()
{
    if (m_maintenance.isHeld())
        return;
    QPointer<OfflineSOS> self(this);
    m_maintenance = m_env.clock->repeat(maintenanceMs, [self] {
        if (self)
            self->runMaintenanceTick();
    });
}

void OfflineSOS::runMaintenanceTick()
{
    // Restarting the scan reports every phone around again; the 60 s revisit rule decides.
    if (m_central)
        m_central->stopScan();
    // sync() starts a scan only when none is running, which is why the scan is stopped first.
    sync();
    // sync() may have taken the stopBluetooth() path; once the timer is no longer held, the tick
    // ends without storing or delivering.
    if (!m_maintenance.isHeld())
        return;
    persistQueue();
    runDetached(QPointer<OfflineSOS>(this), false);
}

// ---- peripheral side ----

void OfflineSOS::onPeripheralState(BluetoothState state)
{
    if (state == BluetoothState::PoweredOn) {
        sync();
        return;
    }
    // The service is added again after the next power-on.
    m_served = false;
    m_publishing = false;
    setBroadcasting(false);
}

void OfflineSOS::onServiceAdded(bool ok)
{
    m_publishing = false;
    if (!ok) {
        m_served = false;
        return;
    }
    publish();
}

void OfflineSOS::onReadRequested(const BleReadRequest &request)
{
    if (request.characteristic != packetsId || !m_enabled || (!m_sendEnabled && !m_receiveEnabled)) {
        m_peripheral->respond(request.id, AttResult::ReadNotPermitted, {});
        return;
    }
    // A long value is read in pieces at growing offsets. For a frame of 300 bytes, offset 300 is
    // still valid and gives an empty answer that marks the end, while 301 is refused.
    if (request.offset < 0 || request.offset > m_serving.size()) {
        m_peripheral->respond(request.id, AttResult::InvalidOffset, {});
        return;
    }
    m_peripheral->respond(request.id, AttResult::Success, m_serving.mid(request.offset));
}

// Clears what the system brought back, so that both flags again match the radio and a later
// publish() adds the service from scratch.
void OfflineSOS::onPeripheralRestored()
{
    m_peripheral->stopAdvertising();
    m_peripheral->removeAllServices();
    m_served = false;
    m_publishing = false;
    setBroadcasting(false);
    runDetached(QPointer<OfflineSOS>(this), true);
}

// ---- central side ----

void OfflineSOS::onCentralState(BluetoothState state)
{
    setBluetoothReady(state == BluetoothState::PoweredOn);
    if (state == BluetoothState::Unauthorized)
        setMessage(featureText(QStringLiteral("Bluetooth-Berechtigung fehlt. Bitte in den Einstellungen erlauben."),
                               QStringLiteral("Bluetooth permission is missing. Please allow it in Settings.")));
    if (state == BluetoothState::PoweredOn)
        sync();
}

void OfflineSOS::onDiscovered(const QUuid &peer)
{
    if (!m_enabled || !m_receiveEnabled)
        return;
    if (int(m_peers.size()) >= maxPeers || m_peers.contains(peer))
        return;
    const qint64 now = m_env.clock->nowMs();
    const auto visited = m_visited.constFind(peer);
    if (visited != m_visited.constEnd() && now - *visited < revisitMs)
        return;
    // Keeps m_visited from growing without end. visitMemoryMs must not be shorter than revisitMs,
    // or visits would be forgotten while the check above still needs them.
    for (auto entry = m_visited.begin(); entry != m_visited.end();) {
        if (now - entry.value() > visitMemoryMs)
            entry = m_visited.erase(entry);
        else
            ++entry;
    }
    // Noted at the attempt, not at success, so a phone that fails to connect is also left alone
    // until revisitMs has passed.
    m_visited.insert(peer, now);

    QPointer<OfflineSOS> self(this);
    TimerHandle timeout = m_env.clock->schedule(connectionTimeoutMs, [self, peer] {
        if (!self)
            return;
        const auto found = self->m_peers.find(peer);
        if (found == self->m_peers.end())
            return;
        // Taken out before cancelling: the handle running this callback lives in the table.
        TimerHandle running = std::move(found->second);
        self->m_peers.erase(found);
        if (self->m_central)
            self->m_central->cancelPeripheralConnection(peer);
    });
    // The entry must exist before connecting: a failure reported from within connectPeripheral()
    // would otherwise find nothing to erase, and the entry added afterwards would hold one of the
    // maxPeers places until the timeout.
    m_peers.emplace(peer, std::move(timeout));
    m_central->connectPeripheral(peer);
}

// Frees the peer's place for another phone. A peer already taken out by the timeout or by sync()
// is no error here.
void OfflineSOS::forgetPeer(const QUuid &peer)
{
    m_peers.erase(peer);
}

void OfflineSOS::onServicesDiscovered(const QUuid &peer, const QList<QUuid> &services, bool ok)
{
    if (ok && services.contains(serviceId))
        m_central->discoverCharacteristics(peer, serviceId, packetsId);
    else
        m_central->cancelPeripheralConnection(peer);
}

void OfflineSOS::onCharacteristicsDiscovered(const QUuid &peer, const QList<QUuid> &characteristics, bool ok)
{
    if (ok && characteristics.contains(packetsId))
        m_central->readValue(peer, serviceId, packetsId);
    else
        m_central->cancelPeripheralConnection(peer);
}

void OfflineSOS::onValueRead(const QUuid &peer, const QUuid &characteristic, const QByteArray &value, bool ok)
{
    // The switches are checked again because they can be turned off while the connection is being
    // made. The connection ends in either case: one visit is one read.
    if (m_enabled && m_receiveEnabled && ok && characteristic == packetsId && !value.isEmpty())
        collectFrame(value);
    m_central->cancelPeripheralConnection(peer);
}

void OfflineSOS::collectFrame(const QByteArray &frame)
{
    const double now = nowSeconds();
    for (const QByteArray &packet : RelayTransport::decode(frame))
        m_queue.offer(packet, now);
    // Stored before anything is sent on, so the packets survive if the app ends before they are
    // delivered.
    persistQueue();
    sync();
    runDetached(QPointer<OfflineSOS>(this), false);
}

// Restored connections did not come through onDiscovered() and so have no timeout of their own;
// they are dropped, and a new scan finds the phones again.
void OfflineSOS::onCentralRestored(const QList<QUuid> &peers)
{
    for (const QUuid &peer : peers)
        m_central->cancelPeripheralConnection(peer);
    runDetached(QPointer<OfflineSOS>(this), true);
}
