/*
 * Takes the allowed values from VehicleCategory::allCases, so a category added there is accepted
 * here too.
 */
#include "VehicleCategoryField.h"

#include "VehicleCategory.h"

FieldKind vehicleCategoryField()
{
    QStringList values;
    for (const VehicleCategory category : VehicleCategory::allCases())
        values.append(category.rawValue());
    return FieldKind::oneOf(values);
}
