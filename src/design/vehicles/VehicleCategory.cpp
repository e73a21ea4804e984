/*
 * Maps categories to raw values and label keys through one table indexed by the enum value. Text
 * is matched in fromRawValue; read adds a fallback to it, while readList drops what does not
 * match.
 */
#include "VehicleCategory.h"

#include "text/FeatureText.h"

#include <array>

namespace {

struct Names
{
    const char *raw;
    const char *labelKey;
};

// Rows follow the order of the enum, because the value is the index: eScooter is 3 and finds
// E_SCOOTER. A new category needs its enum value, a row here and a place in allCases.
constexpr std::array<Names, 6> names{{
    {"MOPED", "vehicle_category_moped"},
    {"SIMSON", "vehicle_category_simson"},
    {"E_MOTORCYCLE", "vehicle_category_e_motorcycle"},
    {"E_SCOOTER", "vehicle_category_e_scooter"},
    {"E_BIKE", "vehicle_category_e_bike"},
    {"OTHER", "vehicle_category_other"},
}};

} // namespace

std::optional<VehicleCategory> VehicleCategory::fromRawValue(const QString &rawValue)
{
    for (const VehicleCategory category : allCases()) {
        if (rawValue == QLatin1String(names[category].raw))
            return category;
    }
    return std::nullopt;
}

QList<VehicleCategory> VehicleCategory::allCases()
{
    return {moped, simson, eMotorcycle, eScooter, eBike, other};
}

VehicleCategory VehicleCategory::read(const QVariantMap &record, const QString &key)
{
    const QVariant stored = record.value(key);
    // The type is checked because toString would also turn a number into text.
    const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    return fromRawValue(text).value_or(eScooter);
}

QList<VehicleCategory> VehicleCategory::readList(const QVariant &stored)
{
    QList<VehicleCategory> categories;
    // Both list types count, as VehicleCategories::toggled passes a QStringList.
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return categories;
    for (const QVariant &entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QString)
            continue;
        if (const auto category = fromRawValue(entry.toString()))
            categories.append(*category);
    }
    return categories;
}

QString VehicleCategory::rawValue() const
{
    return QLatin1String(names[m_value].raw);
}

QString VehicleCategory::labelKey() const
{
    return QLatin1String(names[m_value].labelKey);
}

QString VehicleCategory::localizedLabel() const
{
    return localizedString(labelKey());
}

void toggle(VehicleCategorySet &selection, VehicleCategory category)
{
    // QSet::remove tells whether the element was there, so no separate lookup is needed.
    if (!selection.remove(category))
        selection.insert(category);
}
