/*
 * Keeps the scan's devices sorted by signal while reports come in. Each report is matched by
 * identifier, its place is computed from the unchanged list, and views are then told of a single
 * insertion, or of a move and a data change, so they keep their other rows. No full sort or reset
 * is needed for a report.
 */
#include "ScooterDeviceListModel.h"

#include "ScooterGattTexts.h"

#include <algorithm>

namespace {

// Where the entry at `from` ends up when a list sorted by signal, strongest first, is sorted again
// with a stable sort after that entry changed to `rssi`; `from` may be the list's size (a newcomer
// appended at the end).
qsizetype stablePlaceBySignal(const QList<ScooterDevice> &entries, qsizetype from, int rssi)
{
    // Counts the entries that stay ahead. With signals -50, -60 and -70, the last one rising to
    // -60 keeps place 2, because the equal entry was before it; rising to -55 it gets place 1. The
    // result is the index with the entry itself taken out, which is what QList::move expects.
    qsizetype place = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i != from && (entries.at(i).rssi > rssi || (entries.at(i).rssi == rssi && i < from)))
            ++place;
    }
    return place;
}

} // namespace

int ScooterDeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ScooterDeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScooterDevice &device = m_entries.at(index.row());
    switch (role) {
    case NameRole:
        return device.name.value_or(QString());
    case LabelRole:
        return scooterDeviceLabel(device);
    case IdentifierRole:
        return device.id.toString(QUuid::WithoutBraces).toUpper();
    case RssiRole:
        return device.rssi;
    default:
        return {};
    }
}

QHash<int, QByteArray> ScooterDeviceListModel::roleNames() const
{
    return {{NameRole, "name"}, {LabelRole, "label"}, {IdentifierRole, "identifier"}, {RssiRole, "rssi"}};
}

void ScooterDeviceListModel::report(const ScooterDevice &device)
{
    const auto known = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&device](const ScooterDevice &entry) { return entry.id == device.id; });
    // Equals the list's size for an unknown device, which makes it count as the last entry.
    const qsizetype from = known - m_entries.cbegin();
    const qsizetype to = stablePlaceBySignal(m_entries, from, device.rssi);
    if (known == m_entries.cend()) {
        beginInsertRows({}, int(to), int(to));
        m_entries.insert(to, device);
        endInsertRows();
        Q_EMIT countChanged();
        return;
    }
    if (to != from) {
        // Qt counts the destination before the row is taken out, so a move from 0 to 2 is
        // announced with 3, and one from 2 to 0 with 0. Qt refuses a move onto the same place,
        // hence the test above.
        beginMoveRows({}, int(from), int(from), {}, int(to > from ? to + 1 : to));
        m_entries.move(from, to);
        endMoveRows();
    }
    // Written after the move, so the data change names the row's final index.
    m_entries[to] = device;
    Q_EMIT dataChanged(index(int(to)), index(int(to)));
}

void ScooterDeviceListModel::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT countChanged();
}

#include "moc_ScooterDeviceListModel.cpp"
