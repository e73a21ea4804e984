/*
 * Converts category texts from the forms into typed values for the session, keeping duplicates and
 * skipping texts that fromRawValue rejects.
 */
#include "FormText.h"

namespace FormText {

QList<VehicleCategory> categoriesFromRaw(const QStringList &rawValues)
{
    QList<VehicleCategory> categories;
    for (const QString &raw : rawValues) {
        if (const std::optional<VehicleCategory> category = VehicleCategory::fromRawValue(raw))
            categories.append(*category);
    }
    return categories;
}

} // namespace FormText
