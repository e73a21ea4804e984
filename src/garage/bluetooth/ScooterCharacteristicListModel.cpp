/*
 * Offers the found characteristics to QML as flat rows that are appended in groups and cleared all
 * at once. The rows hold no values: the capabilities line is built on request from the owner's
 * hash, looked up by characteristic UUID. The owner therefore has to change the hash first and
 * call lastValueChanged afterwards, or views would fetch the old line.
 */
#include "ScooterCharacteristicListModel.h"

#include "ScooterGattTexts.h"

ScooterCharacteristicListModel::ScooterCharacteristicListModel(const QHash<QString, QString> &lastValues,
                                                               QObject *parent)
    : QAbstractListModel(parent), m_lastValues(lastValues)
{
}

int ScooterCharacteristicListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ScooterCharacteristicListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScooterCharacteristicInfo &info = m_entries.at(index.row());
    switch (role) {
    case CharacteristicUuidRole:
        return info.characteristicUUID;
    case ServiceUuidRole:
        return info.serviceUUID;
    case CanReadRole:
        return info.canRead;
    case CanWriteRole:
        return info.canWrite;
    case CanNotifyRole:
        return info.canNotify;
    case CapabilitiesRole: {
        // No value yet is passed on as nullopt, which differs from a value whose text is empty.
        const auto value = m_lastValues.constFind(info.characteristicUUID);
        return scooterCapabilitiesLine(info, value == m_lastValues.constEnd() ? std::nullopt
                                                                              : std::optional<QString>(*value));
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ScooterCharacteristicListModel::roleNames() const
{
    return {{CharacteristicUuidRole, "characteristicUUID"},
            {ServiceUuidRole, "serviceUUID"},
            {CanReadRole, "canRead"},
            {CanWriteRole, "canWrite"},
            {CanNotifyRole, "canNotify"},
            {CapabilitiesRole, "capabilities"}};
}

void ScooterCharacteristicListModel::append(const QList<ScooterCharacteristicInfo> &infos)
{
    if (infos.isEmpty())
        return;
    const int first = int(m_entries.size());
    // The last row is inclusive: with 5 rows, 3 new ones are announced as 5 to 7. An empty list
    // would give a last row before the first, hence the early return.
    beginInsertRows({}, first, first + int(infos.size()) - 1);
    m_entries.append(infos);
    endInsertRows();
    Q_EMIT countChanged();
}

void ScooterCharacteristicListModel::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT countChanged();
}

void ScooterCharacteristicListModel::lastValueChanged(const QString &characteristicUUID)
{
    // Runs through all rows, because several services may have a characteristic of the same UUID.
    for (int row = 0; row < int(m_entries.size()); ++row) {
        if (m_entries.at(row).characteristicUUID == characteristicUUID)
            Q_EMIT dataChanged(index(row), index(row), {CapabilitiesRole});
    }
}

#include "moc_ScooterCharacteristicListModel.cpp"
