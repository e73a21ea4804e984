#pragma once

#include "vehicles/VehicleCategory.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One vehicle in a rider's garage: the document "users/{ownerUid}/garage/{id}". The selected one is
// the rider's active vehicle, which the stations map and the repair guides read.
struct ScooterProfile
{
    // The document id; empty in a record that has not been stored yet.
    QString id;
    QString ownerUid;
    VehicleCategory vehicleCategory = VehicleCategory::eScooter;
    QString brand;
    QString model;
    // The rider's own name; empty shows brand and model instead.
    QString nickname;
    std::optional<qint64> purchaseYear;
    // The download address of the vehicle's photo.
    std::optional<QString> photoUrl;
    QStringList modifications;
    QString notes;
    bool isSelected = false;

    // Reads a stored document leniently: any dictionary yields a record, the document id is `id`.
    static ScooterProfile fromDocument(const QString &id, const QVariantMap &data);
    // The eleven keys of a whole-document write; absent optionals are written as explicit nulls.
    QVariantMap asFirestoreData() const;

    bool operator==(const ScooterProfile &other) const;
};

// One row of the shared vehicle catalogue ("scooterModels"), from which the add sheet suggests.
struct ScooterModel
{
    QString id;
    VehicleCategory vehicleCategory = VehicleCategory::eScooter;
    QString brand;
    QString model;

    // Reads a catalogue document leniently; keys other than the three are ignored.
    static ScooterModel fromDocument(const QString &id, const QVariantMap &data);

    bool operator==(const ScooterModel &other) const;
};

// The rider's active vehicle in a list: the first selected one, else the first; none when empty.
std::optional<ScooterProfile> activeScooter(const QList<ScooterProfile> &scooters);

// What the screens call a vehicle: its nickname when it has one (spaces count), else brand, a space
// and model as they stand.
QString displayName(const ScooterProfile &scooter);
