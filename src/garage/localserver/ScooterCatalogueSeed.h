#pragma once

#include "records/ScooterProfile.h"

#include <QByteArray>
#include <QList>
#include <qcorotask.h>

class DocumentDatabase;

// The vehicle catalogue the project ships (":/garage/scooterModels.json"), strictly read; empty when
// the file is damaged.
QList<ScooterModel> shippedScooterCatalogue();
QList<ScooterModel> parseScooterCatalogue(const QByteArray &json);

// Stores `catalogue` in "scooterModels" when the collection is still empty (the embedded backend's
// first start); a catalogue that is already there, edited or not, is left alone.
QCoro::Task<> seedScooterCatalogue(DocumentDatabase &database, QList<ScooterModel> catalogue);
