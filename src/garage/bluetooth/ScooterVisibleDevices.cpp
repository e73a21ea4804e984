/*
 * Filters the device list by name and reports a changed row count to its users, leaving the source
 * order as it is.
 */
#include "ScooterVisibleDevices.h"

#include "ScooterDeviceFilter.h"

ScooterVisibleDevices::ScooterVisibleDevices(QObject *parent) : QSortFilterProxyModel(parent)
{
    // rowCount() has no change signal of its own, so changes to the row set are forwarded;
    // countChanged can therefore fire while the number stays the same.
    for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, change, this, &ScooterVisibleDevices::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ScooterVisibleDevices::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ScooterVisibleDevices::countChanged);
}

void ScooterVisibleDevices::setDevices(ScooterDeviceListModel *devices)
{
    if (m_devices == devices)
        return;
    // Set before setSourceModel, because filterAcceptsRow reads m_devices and the proxy may filter
    // as soon as its source changes.
    m_devices = devices;
    setSourceModel(devices);
    Q_EMIT devicesChanged();
}

void ScooterVisibleDevices::setShowAllDevices(bool showAll)
{
    if (m_showAll == showAll)
        return;
    m_showAll = showAll;
    // Runs filterAcceptsRow again for the source rows, so m_showAll must already hold the new
    // value.
    invalidateRowsFilter();
    Q_EMIT showAllDevicesChanged();
}

bool ScooterVisibleDevices::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return m_showAll || looksLikeScooterName(m_devices->entries().value(sourceRow).name);
}

#include "moc_ScooterVisibleDevices.cpp"
