/*
 * Simulates Bluetooth between devices inside one process. The radio holds the devices and which
 * pairs are apart; each device has its power state, its GATT table and pointers to the centrals
 * and the peripheral made for it. A central's calls look at the other device directly, but their
 * outcome is posted through deliver() on the clock and mostly checked again on arrival, so that a
 * link lost in between silences it. Reads from a peripheral are the exception on the serving side:
 * the request reaches its owner at once and must be answered during that signal. Changes that may
 * let a scan see more end in rescan().
 */
#include "FakeRadio.h"

#include "core/Clock.h"

#include <QTimer>

namespace {

// Sorts the two names so that the order of the arguments does not matter: ("b", "a") and ("a",
// "b") both give "a|b". Devices are told apart by name here, so names must differ for setInRange()
// to separate the right pair.
QString pairKey(const QString &a, const QString &b)
{
    return a < b ? a + QLatin1Char('|') + b : b + QLatin1Char('|') + a;
}

} // namespace

// ---- the radio ----

FakeRadio::FakeRadio(Clock &clock) : m_clock(clock)
{
    addDevice(QStringLiteral("this phone"));
}

std::unique_ptr<BleCentral> FakeRadio::makeCentral(const QString &restorationId)
{
    return thisPhone().makeCentral(restorationId);
}

std::unique_ptr<BlePeripheral> FakeRadio::makePeripheral(const QString &restorationId)
{
    return thisPhone().makePeripheral(restorationId);
}

FakeRadio::~FakeRadio()
{
    *m_alive = false;
}

FakeRadio::Device &FakeRadio::addDevice(const QString &name)
{
    // Each device has its own allocation, so the references returned here and held by its centrals
    // stay valid when the list grows.
    m_devices.push_back(std::unique_ptr<Device>(new Device(*this, name)));
    return *m_devices.back();
}

FakeRadio::Device &FakeRadio::addAccessory(const QString &label, std::optional<QString> advertisedName, int rssi,
                                           QList<GattService> services)
{
    Device &device = addDevice(label);
    device.m_accessory = true;
    device.m_advertisedName = std::move(advertisedName);
    device.m_rssi = rssi;
    device.m_gatt = std::move(services);
    // Comes last, so that the reports to scans already running carry the name and signal strength
    // set above.
    rescan();
    return device;
}

// Coming back into range only lets running scans report the other device, and only if they have
// not done so yet. Links that broke are not restored; the central has to connect again.
void FakeRadio::setInRange(const Device &a, const Device &b, bool inRange)
{
    const QString key = pairKey(a.name(), b.name());
    if (inRange) {
        m_apart.remove(key);
        rescan();
        return;
    }
    m_apart.insert(key);
    // Links between the two break as the signal fades.
    for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (FakeCentral *central : from->centrals()) {
            if (!central->m_links.contains(to->identifier()))
                continue;
            // The link goes now and the signal follows. Answers already under way check m_links
            // when they arrive, so they are dropped instead of turning up for a link that has
            // ended.
            central->m_links.remove(to->identifier());
            const QUuid peer = to->identifier();
            deliver(central, [central, peer] { Q_EMIT central->disconnected(peer); });
        }
    }
}

// Any state but PoweredOn ends links, scans, advertising and services before the owners hear of
// it. Switching on again brings none of them back: the owners have to scan, add services and
// advertise anew.
void FakeRadio::setState(Device &device, BluetoothState state)
{
    device.m_state = state;
    if (state != BluetoothState::PoweredOn)
        dropLinksOf(device);
    for (FakeCentral *central : device.centrals())
        deliver(central, [central, state] { Q_EMIT central->stateChanged(state); });
    if (FakePeripheral *peripheral = device.peripheral())
        deliver(peripheral, [peripheral, state] { Q_EMIT peripheral->stateChanged(state); });
    rescan();
}

// A hanging device keeps its links and can still be connected to, but answeringDevice() no longer
// returns it, so new requests to it bring no signal at all, not even a failed one.
void FakeRadio::setHangs(Device &device, bool hangs)
{
    device.m_hangs = hangs;
}

