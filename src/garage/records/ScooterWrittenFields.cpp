/*
 * Builds the table of field names and kinds for a garage vehicle record; the nickname is the one
 * field given a length bound here.
 */
#include "ScooterWrittenFields.h"

#include "vehicles/VehicleCategoryField.h"

const WrittenFields &scooterWrittenFields()
{
    // Built once, on the first call, even when threads race for it; later calls return the same
    // object, so callers may keep the reference.
    static const WrittenFields fields(
        QStringLiteral("A garage vehicle"),
        {{QStringLiteral("id"), FieldKind::text()},
         {QStringLiteral("ownerUid"), FieldKind::text()},
         {QStringLiteral("vehicleCategory"), vehicleCategoryField()},
         {QStringLiteral("brand"), FieldKind::text()},
         {QStringLiteral("model"), FieldKind::text()},
         {QStringLiteral("nickname"), FieldKind::text(nicknameCharacterLimit)},
         {QStringLiteral("purchaseYear"), FieldKind::wholeNumber().orNull()},
         {QStringLiteral("photoUrl"), FieldKind::text().orNull()},
         {QStringLiteral("modifications"), FieldKind::listOf(FieldKind::text())},
         {QStringLiteral("notes"), FieldKind::text()},
         {QStringLiteral("isSelected"), FieldKind::flag()}});
    return fields;
}
