// The app's RepairGarage: the rider's "users/{uid}/garage" documents, read with the garage's field
// names. The one place to point at the garage's own repository.
#include "RepairGarage.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "text/DictionaryReaders.h"

namespace {

class GarageDocuments final : public RepairGarage
{
public:
    QCoro::Task<QList<RepairVehicle>> getScooters(QString ownerUid) const override
    {
        DocumentDatabase &database = *Platform::current().backend().database;
        const QuerySnapshot snapshot =
            co_await database.getDocuments(Query(DocumentPath(QStringLiteral("users"), ownerUid).collection(QStringLiteral("garage"))));
        QList<RepairVehicle> vehicles;
        for (const DocumentSnapshot &document : snapshot.documents) {
            const QVariant selected = document.data.value(QStringLiteral("isSelected"));
            vehicles.append({VehicleCategory::read(document.data, QStringLiteral("vehicleCategory")),
                             str(document.data, QStringLiteral("brand")).value_or(QString()),
                             str(document.data, QStringLiteral("model")).value_or(QString()),
                             selected.typeId() == QMetaType::Bool && selected.toBool()});
        }
        co_return vehicles;
    }
};

} // namespace

std::shared_ptr<RepairGarage> makeRepairGarage()
{
    return std::make_shared<GarageDocuments>();
}