// Changes no link or service; the owners merely get the signal, with the connections as they are
// at this call.
void FakeRadio::restore(Device &device)
{
    for (FakeCentral *central : device.centrals()) {
        const QList<QUuid> peers = central->connections();
        deliver(central, [central, peers] { Q_EMIT central->restored(peers); });
    }
    if (FakePeripheral *peripheral = device.peripheral())
        deliver(peripheral, [peripheral] { Q_EMIT peripheral->restored(); });
}

void FakeRadio::setAdvertisement(Device &device, std::optional<QString> name, int rssi)
{
    device.m_advertisedName = std::move(name);
    device.m_rssi = rssi;
    reportAgain(device);
}

// Tells no subscriber; notify() does that. A read from an accessory that is still waiting for its
// answer returns the new value, since readValue() looks it up on arrival. A service or
// characteristic the device does not have is ignored.
void FakeRadio::setValue(Device &device, const QUuid &service, const QUuid &characteristic, const QByteArray &value)
{
    for (GattService &held : device.m_gatt) {
        if (held.uuid != service)
            continue;
        for (GattCharacteristic &entry : held.characteristics) {
            if (entry.uuid == characteristic)
                entry.value = value;
        }
    }
}

void FakeRadio::notify(Device &device, const QUuid &service, const QUuid &characteristic, const QByteArray &value)
{
    // Stored first, so that a read made in response to the notification finds the same value.
    setValue(device, service, characteristic, value);
    const QUuid peer = device.identifier();
    for (const auto &observer : m_devices) {
        for (FakeCentral *central : observer->centrals()) {
            // Subscriptions outlast a link that broke, until the next connect or cancel, so the
            // link has to be tested as well.
            if (!central->m_subscriptions.contains({peer, service, characteristic}) || !central->answeringDevice(peer))
                continue;
            central->answer(peer, [central, peer, characteristic, value] {
                Q_EMIT central->valueNotified(peer, characteristic, value);
            });
        }
    }
}

// Looked at when connectPeripheral() is called: links that stand, and attempts already accepted,
// are not affected.
void FakeRadio::setRefusesConnections(Device &device, bool refuses)
{
    device.m_refusesConnections = refuses;
}

// Concerns discoverAllServices() alone; discoverServices() for one named service does not look at
// it.
void FakeRadio::setServiceDiscoveryFails(Device &device, bool fails)
{
    device.m_serviceDiscoveryFails = fails;
}

// The device stops answering and advertising at once, but its peers notice only after the
// supervision timeout. Until then they still hold the link, and their requests go unanswered.
void FakeRadio::vanish(Device &device)
{
    device.m_gone = true;
    const QUuid peer = device.identifier();
    for (const auto &observer : m_devices) {
        for (FakeCentral *central : observer->centrals()) {
            if (!central->m_links.contains(peer))
                continue;
            deliver(
                central,
                [central, peer] {
                    // A link that was cancelled during the timeout is gone from m_links, so its
                    // end is not reported a second time.
                    if (central->m_links.remove(peer))
                        Q_EMIT central->disconnected(peer);
                },
                supervisionTimeoutMs);
        }
    }
}

// Counts the calls of connectPeripheral() by all centrals of `from` together, including attempts
// that were refused or are still waiting.
int FakeRadio::connectionAttempts(const Device &from, const Device &to) const
{
    const auto found = m_attempts.find({from.identifier(), to.identifier()});
    return found == m_attempts.end() ? 0 : found->second;
}

// Counts the links that this device's centrals started, not those others hold to it. An attempt
// enters m_links as soon as it is made, so a waiting one counts too.
int FakeRadio::openConnections(const Device &device) const
{
    int open = 0;
    for (const FakeCentral *central : device.centrals())
        open += int(central->m_links.size());
    return open;
}

const QList<QByteArray> &FakeRadio::valuesServed(const Device &device) const
{
    // Static, because the function returns a reference and needs an empty list that outlives the
    // call.
    static const QList<QByteArray> none;
    const auto found = m_served.constFind(device.identifier());
    return found == m_served.constEnd() ? none : *found;
}

QList<std::pair<QUuid, QUuid>> FakeRadio::subscriptions(const Device &from, const Device &to) const
{
    QList<std::pair<QUuid, QUuid>> found;
    for (const FakeCentral *central : from.centrals()) {
        for (const auto &[peer, service, characteristic] : central->m_subscriptions) {
            if (peer == to.identifier())
                found.append({service, characteristic});
        }
    }
    return found;
}

