// The app's RepairGarage: the rider's vehicles as the garage's own repository reads them.
#include "RepairGarage.h"

#include "GarageRepository.h"

namespace {

class GarageVehicles final : public RepairGarage
{
public:
    // ownerUid is taken by value so that it survives the suspension. An error from the repository
    // passes through to the awaiting caller.
    QCoro::Task<QList<RepairVehicle>> getScooters(QString ownerUid) const override
    {
        // The temporary repository lives until this full expression ends, so it outlasts the wait.
        const QList<ScooterProfile> scooters = co_await GarageRepository().getScooters(ownerUid);
        QList<RepairVehicle> vehicles;
        vehicles.reserve(scooters.size());
        for (const ScooterProfile &scooter : scooters)
            vehicles.append({scooter.vehicleCategory, scooter.brand, scooter.model, scooter.isSelected});
        co_return vehicles;
    }
};

} // namespace

std::shared_ptr<RepairGarage> makeRepairGarage()
{
    return std::make_shared<GarageVehicles>();
}
