#pragma once

#include "records/ScooterProfile.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The garage's vehicles as rows for the vehicle list, in the order the garage state holds them.
// A selection or rename changes rows in place, a deletion removes its row, and a reload that keeps
// the same vehicles in the same order only refreshes the rows that changed.
class GarageScooterListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The garage state owns the vehicle list")
    // The number of vehicles.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ScooterIdRole = Qt::UserRole + 1,
        DisplayNameRole,    // the nickname, or brand and model
        SubtitleRole,       // category label · brand model
        CategoryRole,       // the raw value ("E_SCOOTER")
        NicknameRole,       // possibly empty
        PhotoUrlRole,       // empty when the vehicle has no photo
        IsSelectedRole,
    };

    explicit GarageScooterListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<ScooterProfile> &scooters() const { return m_rows; }

    void replace(const QList<ScooterProfile> &scooters);

Q_SIGNALS:
    void countChanged();

private:
    QList<ScooterProfile> m_rows;
};

// "Kategorie · Marke Modell", the second line of a vehicle.
QString garageSubtitle(const ScooterProfile &scooter);