bool FakeRadio::inRange(const Device &a, const Device &b) const
{
    return !m_apart.contains(pairKey(a.name(), b.name()));
}

// Null for an identifier that belongs to no device; connectPeripheral() then treats the attempt as
// waiting.
FakeRadio::Device *FakeRadio::deviceFor(const QUuid &identifier) const
{
    for (const auto &device : m_devices) {
        if (device->identifier() == identifier)
            return device.get();
    }
    return nullptr;
}

// Posts a signal on the clock. It is dropped when the radio or the context object is destroyed
// first, which is why callers may capture a bare `this` as long as they pass the same object as
// context.
void FakeRadio::deliver(QObject *context, std::function<void()> signal, qint64 delayMs)
{
    // The handle must live until the callback ran; a one-shot callback may drop its own handle.
    auto handle = std::make_shared<TimerHandle>();
    QPointer<QObject> target(context);
    std::weak_ptr<bool> alive = m_alive;
    *handle = m_clock.schedule(delayMs, [handle, target, alive, signal = std::move(signal)]() mutable {
        // Until now the closure itself has held the handle and so kept the timer going after
        // deliver() returned. Moved into a local, the handle is released when this call ends.
        auto keep = std::move(handle);
        if (!alive.expired() && target)
            signal();
    });
}

// Compares each running scan with each other device and posts a report for those newly visible. It
// can be called after any change, because m_reported keeps a device from being reported twice.
void FakeRadio::rescan()
{
    for (const auto &observer : m_devices) {
        for (FakeCentral *central : observer->centrals()) {
            if (!central->m_scanning || observer->m_state != BluetoothState::PoweredOn)
                continue;
            for (const auto &other : m_devices) {
                // A device never sees itself. The null UUID stands for a scan without a filter,
                // see advertises().
                if (other.get() == observer.get() || other->m_state != BluetoothState::PoweredOn
                    || !inRange(*observer, *other)
                    || !other->advertises(central->m_scanAll ? QUuid() : central->m_scanService)
                    || central->m_reported.contains(other->identifier()))
                    continue;
                // Marked when the report is posted, not when it arrives; otherwise a second
                // rescan() in between would post it again. m_known is not emptied by stopScan(),
                // unlike m_reported.
                central->m_reported.insert(other->identifier());
                central->m_known.insert(other->identifier());
                const QUuid peer = other->identifier();
                if (!central->m_scanAll) {
                    deliver(central, [central, peer] { Q_EMIT central->discovered(peer); });
                    continue;
                }
                // Copied now: if the name changes before delivery, this report still carries the
                // old one and reportAgain() posts another with the new.
                const BleAdvertisement advertisement{peer, other->m_advertisedName, other->m_rssi};
                deliver(central, [central, advertisement] { Q_EMIT central->advertised(advertisement); });
            }
        }
    }
}

// Lets scans without a filter report the device once more, after its advertisement changed. Scans
// for a service keep to one report, as discovered() carries no name or strength that could have
// changed.
void FakeRadio::reportAgain(Device &device)
{
    for (const auto &observer : m_devices) {
        for (FakeCentral *central : observer->centrals()) {
            if (central->m_scanAll)
                central->m_reported.remove(device.identifier());
        }
    }
    rescan();
}

void FakeRadio::dropLinksOf(Device &device)
{
    // The device's own centrals lose their links without disconnected(); their owners learn it
    // from the stateChanged() that setState() posts.
    for (FakeCentral *central : device.centrals()) {
        central->m_links.clear();
        central->m_scanning = false;
    }
    if (FakePeripheral *peripheral = device.peripheral()) {
        peripheral->m_advertising = false;
        peripheral->m_services.clear();
    }
    for (const auto &other : m_devices) {
        for (FakeCentral *central : other->centrals()) {
            // remove() tells whether there was a link, so centrals without one hear nothing. The
            // device's own centrals were emptied above and are passed over here.
            if (central->m_links.remove(device.identifier())) {
                const QUuid peer = device.identifier();
                deliver(central, [central, peer] { Q_EMIT central->disconnected(peer); });
            }
        }
    }
}

// ---- one device ----

