#pragma once

#include "ScooterDeviceListModel.h"

#include <QQmlEngine>
#include <QPointer>
#include <QSortFilterProxyModel>

// The connection screen's list of devices: the inspector's devices in their order, all of them with
// `showAllDevices`, otherwise only those whose names look like a scooter's (looksLikeScooterName).
class ScooterVisibleDevices : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    // The inspector's device list; null shows nothing.
    Q_PROPERTY(ScooterDeviceListModel *devices READ devices WRITE setDevices NOTIFY devicesChanged)
    // The screen's "show all Bluetooth devices" switch.
    Q_PROPERTY(bool showAllDevices READ showAllDevices WRITE setShowAllDevices NOTIFY showAllDevicesChanged)
    // The number of devices listed; 0 while none passes.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ScooterVisibleDevices(QObject *parent = nullptr);

    ScooterDeviceListModel *devices() const { return m_devices; }
    void setDevices(ScooterDeviceListModel *devices);
    bool showAllDevices() const { return m_showAll; }
    void setShowAllDevices(bool showAll);
    int count() const { return rowCount(); }

Q_SIGNALS:
    void devicesChanged();
    void showAllDevicesChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QPointer<ScooterDeviceListModel> m_devices;
    bool m_showAll = false;
};
