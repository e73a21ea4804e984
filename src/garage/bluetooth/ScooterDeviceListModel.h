#pragma once

#include "ScooterGattRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// The devices of the current scan, strongest signal first, at most one per identifier. A new
// report of a known device replaces its row in place (name and signal, the name also to none) and
// moves it to its place; entries of equal signal keep their order and a newcomer goes after them.
class ScooterDeviceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The scooter inspector holds the device list.")
    // The number of devices; 0 before the first report of a scan.
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // the reported name; empty when none
        LabelRole,                   // what the row shows (scooterDeviceLabel)
        IdentifierRole,              // the identifier's upper-case text
        RssiRole,                    // dBm
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ScooterDevice> &entries() const { return m_entries; }
    // Takes one discovery report.
    void report(const ScooterDevice &device);
    void clear();

Q_SIGNALS:
    void countChanged();

private:
    QList<ScooterDevice> m_entries;
};