FakeRadio::Device::Device(FakeRadio &radio, QString name)
    : m_radio(radio), m_name(std::move(name)), m_identifier(QUuid::createUuid())
{
}

// The central made last among those still living, or null when none is left.
FakeCentral *FakeRadio::Device::central() const
{
    const QList<FakeCentral *> live = centrals();
    return live.isEmpty() ? nullptr : live.back();
}

// The device does not own its centrals: whoever called makeCentral() may destroy one at any time,
// which leaves a null pointer in m_centrals that is skipped here.
QList<FakeCentral *> FakeRadio::Device::centrals() const
{
    QList<FakeCentral *> live;
    for (const QPointer<FakeCentral> &central : m_centrals) {
        if (central)
            live.append(central);
    }
    return live;
}

// A null `service` asks whether the device is visible to a scan without a filter. An accessory is
// visible to such a scan without a peripheral role, but a scan for a service finds it only if it
// also has a peripheral advertising that service.
bool FakeRadio::Device::advertises(const QUuid &service) const
{
    if (m_gone)
        return false;
    const bool peripheralAdvertises = m_peripheral && m_peripheral->m_advertising;
    if (!service.isNull())
        return peripheralAdvertises && m_peripheral->m_advertised.contains(service);
    return m_accessory || peripheralAdvertises;
}

// Returns a pointer into the device's own table, or null when the service or the characteristic is
// not there. Look it up anew for each answer rather than keeping it.
const FakeRadio::GattCharacteristic *FakeRadio::Device::gattCharacteristic(const QUuid &service,
                                                                            const QUuid &characteristic) const
{
    for (const GattService &held : m_gatt) {
        if (held.uuid != service)
            continue;
        for (const GattCharacteristic &entry : held.characteristics) {
            if (entry.uuid == characteristic)
                return &entry;
        }
    }
    return nullptr;
}

std::unique_ptr<BleCentral> FakeRadio::Device::makeCentral(const QString &restorationId)
{
    auto central = std::unique_ptr<FakeCentral>(new FakeCentral(*this, restorationId));
    m_centrals.removeAll(nullptr);
    m_centrals.append(central.get());
    FakeCentral *raw = central.get();
    const BluetoothState state = m_state;
    // Posted instead of emitted here, so that the caller has the object in hand and can connect to
    // the signal before it comes.
    m_radio.deliver(raw, [raw, state] { Q_EMIT raw->stateChanged(state); });
    return central;
}

std::unique_ptr<BlePeripheral> FakeRadio::Device::makePeripheral(const QString &restorationId)
{
    auto peripheral = std::unique_ptr<FakePeripheral>(new FakePeripheral(*this, restorationId));
    // A device answers and advertises through one peripheral: a later one takes the place of the
    // earlier.
    m_peripheral = peripheral.get();
    FakePeripheral *raw = peripheral.get();
    const BluetoothState state = m_state;
    m_radio.deliver(raw, [raw, state] { Q_EMIT raw->stateChanged(state); });
    return peripheral;
}

// ---- central ----

FakeCentral::FakeCentral(FakeRadio::Device &device, QString restorationId)
    : m_device(device), m_restorationId(std::move(restorationId))
{
}

FakeCentral::~FakeCentral() = default;

BluetoothState FakeCentral::state() const
{
    return m_device.m_state;
}

void FakeCentral::scanForPeripherals(const QUuid &service)
{
    // A scan asked for while the power is off is forgotten, not postponed; the owner has to ask
    // again after stateChanged().
    if (state() != BluetoothState::PoweredOn)
        return;
    m_scanning = true;
    m_scanAll = false;
    m_scanService = service;
    m_device.m_radio.rescan();
}

void FakeCentral::stopScan()
{
    m_scanning = false;
    m_scanAll = false;
    // "Once per scan" is counted from here: a scan started anew without stopping the old one stays
    // silent about peers already reported.
    m_reported.clear();
}

// Decides whether a peer can answer this central at this moment. Null means silence: the requests
// that get it return without posting a signal, so an owner that must not wait for ever needs a
// timeout of its own.
FakeRadio::Device *FakeCentral::answeringDevice(const QUuid &peer) const
{
    if (!m_links.contains(peer) || state() != BluetoothState::PoweredOn)
        return nullptr;
    FakeRadio::Device *other = m_device.m_radio.deviceFor(peer);
    if (!other || other->m_hangs || other->m_gone || other->m_state != BluetoothState::PoweredOn
        || !m_device.m_radio.inRange(m_device, *other))
        return nullptr;
    return other;
}

