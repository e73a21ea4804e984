/*
 * Converts vehicles and catalogue rows between document maps and records, and picks and names the
 * vehicle to show. Reading replaces unusable texts and lists with empty ones instead of failing,
 * while writing a vehicle gives the full set of keys every time. A new field of ScooterProfile has
 * to be added to fromDocument, asFirestoreData and operator== alike, or it is lost on the way or
 * ignored in comparisons.
 */
#include "ScooterProfile.h"

#include "text/DictionaryReaders.h"

namespace {

// A list of texts only: one entry of another kind makes the whole list unreadable.
QStringList readTextList(const QVariant &stored)
{
    // A QStringList inside a QVariant has its own type id, so both list kinds are let in; toList()
    // below handles either.
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return {};
    QStringList texts;
    for (const QVariant &entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return {};
        texts.append(entry.toString());
    }
    return texts;
}

// Wraps each text in a QVariant, so the stored value is a QVariantList and not a QStringList.
QVariantList textListValue(const QStringList &texts)
{
    QVariantList list;
    for (const QString &text : texts)
        list.append(text);
    return list;
}

// Drops the difference between a missing text and an empty one; photoUrl keeps that difference and
// so calls str directly.
QString textOrEmpty(const QVariantMap &data, const QString &key)
{
    return str(data, key).value_or(QString());
}

} // namespace

ScooterProfile ScooterProfile::fromDocument(const QString &id, const QVariantMap &data)
{
    ScooterProfile profile;
    // The id comes from the caller; an "id" key inside `data` is not read.
    profile.id = id;
    profile.ownerUid = textOrEmpty(data, QStringLiteral("ownerUid"));
    profile.vehicleCategory = VehicleCategory::read(data, QStringLiteral("vehicleCategory"));
    profile.brand = textOrEmpty(data, QStringLiteral("brand"));
    profile.model = textOrEmpty(data, QStringLiteral("model"));
    profile.nickname = textOrEmpty(data, QStringLiteral("nickname"));
    profile.purchaseYear = optInt(data, QStringLiteral("purchaseYear"));
    profile.photoUrl = str(data, QStringLiteral("photoUrl"));
    profile.modifications = readTextList(data.value(QStringLiteral("modifications")));
    profile.notes = textOrEmpty(data, QStringLiteral("notes"));
    const QVariant selected = data.value(QStringLiteral("isSelected"));
    // The type is checked first because toBool() also converts: a stored 1 or "true" would
    // otherwise mark the vehicle as selected.
    profile.isSelected = selected.typeId() == QMetaType::Bool && selected.toBool();
    return profile;
}

QVariantMap ScooterProfile::asFirestoreData() const
{
    // The null entries are made from nullptr because a default QVariant would be an invalid value,
    // not a null.
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("ownerUid"), ownerUid},
        {QStringLiteral("vehicleCategory"), vehicleCategory.rawValue()},
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("nickname"), nickname},
        {QStringLiteral("purchaseYear"), purchaseYear ? QVariant(*purchaseYear) : QVariant::fromValue(nullptr)},
        {QStringLiteral("photoUrl"), photoUrl ? QVariant(*photoUrl) : QVariant::fromValue(nullptr)},
        {QStringLiteral("modifications"), textListValue(modifications)},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("isSelected"), isSelected},
    };
}

bool ScooterProfile::operator==(const ScooterProfile &other) const
{
    return id == other.id && ownerUid == other.ownerUid && vehicleCategory == other.vehicleCategory
        && brand == other.brand && model == other.model && nickname == other.nickname
        && purchaseYear == other.purchaseYear && photoUrl == other.photoUrl && modifications == other.modifications
        && notes == other.notes && isSelected == other.isSelected;
}

ScooterModel ScooterModel::fromDocument(const QString &id, const QVariantMap &data)
{
    // The values follow the declaration order of ScooterModel; brand and model are both texts, so
    // swapping them would still compile.
    return {id, VehicleCategory::read(data, QStringLiteral("vehicleCategory")), textOrEmpty(data, QStringLiteral("brand")),
            textOrEmpty(data, QStringLiteral("model"))};
}

bool ScooterModel::operator==(const ScooterModel &other) const
{
    return id == other.id && vehicleCategory == other.vehicleCategory && brand == other.brand && model == other.model;
}

// The order of the list decides when several are selected: with A unselected and B and C selected
// the result is B, and with none selected it is A.
std::optional<ScooterProfile> activeScooter(const QList<ScooterProfile> &scooters)
{
    for (const ScooterProfile &scooter : scooters) {
        if (scooter.isSelected)
            return scooter;
    }
    // first() requires a non-empty list, so this check has to come before it.
    if (scooters.isEmpty())
        return std::nullopt;
    return scooters.first();
}

QString displayName(const ScooterProfile &scooter)
{
    if (!scooter.nickname.isEmpty())
        return scooter.nickname;
    // The space is added even when a part is empty, so a record without brand and model shows a
    // single space.
    return scooter.brand + QLatin1Char(' ') + scooter.model;
}
