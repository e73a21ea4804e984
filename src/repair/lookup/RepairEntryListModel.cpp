/*
 * Serves a flat, read-only list of RepairEntry values to QML views. Data enters through replace,
 * which resets the whole model, or prepend, which adds one row at the top; views read it back
 * through the two roles.
 */
#include "RepairEntryListModel.h"

RepairEntryListModel::RepairEntryListModel(QObject *parent) : QAbstractListModel(parent) {}

int RepairEntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RepairEntryListModel::data(const QModelIndex &index, int role) const
{
    // Stale, foreign or nested indexes stop here, because at() below requires a row inside the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RepairEntry &entry = m_entries.at(index.row());
    if (role == EntryRole)
        return entry.toVariantMap();
    if (role == EntryIdRole)
        return entry.id;
    return {};
}

QHash<int, QByteArray> RepairEntryListModel::roleNames() const
{
    return {{EntryRole, "entry"}, {EntryIdRole, "entryId"}};
}

bool RepairEntryListModel::containsId(const QString &id) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&id](const RepairEntry &entry) { return entry.id == id; });
}

void RepairEntryListModel::replace(QList<RepairEntry> entries)
{
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    // A new list of the same length resets the rows but leaves the count, so only a different
    // length signals.
    if (count() != before)
        Q_EMIT countChanged();
}

void RepairEntryListModel::prepend(const RepairEntry &entry)
{
    beginInsertRows(QModelIndex(), 0, 0);
    m_entries.prepend(entry);
    endInsertRows();
    Q_EMIT countChanged();
}

#include "moc_RepairEntryListModel.cpp"