// Null also for a device that answers but has no peripheral role, such as a plain accessory.
FakePeripheral *FakeCentral::answeringPeer(const QUuid &peer) const
{
    FakeRadio::Device *other = answeringDevice(peer);
    return other ? other->peripheral() : nullptr;
}

void FakeCentral::forgetSubscriptions(const QUuid &peer)
{
    std::erase_if(m_subscriptions, [&peer](const auto &entry) { return std::get<0>(entry) == peer; });
}

// The request checked the peer when it was made; this checks it again on arrival. A peer that
// began to hang or went out of range in between thus stays silent, where a check of m_links alone
// would let the answer through.
void FakeCentral::answer(const QUuid &peer, std::function<void()> signal)
{
    QPointer<FakeCentral> self(this);
    m_device.m_radio.deliver(this, [self, peer, signal = std::move(signal)] {
        if (self && self->answeringDevice(peer))
            signal();
    });
}

void FakeCentral::connectPeripheral(const QUuid &peer)
{
    FakeRadio &radio = m_device.m_radio;
    // Counted before any check, so that attempts which come to nothing show in
    // connectionAttempts().
    ++radio.m_attempts[{m_device.identifier(), peer}];
    // Entered while still an attempt, so that cancelPeripheralConnection() finds it and the
    // callbacks below can tell whether it was cancelled before they ran.
    m_links.insert(peer);
    // A new link starts without the subscriptions of an earlier one.
    forgetSubscriptions(peer);
    FakeRadio::Device *other = radio.deviceFor(peer);
    // Out of range, switched off or gone, the attempt simply waits, as a real one does.
    if (!other || other->m_state != BluetoothState::PoweredOn || !radio.inRange(m_device, *other)
        || other->m_gone || state() != BluetoothState::PoweredOn)
        return;
    if (other->m_refusesConnections) {
        radio.deliver(this, [this, peer] {
            // False when the attempt was cancelled meanwhile; disconnected() has then been posted
            // and no failure follows.
            if (m_links.remove(peer))
                Q_EMIT failedToConnect(peer);
        });
        return;
    }
    radio.deliver(this, [this, peer] {
        if (m_links.contains(peer))
            Q_EMIT connected(peer);
    });
}

void FakeCentral::cancelPeripheralConnection(const QUuid &peer)
{
    forgetSubscriptions(peer);
    // A waiting attempt is in m_links as well, so cancelling it also brings disconnected(). With
    // neither link nor attempt, as on a second cancel, there is no signal.
    if (!m_links.remove(peer))
        return;
    m_device.m_radio.deliver(this, [this, peer] { Q_EMIT disconnected(peer); });
}

void FakeCentral::discoverServices(const QUuid &peer, const QUuid &service)
{
    FakePeripheral *peripheral = answeringPeer(peer);
    if (!peripheral)
        return;
    // A service the peer lacks is not a failure: the answer is an empty list with ok true. The
    // list is taken at the request; afterwards only the loss of the link stops its delivery.
    const QList<QUuid> found = peripheral->m_services.contains(service) ? QList<QUuid>{service} : QList<QUuid>{};
    m_device.m_radio.deliver(this, [this, peer, found] {
        if (m_links.contains(peer))
            Q_EMIT servicesDiscovered(peer, found, true);
    });
}

void FakeCentral::discoverCharacteristics(const QUuid &peer, const QUuid &service, const QUuid &characteristic)
{
    FakePeripheral *peripheral = answeringPeer(peer);
    if (!peripheral)
        return;
    // value() gives a null UUID for an unknown service, which differs from the characteristic
    // asked for, so the list stays empty.
    const QList<QUuid> found = peripheral->m_services.value(service) == characteristic ? QList<QUuid>{characteristic}
                                                                                         : QList<QUuid>{};
    m_device.m_radio.deliver(this, [this, peer, found] {
        if (m_links.contains(peer))
            Q_EMIT characteristicsDiscovered(peer, found, true);
    });
}

