/*
 * Reads the scooterModels collection with one unfiltered query, turns each document into a
 * ScooterModel and passes the list through sortCatalogue before returning it.
 */
#include "ScooterModelRepository.h"

#include "records/CodePointOrder.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"

#include <algorithm>

QCoro::Task<QList<ScooterModel>> ScooterModelRepository::getModels() const
{
    const Query catalogue{CollectionPath(QStringLiteral("scooterModels"))};
    const QuerySnapshot snapshot = co_await Platform::current().backend().database->getDocuments(catalogue);
    QList<ScooterModel> models;
    models.reserve(snapshot.documents.size());
    for (const DocumentSnapshot &document : snapshot.documents)
        models.append(ScooterModel::fromDocument(document.id, document.data));
    sortCatalogue(models);
    co_return models;
}

void ScooterModelRepository::sortCatalogue(QList<ScooterModel> &models)
{
    std::stable_sort(models.begin(), models.end(), [](const ScooterModel &a, const ScooterModel &b) {
        const QString brandA = a.brand.toLower();
        const QString brandB = b.brand.toLower();
        // Brands that differ only in case count as equal here and fall through to the model, so
        // "ACME" with model "b" comes after "Acme" with model "a".
        if (brandA != brandB)
            return codePointLess(brandA, brandB);
        return codePointLess(a.model.toLower(), b.model.toLower());
    });
}
