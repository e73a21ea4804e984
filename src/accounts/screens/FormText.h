#pragma once

#include "vehicles/VehicleCategory.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace FormText {

// The categories of the raw values, in the given order; texts that are no raw value are dropped.
QList<VehicleCategory> categoriesFromRaw(const QStringList &rawValues);

} // namespace FormText
