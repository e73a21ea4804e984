#pragma once

#include "ScooterCharacteristicListModel.h"
#include "ScooterConnectStage.h"
#include "ScooterDeviceListModel.h"

#include "bluetooth/Bluetooth.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <memory>
#include <optional>

// A read-only look into a Bluetooth LE device: scans for every peripheral around, connects to the
// one the rider picks, finds all its services and characteristics, reads every readable one once,
// subscribes to every one that notifies or indicates, and keeps the latest value of each as hex
// text. It never writes a value and knows no device's UUIDs: every device is treated alike.
//
// The central is made by the first scan (so a screen that only opens touches no Bluetooth) and
// lives as long as the inspector; reports of a connection other than the current one (one the
// rider closed or left) change nothing. Main thread only.
class ScooterGattInspector : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Where the inspector stands; Idle at first.
    Q_PROPERTY(ScooterConnectStage stage READ stage NOTIFY stageChanged)
    // The devices of the current scan, strongest first; empty before the first report.
    Q_PROPERTY(ScooterDeviceListModel *devices READ devices CONSTANT)
    // The connected device's characteristics; empty until one service's characteristics are known.
    Q_PROPERTY(ScooterCharacteristicListModel *characteristics READ characteristics CONSTANT)
    // Characteristic UUID text to the hex text of its last value; empty before the first value.
    Q_PROPERTY(QVariantMap lastValues READ lastValuesForQml NOTIFY lastValuesChanged)
    // The text of the Error stage; empty when there is none.
    Q_PROPERTY(QString errorMessage READ errorMessageForQml NOTIFY errorMessageChanged)

public:
    explicit ScooterGattInspector(QObject *parent = nullptr);
    ~ScooterGattInspector() override;

    ScooterConnectStage stage() const { return m_stage; }
    ScooterDeviceListModel *devices() { return &m_devices; }
    ScooterCharacteristicListModel *characteristics() { return &m_characteristics; }
    const QHash<QString, QString> &lastValues() const { return m_lastValues; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // The central, once a scan made it.
    BleCentral *central() const { return m_central.get(); }
    // The device being connected or connected (kept after it disconnected by itself).
    const std::optional<QUuid> &connectedPeripheral() const { return m_connectedPeripheral; }

    // Starts a scan without a filter; while Bluetooth is not powered on the scan waits for it.
    Q_INVOKABLE void startScan();
    // Stops the scan; leaves Scanning for Idle, keeps the devices.
    Q_INVOKABLE void stopScan();
    // Connects to a device the central knows; does nothing for any other.
    void connectTo(const QUuid &id);
    // The same, with the identifier's text.
    Q_INVOKABLE void connectTo(const QString &id);
    // The screen's disconnect steps (its button, and whenever it disappears): cancels the
    // connection, forgets the device and returns to Idle. A running scan keeps running, and the
    // devices, characteristics and values stay.
    Q_INVOKABLE void closeConnection();

Q_SIGNALS:
    void stageChanged();
    void lastValuesChanged();
    void errorMessageChanged();

private:
    void makeCentral();
    void setStage(ScooterConnectStage stage);
    void setErrorMessage(std::optional<QString> message);
    bool isCurrent(const QUuid &peer) const;

    void onState(BluetoothState state);
    void onAdvertised(const BleAdvertisement &advertisement);
    void onConnected(const QUuid &peer);
    void onFailedToConnect(const QUuid &peer);
    void onDisconnected(const QUuid &peer);
    void onServices(const QUuid &peer, const QList<QUuid> &services, bool ok);
    void onCharacteristics(const QUuid &peer, const QUuid &service, const QList<BleCharacteristic> &found, bool ok);
    void onValue(const QUuid &peer, const QUuid &characteristic, const QByteArray &value);

    QVariantMap lastValuesForQml() const;
    QString errorMessageForQml() const { return m_errorMessage.value_or(QString()); }

    ScooterConnectStage m_stage = ScooterConnectStage::Idle;
    QHash<QString, QString> m_lastValues;
    ScooterDeviceListModel m_devices;
    ScooterCharacteristicListModel m_characteristics;
    std::optional<QString> m_errorMessage;
    std::unique_ptr<BleCentral> m_central;
    std::optional<QUuid> m_connectedPeripheral;
};
