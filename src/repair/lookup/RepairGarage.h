#pragma once

#include "vehicles/VehicleCategory.h"

#include <QList>
#include <QString>
#include <qcorotask.h>

#include <memory>

// One vehicle of a rider's garage, as far as the repair lookup needs it.
struct RepairVehicle
{
    VehicleCategory vehicleCategory = VehicleCategory::eScooter;
    QString brand;
    QString model;
    // The vehicle the rider marked as the active one.
    bool isSelected = false;
};

// Where the repair tab finds the rider's vehicles: every vehicle of the rider's garage, in the
// order the database returns them; fails with the database's error.
class RepairGarage
{
public:
    virtual ~RepairGarage() = default;
    virtual QCoro::Task<QList<RepairVehicle>> getScooters(QString ownerUid) const = 0;
};

// The app's garage for the repair tab (RepairGarageAdapter.cpp).
std::shared_ptr<RepairGarage> makeRepairGarage();
