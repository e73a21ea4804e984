/*
 * Reads the vehicle catalogue from JSON and stores it as one document per model. Parsing takes all
 * rows or none, and an empty result makes the seeding write nothing. A damaged file therefore
 * leaves an empty collection empty, and a later run can still fill it.
 */
#include "ScooterCatalogueSeed.h"

#include "backend/DocumentDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The model's id is not among the fields; it becomes the document's id in seedScooterCatalogue.
QVariantMap catalogueDocument(const ScooterModel &model)
{
    return {{QStringLiteral("vehicleCategory"), model.vehicleCategory.rawValue()},
            {QStringLiteral("brand"), model.brand},
            {QStringLiteral("model"), model.model}};
}

} // namespace

QList<ScooterModel> parseScooterCatalogue(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    QList<ScooterModel> catalogue;
    // Invalid JSON or a missing "models" array gives an empty array here, so the loop is skipped
    // and the catalogue is empty.
    for (const QJsonValue &value : document.object().value(QStringLiteral("models")).toArray()) {
        const QJsonObject row = value.toObject();
        const QString id = row.value(QStringLiteral("id")).toString();
        const std::optional<VehicleCategory> category =
            VehicleCategory::fromRawValue(row.value(QStringLiteral("vehicleCategory")).toString());
        const QString brand = row.value(QStringLiteral("brand")).toString();
        const QString model = row.value(QStringLiteral("model")).toString();
        // toString() turns a value of another kind into empty text, so such rows are refused here
        // too. The id must be valid because it becomes part of a document path.
        if (!isValidPathId(id) || !category || brand.isEmpty() || model.isEmpty())
            return {};
        catalogue.append({id, *category, brand, model});
    }
    return catalogue;
}

QList<ScooterModel> shippedScooterCatalogue()
{
    QFile file(QStringLiteral(":/garage/scooterModels.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseScooterCatalogue(file.readAll());
}

QCoro::Task<> seedScooterCatalogue(DocumentDatabase &database, QList<ScooterModel> catalogue)
{
    const CollectionPath collection(QStringLiteral("scooterModels"));
    // One document is enough to show that the collection is in use.
    const QuerySnapshot stored = co_await database.getDocuments(Query(collection).limit(1));
    if (!stored.isEmpty() || catalogue.isEmpty())
        co_return;
    // With a commit per row, a stop halfway would leave some rows behind, and the next run would
    // find the collection filled and skip the rest.
    WriteBatch batch;
    for (const ScooterModel &model : catalogue)
        batch.set(collection.document(model.id), catalogueDocument(model));
    co_await database.commit(std::move(batch));
}
