#pragma once

#include "entries/RepairEntry.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The knowledge-base list of the repair tab. Role "entry" is the card's map
// (RepairEntry::toVariantMap), "entryId" the entry's id.
class RepairEntryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The repair view model owns its list.")

    // The number of rows; 0 for an empty list.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { EntryRole = Qt::UserRole + 1, EntryIdRole };

    explicit RepairEntryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const QList<RepairEntry> &entries() const { return m_entries; }
    bool containsId(const QString &id) const;

    void replace(QList<RepairEntry> entries);
    void prepend(const RepairEntry &entry);

Q_SIGNALS:
    void countChanged();

private:
    QList<RepairEntry> m_entries;
};
