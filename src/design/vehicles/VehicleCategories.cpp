/*
 * Translates between the raw-value strings of QML and VehicleCategory. It keeps no state: toggled
 * returns a new list, which the caller has to keep.
 */
#include "VehicleCategories.h"

#include "VehicleCategory.h"

QStringList VehicleCategories::allCases()
{
    QStringList names;
    for (const VehicleCategory category : VehicleCategory::allCases())
        names.append(category.rawValue());
    return names;
}

QString VehicleCategories::label(const QString &rawValue) const
{
    const auto category = VehicleCategory::fromRawValue(rawValue);
    return category ? category->localizedLabel() : QString();
}

QStringList VehicleCategories::toggled(const QStringList &selection, const QString &rawValue) const
{
    VehicleCategorySet set;
    for (const VehicleCategory category : VehicleCategory::readList(selection))
        set.insert(category);
    if (const auto category = VehicleCategory::fromRawValue(rawValue))
        toggle(set, *category);

    // A QSet has no fixed order, so the list is rebuilt by walking allCases: toggling MOPED on
    // [OTHER] gives [MOPED, OTHER]. Duplicates in the selection collapsed in the set.
    QStringList result;
    for (const VehicleCategory category : VehicleCategory::allCases()) {
        if (set.contains(category))
            result.append(category.rawValue());
    }
    return result;
}

#include "moc_VehicleCategories.cpp"
