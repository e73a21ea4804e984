#pragma once

#include "records/ScooterProfile.h"

#include <QList>
#include <qcorotask.h>

// Reads the shared vehicle catalogue ("scooterModels"), which the app never writes.
class ScooterModelRepository
{
public:
    ScooterModelRepository() = default;

    // The whole catalogue, sorted stably by brand, then model, both lower-cased, in code-point
    // order; rows that tie keep the database's order.
    QCoro::Task<QList<ScooterModel>> getModels() const;

    // The catalogue's order, for a list already read.
    static void sortCatalogue(QList<ScooterModel> &models);
};