void FakeCentral::readValue(const QUuid &peer, const QUuid &service, const QUuid &characteristic)
{
    FakeRadio::Device *other = answeringDevice(peer);
    // Accessories answer from their GATT table in one go; other devices are read part by part
    // through their peripheral. An unreachable peer also takes this way, and readFrom() then ends
    // without a signal.
    if (!other || !other->m_accessory) {
        readFrom(peer, characteristic, 0, {});
        return;
    }
    // The value as it is when the answer arrives.
    answer(peer, [this, other, peer, service, characteristic] {
        const FakeRadio::GattCharacteristic *entry = other->gattCharacteristic(service, characteristic);
        // A characteristic that is missing, lacks the Read bit or is set to fail gives ok false
        // and an empty value.
        const bool ok = entry && (entry->properties & BleProperty::Read) && !entry->readFails;
        Q_EMIT valueRead(peer, characteristic, ok ? entry->value : QByteArray(), ok);
    });
}

void FakeCentral::scanForAllPeripherals()
{
    if (state() != BluetoothState::PoweredOn)
        return;
    // Takes the place of a scan for one service, since a central holds a single scan. Peers that
    // scan reported stay in m_reported.
    m_scanning = true;
    m_scanAll = true;
    m_scanService = QUuid();
    m_device.m_radio.rescan();
}

void FakeCentral::discoverAllServices(const QUuid &peer)
{
    FakeRadio::Device *other = answeringDevice(peer);
    if (!other)
        return;
    if (other->m_serviceDiscoveryFails) {
        answer(peer, [this, peer] { Q_EMIT servicesDiscovered(peer, {}, false); });
        return;
    }
    QList<QUuid> found;
    for (const FakeRadio::GattService &service : other->m_gatt)
        found.append(service.uuid);
    // A device may offer both a GATT table and services added by its peripheral; the answer lists
    // the table's first.
    if (FakePeripheral *peripheral = other->peripheral())
        found.append(peripheral->m_services.keys());
    answer(peer, [this, peer, found] { Q_EMIT servicesDiscovered(peer, found, true); });
}

void FakeCentral::discoverAllCharacteristics(const QUuid &peer, const QUuid &service)
{
    FakeRadio::Device *other = answeringDevice(peer);
    if (!other)
        return;
    // Stays false when the peer has no such service, so asking for an unknown one is reported as a
    // failed discovery, unlike in discoverCharacteristics().
    bool ok = false;
    QList<BleCharacteristic> found;
    for (const FakeRadio::GattService &held : other->m_gatt) {
        if (held.uuid != service)
            continue;
        ok = !held.discoveryFails;
        for (const FakeRadio::GattCharacteristic &entry : held.characteristics) {
            if (ok)
                found.append({entry.uuid, entry.properties});
        }
    }
    if (FakePeripheral *peripheral = other->peripheral(); peripheral && peripheral->m_services.contains(service)) {
        ok = true;
        found.append({peripheral->m_services.value(service), BleProperty::Read});
    }
    answer(peer, [this, peer, service, found, ok] { Q_EMIT serviceCharacteristicsDiscovered(peer, service, found, ok); });
}

// Gives no signal in either case: an unreachable peer, an unknown characteristic or one without
// the Notify or Indicate bit is passed over in silence. Subscribing twice still brings one
// valueNotified() per change.
void FakeCentral::subscribe(const QUuid &peer, const QUuid &service, const QUuid &characteristic)
{
    FakeRadio::Device *other = answeringDevice(peer);
    const FakeRadio::GattCharacteristic *entry = other ? other->gattCharacteristic(service, characteristic) : nullptr;
    if (entry && (entry->properties & (BleProperty::Notify | BleProperty::Indicate)))
        m_subscriptions.insert({peer, service, characteristic});
}

