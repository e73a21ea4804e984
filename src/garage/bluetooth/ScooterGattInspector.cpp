/*
 * Leads a Bluetooth central through scanning, connecting, searching services and characteristics,
 * and then reading and subscribing to values. Each step starts from the signal that ends the one
 * before, and the stage tells QML how far it got. Reports about a connection count only while
 * their peer is m_connectedPeripheral, so late ones from an earlier device are dropped. Found
 * devices and characteristics go to the two list models, values to m_lastValues.
 */
#include "ScooterGattInspector.h"

#include "ScooterGattTexts.h"

#include "Platform.h"
#include "text/FeatureText.h"

// The characteristics model keeps a reference to m_lastValues, so the hash is changed in place and
// has to live as long as the model.
ScooterGattInspector::ScooterGattInspector(QObject *parent)
    : QObject(parent), m_devices(this), m_characteristics(m_lastValues, this)
{
}

// The central goes with the inspector, and its connections with it.
ScooterGattInspector::~ScooterGattInspector() = default;

// The stage is set before the central is made, because onState reacts only while scanning. When
// Bluetooth is not powered on yet, nothing is scanned here and onState starts the scan once it is.
void ScooterGattInspector::startScan()
{
    setStage(ScooterConnectStage::Scanning);
    m_devices.clear();
    if (!m_central)
        makeCentral();
    if (m_central->state() == BluetoothState::PoweredOn)
        m_central->scanForAllPeripherals();
}

void ScooterGattInspector::stopScan()
{
    if (m_central)
        m_central->stopScan();
    // Only a running scan falls back to Idle; a connection or an error keeps its stage.
    if (m_stage == ScooterConnectStage::Scanning)
        setStage(ScooterConnectStage::Idle);
}

void ScooterGattInspector::connectTo(const QUuid &id)
{
    // A device the central does not know leaves everything as it is, including the running scan
    // and the shown values.
    if (!m_central || !m_central->knowsPeripheral(id))
        return;
    m_central->stopScan();
    setStage(ScooterConnectStage::Connecting);
    m_characteristics.clear();
    if (!m_lastValues.isEmpty()) {
        m_lastValues.clear();
        Q_EMIT lastValuesChanged();
    }
    setErrorMessage(std::nullopt);
    // Nothing holds an earlier link any more (one left open by a failed service search).
    if (m_connectedPeripheral && *m_connectedPeripheral != id)
        m_central->cancelPeripheralConnection(*m_connectedPeripheral);
    // Set before the connect call, so the answers pass isCurrent, while a late disconnect of the
    // earlier device no longer does and cannot reset the stage.
    m_connectedPeripheral = id;
    m_central->connectPeripheral(id);
}

void ScooterGattInspector::connectTo(const QString &id)
{
    const QUuid parsed(id);
    // Text that is no UUID parses to the null UUID and is ignored.
    if (!parsed.isNull())
        connectTo(parsed);
}

void ScooterGattInspector::closeConnection()
{
    // The peer is forgotten before its link is cancelled, so the disconnect report that follows is
    // no longer current. The characteristics and last values stay until the next connectTo clears
    // them.
    const std::optional<QUuid> peer = std::exchange(m_connectedPeripheral, std::nullopt);
    if (peer && m_central)
        m_central->cancelPeripheralConnection(*peer);
    setStage(ScooterConnectStage::Idle);
}

void ScooterGattInspector::makeCentral()
{
    // No restoration identifier: the inspector's connections end with the app.
    m_central = Platform::current().bluetooth().makeCentral(QString());
    BleCentral *central = m_central.get();
    connect(central, &BleCentral::stateChanged, this, &ScooterGattInspector::onState);
    connect(central, &BleCentral::advertised, this, &ScooterGattInspector::onAdvertised);
    connect(central, &BleCentral::connected, this, &ScooterGattInspector::onConnected);
    connect(central, &BleCentral::failedToConnect, this, &ScooterGattInspector::onFailedToConnect);
    connect(central, &BleCentral::disconnected, this, &ScooterGattInspector::onDisconnected);
    connect(central, &BleCentral::servicesDiscovered, this, &ScooterGattInspector::onServices);
    connect(central, &BleCentral::serviceCharacteristicsDiscovered, this, &ScooterGattInspector::onCharacteristics);
    // A failed read is dropped, so the value known before stays. Notifications have no such flag
    // and go straight to onValue.
    connect(central, &BleCentral::valueRead, this,
            [this](const QUuid &peer, const QUuid &characteristic, const QByteArray &value, bool ok) {
                if (ok)
                    onValue(peer, characteristic, value);
            });
    connect(central, &BleCentral::valueNotified, this, &ScooterGattInspector::onValue);
}

void ScooterGattInspector::setStage(ScooterConnectStage stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    Q_EMIT stageChanged();
}

void ScooterGattInspector::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

