#pragma once

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The one list of vehicle kinds: what riders are interested in, and what every post, short video,
// garage vehicle and repair entry is about. Stored, sent and compared by its raw value.
class VehicleCategory
{
public:
    enum Value : quint8 { moped, simson, eMotorcycle, eScooter, eBike, other };

    constexpr VehicleCategory(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The case whose raw value equals `rawValue` exactly ("MOPED", "E_SCOOTER", ...), or none.
    static std::optional<VehicleCategory> fromRawValue(const QString &rawValue);
    // The six cases in their fixed order (the order of every list of all categories).
    static QList<VehicleCategory> allCases();

    // The single category of a record stored under `key`: a missing, non-text, empty or unknown
    // value reads as eScooter.
    static VehicleCategory read(const QVariantMap &record, const QString &key);
    // The categories of a stored list (interests): the texts that are raw values, in stored order;
    // every other entry is dropped, with no fallback.
    static QList<VehicleCategory> readList(const QVariant &stored);

    QString rawValue() const;
    // The string-table key of the label ("vehicle_category_moped").
    QString labelKey() const;
    // The label in the device language; the key itself when the tables hold no entry.
    QString localizedLabel() const;

private:
    Value m_value;
};

using VehicleCategorySet = QSet<VehicleCategory>;

inline size_t qHash(VehicleCategory category, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<uint>(VehicleCategory::Value(category)), seed);
}

// Multiple choice: removes `category` from `selection` when it is there and inserts it otherwise.
// No minimum or maximum: the set may become empty or hold all six.
void toggle(VehicleCategorySet &selection, VehicleCategory category);