// Reads one part at `offset` and calls itself for the next, carrying the bytes gathered in
// `sofar`. If readLength were 4, a value of 10 bytes would take reads at 0, 4 and 8.
void FakeCentral::readFrom(QUuid peer, QUuid characteristic, int offset, QByteArray sofar)
{
    FakePeripheral *peripheral = answeringPeer(peer);
    if (!peripheral)
        return;
    QPointer<FakeCentral> self(this);
    // The answer runs inside ask(), while the peripheral's owner handles the request. That owner's
    // code might destroy this central or end the link, hence the guarded pointer and the check.
    peripheral->ask(characteristic, offset, [self, peer, characteristic, sofar](AttResult result, QByteArray part) {
        if (!self || !self->m_links.contains(peer))
            return;
        FakeRadio &radio = self->m_device.m_radio;
        if (result != AttResult::Success) {
            radio.deliver(self, [self, peer, characteristic] {
                if (self->m_links.contains(peer))
                    Q_EMIT self->valueRead(peer, characteristic, {}, false);
            });
            return;
        }
        const QByteArray value = sofar + part.left(FakeRadio::readLength);
        // A full part may have more behind it, so another read follows. When the value ends
        // exactly there, the owner must answer that offset with Success and no bytes; any other
        // result fails the whole read.
        if (part.size() >= FakeRadio::readLength) {
            radio.deliver(self, [self, peer, characteristic, value] {
                self->readFrom(peer, characteristic, int(value.size()), value);
            });
            return;
        }
        // Recorded once the value is complete, so a read that fails midway leaves no entry, while
        // one whose link ends before valueRead() arrives does.
        radio.m_served[peer].append(value);
        radio.deliver(self, [self, peer, characteristic, value] {
            if (self->m_links.contains(peer))
                Q_EMIT self->valueRead(peer, characteristic, value, true);
        });
    });
}

// ---- peripheral ----

FakePeripheral::FakePeripheral(FakeRadio::Device &device, QString restorationId)
    : m_device(device), m_restorationId(std::move(restorationId))
{
}

FakePeripheral::~FakePeripheral() = default;

BluetoothState FakePeripheral::state() const
{
    return m_device.m_state;
}

// Refused when the power is off or the service is already there, and the first characteristic then
// stays. The outcome comes with serviceAdded().
void FakePeripheral::addService(const QUuid &service, const QUuid &readableCharacteristic)
{
    const bool ok = state() == BluetoothState::PoweredOn && !m_services.contains(service);
    if (ok)
        m_services.insert(service, readableCharacteristic);
    m_device.m_radio.deliver(this, [this, service, ok] { Q_EMIT serviceAdded(service, ok); });
}

// Advertising goes on; only what a connected central can discover is gone.
void FakePeripheral::removeAllServices()
{
    m_services.clear();
}

void FakePeripheral::startAdvertising(const QList<QUuid> &services)
{
    const bool ok = state() == BluetoothState::PoweredOn;
    if (ok) {
        m_advertising = true;
        // Replaces the earlier list rather than adding to it.
        m_advertised = services;
    }
    m_device.m_radio.deliver(this, [this, ok] { Q_EMIT advertisingStarted(ok); });
    // Lets scans already running find the device; a later scan runs its own rescan().
    m_device.m_radio.rescan();
}

void FakePeripheral::stopAdvertising()
{
    m_advertising = false;
    m_advertised.clear();
}

void FakePeripheral::respond(quint64 requestId, AttResult result, const QByteArray &value)
{
    // Taking the entry out makes an answer count once: a second one, or one for an unknown or
    // expired id, finds an empty function and does nothing.
    const Answer answer = m_pending.take(requestId);
    if (answer)
        answer(result, result == AttResult::Success ? value : QByteArray());
}

void FakePeripheral::ask(const QUuid &characteristic, int offset, Answer answer)
{
    const quint64 id = m_nextRequest++;
    // Stored before the signal goes out, because the owner calls respond() while handling it.
    m_pending.insert(id, std::move(answer));
    Q_EMIT readRequested(BleReadRequest{id, characteristic, offset});
    // A request its owner never answers times out on the reader's side.
    m_pending.remove(id);
}

// Asks the owner directly, without a central or a link. ReadNotPermitted is what remains when the
// owner does not answer.
std::pair<AttResult, QByteArray> FakePeripheral::requestRead(const QUuid &characteristic, int offset)
{
    std::pair<AttResult, QByteArray> answer{AttResult::ReadNotPermitted, {}};
    // Capturing the local by reference works because ask() drops the request before it returns, so
    // no later respond() can reach it.
    ask(characteristic, offset, [&answer](AttResult result, QByteArray value) { answer = {result, value}; });
    return answer;
}

#include "moc_FakeRadio.cpp"