bool ScooterGattInspector::isCurrent(const QUuid &peer) const
{
    // An empty optional equals no peer, so after closeConnection every report about a link is
    // ignored.
    return m_connectedPeripheral == peer;
}

void ScooterGattInspector::onState(BluetoothState state)
{
    // Changes of Bluetooth outside a scan do not touch the stage; a lost link is reported by the
    // disconnect signal.
    if (m_stage != ScooterConnectStage::Scanning)
        return;
    if (state == BluetoothState::PoweredOn) {
        m_central->scanForAllPeripherals();
        return;
    }
    setStage(ScooterConnectStage::Error);
    setErrorMessage(featureText(QStringLiteral("Bluetooth ist nicht eingeschaltet."),
                                QStringLiteral("Bluetooth is turned off.")));
}

void ScooterGattInspector::onAdvertised(const BleAdvertisement &advertisement)
{
    m_devices.report({advertisement.name, advertisement.peer, advertisement.rssi});
}

void ScooterGattInspector::onConnected(const QUuid &peer)
{
    if (isCurrent(peer))
        m_central->discoverAllServices(peer);
}

void ScooterGattInspector::onFailedToConnect(const QUuid &peer)
{
    if (!isCurrent(peer))
        return;
    setStage(ScooterConnectStage::Error);
    setErrorMessage(featureText(QStringLiteral("Verbindung fehlgeschlagen."), QStringLiteral("Connection failed.")));
}

void ScooterGattInspector::onDisconnected(const QUuid &peer)
{
    // After an error the stage stays, so that its message is not replaced by Idle when the link
    // then drops.
    if (isCurrent(peer) && m_stage != ScooterConnectStage::Error)
        setStage(ScooterConnectStage::Idle);
}

void ScooterGattInspector::onServices(const QUuid &peer, const QList<QUuid> &services, bool ok)
{
    if (!isCurrent(peer))
        return;
    if (!ok) {
        // The link stays open; the disconnect steps close it.
        setStage(ScooterConnectStage::Error);
        setErrorMessage(featureText(QStringLiteral("Die Dienste des Geräts konnten nicht gelesen werden."),
                                    QStringLiteral("The device's services could not be read.")));
        return;
    }
    // The searches are all requested at once; each service answers on its own through
    // onCharacteristics.
    for (const QUuid &service : services)
        m_central->discoverAllCharacteristics(peer, service);
}

void ScooterGattInspector::onCharacteristics(const QUuid &peer, const QUuid &service,
                                             const QList<BleCharacteristic> &found, bool ok)
{
    // A service whose characteristics cannot be found contributes none.
    if (!isCurrent(peer) || !ok)
        return;
    QList<ScooterCharacteristicInfo> infos;
    for (const BleCharacteristic &characteristic : found) {
        // Either way of writing makes a characteristic writable, and indications count as
        // notifications.
        infos.append({bleUuidText(service), bleUuidText(characteristic.uuid),
                      (characteristic.properties & BleProperty::Read) != 0,
                      (characteristic.properties & (BleProperty::Write | BleProperty::WriteWithoutResponse)) != 0,
                      (characteristic.properties & (BleProperty::Notify | BleProperty::Indicate)) != 0});
    }
    // The rows are added before their values are requested, so lastValueChanged finds them when a
    // value arrives.
    m_characteristics.append(infos);
    // The first answering service ends Connecting; for later ones setStage sees no change and
    // emits nothing.
    setStage(ScooterConnectStage::Connected);
    for (const BleCharacteristic &characteristic : found) {
        if (characteristic.properties & BleProperty::Read)
            m_central->readValue(peer, service, characteristic.uuid);
    }
    // A characteristic that can be read and also notifies gets both: the read brings its present
    // value, the subscription later ones.
    for (const BleCharacteristic &characteristic : found) {
        if (characteristic.properties & (BleProperty::Notify | BleProperty::Indicate))
            m_central->subscribe(peer, service, characteristic.uuid);
    }
}

void ScooterGattInspector::onValue(const QUuid &peer, const QUuid &characteristic, const QByteArray &value)
{
    if (!isCurrent(peer))
        return;
    const QString key = bleUuidText(characteristic);
    // The hash is changed before the model is told, as the model reads from it. The key has no
    // service in it, so characteristics of the same UUID in two services share one value, the
    // latest.
    m_lastValues.insert(key, scooterHexText(value));
    m_characteristics.lastValueChanged(key);
    Q_EMIT lastValuesChanged();
}

// Gives a copy made at the call, so QML has to read it again after lastValuesChanged.
QVariantMap ScooterGattInspector::lastValuesForQml() const
{
    QVariantMap values;
    for (auto entry = m_lastValues.cbegin(); entry != m_lastValues.cend(); ++entry)
        values.insert(entry.key(), entry.value());
    return values;
}

#include "moc_ScooterGattInspector.cpp"
