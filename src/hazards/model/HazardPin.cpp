/*
 * Turns the loosely typed rows of the backend's report lists into typed pins, and pins back into
 * maps for the screens. Two parsers share a helper for the common fields and differ in what they
 * demand: a row for the map needs a position, one of the rider's own needs an id. The list parser
 * picks between them by a flag and drops the rows they refuse. Category codes are matched against
 * one fixed table, which also supplies the labels, the symbols and the order of the codes.
 */
#include "HazardPin.h"
#include "HazardCalls.h"

#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

struct HazardCategory
{
    const char *code;
    const char *german;
    const char *english;
    const char *symbol;
};

// The row order is the order hazardCategories() hands out, so moving a row changes it for the
// callers. The labels hold UTF-8 (the ß in "Straße") and must be read as such; codes and symbols
// are plain ASCII.
constexpr HazardCategory hazardCategoryTable[] = {
    {"ACCIDENT", "Unfall", "Accident", "car.side"},
    {"POLICE", "Polizei", "Police", "shield"},
    {"AMBULANCE", "Krankenwagen", "Ambulance", "cross.case"},
    {"FIRE", "Feuerwehr", "Fire brigade", "flame"},
    {"TOW", "Abschleppdienst", "Tow truck", "truck.box"},
    {"OBSTACLE", "Hindernis", "Obstacle", "exclamationmark.triangle"},
    {"ROAD_CLOSED", "Straße gesperrt", "Road closed", "nosign"},
};

// The result points into the static table, so it stays valid and nobody frees it; null means an
// unknown code. Case matters: "police" does not find POLICE.
const HazardCategory *findHazardCategory(const QString &code)
{
    for (const HazardCategory &category : hazardCategoryTable) {
        if (code == QLatin1String(category.code))
            return &category;
    }
    return nullptr;
}

int confirmationsOf(const QVariantMap &report)
{
    const std::optional<qint64> count = optInt64(report, QStringLiteral("confirmations"));
    // A boolean counts as no number here, whatever optInt64() makes of it.
    if (!count || report.value(QStringLiteral("confirmations")).typeId() == QMetaType::Bool)
        return 1;
    // Limited before narrowing, so that 3000000000 becomes 2147483647 instead of wrapping.
    return int(std::clamp<qint64>(*count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Gives each absent field a default and so cannot refuse a row; id, position, distance and
// hasLocation are left to the caller.
HazardPin commonFields(const QVariantMap &report)
{
    HazardPin pin;
    pin.category = str(report, QStringLiteral("category")).value_or(QString());
    pin.createdAt = hazardNumber(report, QStringLiteral("createdAt")).value_or(0);
    pin.confirmations = confirmationsOf(report);
    pin.text = str(report, QStringLiteral("text")).value_or(QString());
    return pin;
}

} // namespace

// HazardsModel::title() and mapDetail() read some of these keys back by name, so a key renamed
// here must change there too.
QVariantMap HazardPin::toVariantMap() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("category"), category},
            {QStringLiteral("latitude"), latitude},
            {QStringLiteral("longitude"), longitude},
            {QStringLiteral("distanceMeters"), distanceMeters},
            {QStringLiteral("createdAt"), createdAt},
            {QStringLiteral("confirmations"), confirmations},
            {QStringLiteral("text"), text},
            {QStringLiteral("hasLocation"), hasLocation}};
}

std::optional<HazardPin> HazardPin::fromMapReport(const QVariantMap &report)
{
    const std::optional<double> latitude = hazardNumber(report, QStringLiteral("latitude"));
    const std::optional<double> longitude = hazardNumber(report, QStringLiteral("longitude"));
    if (!latitude || !longitude)
        return std::nullopt;
    HazardPin pin = commonFields(report);
    // A row without an id gets a different one each time it is parsed, so such an id does not
    // identify the report across two loads.
    pin.id = str(report, QStringLiteral("id")).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    pin.latitude = *latitude;
    pin.longitude = *longitude;
    pin.distanceMeters = hazardNumber(report, QStringLiteral("distanceMeters")).value_or(0);
    pin.hasLocation = true;
    return pin;
}

std::optional<HazardPin> HazardPin::fromOwnReport(const QVariantMap &report)
{
    const std::optional<QString> id = str(report, QStringLiteral("id"));
    if (!id)
        return std::nullopt;
    HazardPin pin = commonFields(report);
    pin.id = *id;
    const std::optional<double> latitude = hazardNumber(report, QStringLiteral("latitude"));
    const std::optional<double> longitude = hazardNumber(report, QStringLiteral("longitude"));
    pin.latitude = latitude.value_or(0);
    pin.longitude = longitude.value_or(0);
    // One coordinate alone is not a position: with only latitude 48.1 the pin holds 48.1 and 0,
    // and hasLocation is false. Ask this flag rather than comparing with 0, which is a valid
    // coordinate.
    pin.hasLocation = latitude && longitude;
    return pin;
}

QList<HazardPin> HazardPin::listFromAnswer(const QVariant &answer, bool ownReports)
{
    // An answer that is no map turns into an empty one, so it ends as an empty list and not as an
    // error.
    const QVariant rows = answer.toMap().value(QStringLiteral("reports"));
    QList<HazardPin> pins;
    if (rows.typeId() != QMetaType::QVariantList)
        return pins;
    for (const QVariant &row : rows.toList()) {
        if (row.typeId() != QMetaType::QVariantMap)
            continue;
        const std::optional<HazardPin> pin = ownReports ? fromOwnReport(row.toMap()) : fromMapReport(row.toMap());
        if (pin)
            pins.append(*pin);
    }
    return pins;
}

QStringList hazardCategories()
{
    QStringList codes;
    for (const HazardCategory &category : hazardCategoryTable)
        codes.append(QLatin1String(category.code));
    return codes;
}

QString hazardLabel(const QString &code)
{
    if (const HazardCategory *category = findHazardCategory(code))
        return featureText(QString::fromUtf8(category->german), QString::fromUtf8(category->english));
    return code;
}

QString hazardSymbol(const QString &code)
{
    if (const HazardCategory *category = findHazardCategory(code))
        return QLatin1String(category->symbol);
    return QStringLiteral("exclamationmark.triangle");
}
