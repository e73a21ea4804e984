/*
 * Declares, in one table, which keys of a rider's record the app may write and which kind and
 * bound apply to each.
 */
#include "UserWrittenFields.h"

#include "AuthRepository.h"
#include "User.h"

#include "vehicles/VehicleCategory.h"
#include "vehicles/VehicleCategoryField.h"

const WrittenFields &userWrittenFields()
{
    // Built once, at the first call, and shared by later callers through the reference. The
    // category list may be as long as the number of known categories, so its bound grows with
    // them. The role texts come from `rawValue`, and moderator is not among the choices.
    static const WrittenFields fields(
        QStringLiteral("A rider's record"),
        {{QStringLiteral("bio"), FieldKind::text(AuthRepository::bioMaxLength)},
         {QStringLiteral("avatarUrl"), FieldKind::text().orNull()},
         {QStringLiteral("bannerUrl"), FieldKind::text().orNull()},
         {QStringLiteral("vehicleCategories"),
          FieldKind::listOf(vehicleCategoryField(), int(VehicleCategory::allCases().size()))},
         {QStringLiteral("followListVisibility"),
          FieldKind::oneOf({QStringLiteral("EVERYONE"), QStringLiteral("FOLLOWERS"), QStringLiteral("PRIVATE")})},
         {QStringLiteral("chatRequestsPrivacy"),
          FieldKind::oneOf({QStringLiteral("EVERYONE"), QStringLiteral("FOLLOWERS"), QStringLiteral("NOBODY")})},
         {QStringLiteral("role"), FieldKind::oneOf({rawValue(UserRole::member), rawValue(UserRole::admin)})},
         {QStringLiteral("isVerified"), FieldKind::flag()},
         {QStringLiteral("isBanned"), FieldKind::flag()},
         {QStringLiteral("followerCount"), FieldKind::wholeNumber()},
         {QStringLiteral("followingCount"), FieldKind::wholeNumber()}});
    return fields;
}
