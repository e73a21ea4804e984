#pragma once

#include "ScooterGattRecords.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QQmlEngine>

// The connected device's characteristics, service by service in the order their discoveries
// completed, each with its capabilities line, which follows the inspector's last values.
class ScooterCharacteristicListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The scooter inspector holds the characteristics.")
    // The number of characteristics; 0 before the first service's characteristics arrived.
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        CharacteristicUuidRole = Qt::UserRole + 1, // the characteristic's UUID text
        ServiceUuidRole,                           // its service's UUID text
        CanReadRole,
        CanWriteRole,
        CanNotifyRole,
        CapabilitiesRole, // scooterCapabilitiesLine with the last value, in the device language
    };
    Q_ENUM(Role)

    // `lastValues` (characteristic UUID text to hex text) belongs to the owner and outlives the model.
    explicit ScooterCharacteristicListModel(const QHash<QString, QString> &lastValues, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ScooterCharacteristicInfo> &entries() const { return m_entries; }
    void append(const QList<ScooterCharacteristicInfo> &infos);
    void clear();
    // The last value of `characteristicUUID` changed: its rows' capabilities lines change.
    void lastValueChanged(const QString &characteristicUUID);

Q_SIGNALS:
    void countChanged();

private:
    const QHash<QString, QString> &m_lastValues;
    QList<ScooterCharacteristicInfo> m_entries;
};
