/*
 * Turns a rider's stored document into a `User` and back, and works out the age group for a birth
 * day. Reading takes the fields one at a time with their own fallbacks, so a value of the wrong
 * kind costs that field alone and not the record. Writing puts an explicit null where an optional
 * is absent. The texts of role and age mode have one source, `rawValue`, and the reverse readers
 * search through it, so both directions stay in step.
 */
#include "User.h"

#include "text/DictionaryReaders.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace {

// Tests the stored type before converting, because `toBool` would also turn the number 1 or the
// text "true" into true. With the test both read as false, as does an absent key, whose variant
// has no type.
bool flag(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// The null is a valid variant holding `nullptr`, not an empty `QVariant`, so the key stays in the
// map with a null value. A present but empty text is still written as a text.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

// Absence is kept apart from zero: a stored 0 is written as the number 0, and only an empty
// optional becomes null.
QVariant optionalNumber(const std::optional<qint64> &number)
{
    return number ? QVariant(*number) : QVariant::fromValue(nullptr);
}

QList<ProfileBadge> readBadges(const QVariant &stored)
{
    QList<ProfileBadge> badges;
    if (stored.typeId() != QMetaType::QVariantList)
        return badges;
    const QVariantList entries = stored.toList();
    for (const QVariant &entry : entries) {
        // One entry that is no map discards the badges already collected too: a map, the number 5
        // and a map give an empty list, not two badges.
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariantMap badge = entry.toMap();
        // The values fill `ProfileBadge` by position, so their order must follow its declaration.
        // A text that cannot be read leaves an empty part and keeps the badge; the kind is set
        // here and not taken from the document.
        badges.append({str(badge, QStringLiteral("id")).value_or(QString()),
                       str(badge, QStringLiteral("name")).value_or(QString()),
                       str(badge, QStringLiteral("imageUrl")).value_or(QString()), QStringLiteral("COMMUNITY")});
    }
    return badges;
}

// A list that holds anything but texts counts as no list at all.
QList<VehicleCategory> readCategories(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QVariantList)
        return {};
    const QVariantList entries = stored.toList();
    for (const QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QString)
            return {};
    }
    // Reached with texts only, or with an empty list, for which the loop has nothing to refuse.
    return VehicleCategory::readList(stored);
}

} // namespace

QString rawValue(UserRole role)
{
    switch (role) {
    case UserRole::member:
        return QStringLiteral("MEMBER");
    case UserRole::moderator:
        return QStringLiteral("MODERATOR");
    case UserRole::admin:
        return QStringLiteral("ADMIN");
    }
    // Reached only by a number outside the enumerators, for instance from a cast; it gives the
    // same role that `User` starts with.
    return QStringLiteral("MEMBER");
}

QString rawValue(AgeMode mode)
{
    switch (mode) {
    case AgeMode::kids:
        return QStringLiteral("KIDS");
    case AgeMode::select:
        return QStringLiteral("SELECT");
    case AgeMode::pro:
        return QStringLiteral("PRO");
    }
    return QStringLiteral("SELECT");
}

// Compares the text with what `rawValue` writes for the listed roles. A new role has to join this
// list as well as the switch: otherwise it could be written but would read back as none, which
// `fromDocument` turns into member.
std::optional<UserRole> userRoleFromRawValue(const QString &text)
{
    for (UserRole role : {UserRole::member, UserRole::moderator, UserRole::admin}) {
        if (rawValue(role) == text)
            return role;
    }
    return std::nullopt;
}

std::optional<AgeMode> ageModeFromRawValue(const QString &text)
{
    // The same rule as for the roles: a mode absent from this list would be stored correctly and
    // read back as select.
    for (AgeMode mode : {AgeMode::kids, AgeMode::select, AgeMode::pro}) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

// The uid comes from the caller; the "uid" key inside the data is not consulted, although
// `asFirestoreData` writes one.
User User::fromDocument(const QString &uid, const QVariantMap &data)
{
    User user;
    user.uid = uid;
    user.username = str(data, QStringLiteral("username")).value_or(QString());
    // Needs `username` to be set already, since it is the fallback: a document with the username
    // "mia" and no display name shows "mia".
    user.displayName = str(data, QStringLiteral("displayName")).value_or(user.username);
    user.displayNameChangedAtEpochMillis = optInt64(data, QStringLiteral("displayNameChangedAtEpochMillis"));
    user.profileBadges = readBadges(data.value(QStringLiteral("profileBadges")));
    user.usernameLower = str(data, QStringLiteral("usernameLower")).value_or(QString());
    user.usernameChangedAtEpochMillis = optInt64(data, QStringLiteral("usernameChangedAtEpochMillis"));
    user.email = str(data, QStringLiteral("email")).value_or(QString());
    user.birthDateEpochDay = int64(data, QStringLiteral("birthDateEpochDay"));
    // Two fallbacks in a row: the first covers an absent text, the second a text that names no
    // mode. "kids" in small letters matches nothing and so gives select.
    user.ageMode = ageModeFromRawValue(str(data, QStringLiteral("ageMode")).value_or(QString())).value_or(AgeMode::select);
    user.vehicleCategories = readCategories(data.value(QStringLiteral("vehicleCategories")));
    user.role = userRoleFromRawValue(str(data, QStringLiteral("role")).value_or(QString())).value_or(UserRole::member);
    user.greenBadgeUntilEpochMillis = int64(data, QStringLiteral("greenBadgeUntilEpochMillis"));
    user.isVerified = flag(data, QStringLiteral("isVerified"));
    user.avatarUrl = str(data, QStringLiteral("avatarUrl"));
    user.bannerUrl = str(data, QStringLiteral("bannerUrl"));
    user.bio = str(data, QStringLiteral("bio")).value_or(QString());
    user.isBanned = flag(data, QStringLiteral("isBanned"));
    user.fcmToken = str(data, QStringLiteral("fcmToken"));
    user.followerCount = int64(data, QStringLiteral("followerCount"));
    user.followingCount = int64(data, QStringLiteral("followingCount"));
    user.createdAtEpochMillis = int64(data, QStringLiteral("createdAtEpochMillis"));
    user.followListVisibility = str(data, QStringLiteral("followListVisibility")).value_or(QStringLiteral("EVERYONE"));
    user.chatRequestsPrivacy = str(data, QStringLiteral("chatRequestsPrivacy")).value_or(QStringLiteral("EVERYONE"));
    user.isModerator = flag(data, QStringLiteral("isModerator"));
    return user;
}

QVariantMap User::asFirestoreData() const
{
    QVariantList badges;
    for (const ProfileBadge &badge : profileBadges) {
        // The badge's kind is left out, which loses nothing as long as it is "COMMUNITY", the
        // value `readBadges` puts back.
        badges.append(QVariantMap{{QStringLiteral("id"), badge.id},
                                  {QStringLiteral("name"), badge.name},
                                  {QStringLiteral("imageUrl"), badge.imageUrl}});
    }
    QVariantList categories;
    // Stored as plain texts, the only entries `readCategories` accepts when the record is read
    // again.
    for (VehicleCategory category : vehicleCategories)
        categories.append(category.rawValue());
    return {
        {QStringLiteral("uid"), uid},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("displayNameChangedAtEpochMillis"), optionalNumber(displayNameChangedAtEpochMillis)},
        {QStringLiteral("profileBadges"), badges},
        {QStringLiteral("username"), username},
        {QStringLiteral("usernameLower"), usernameLower},
        {QStringLiteral("usernameChangedAtEpochMillis"), optionalNumber(usernameChangedAtEpochMillis)},
        {QStringLiteral("email"), email},
        {QStringLiteral("birthDateEpochDay"), birthDateEpochDay},
        {QStringLiteral("ageMode"), rawValue(ageMode)},
        {QStringLiteral("vehicleCategories"), categories},
        {QStringLiteral("role"), rawValue(role)},
        {QStringLiteral("greenBadgeUntilEpochMillis"), greenBadgeUntilEpochMillis},
        {QStringLiteral("isVerified"), isVerified},
        {QStringLiteral("avatarUrl"), optionalText(avatarUrl)},
        {QStringLiteral("bannerUrl"), optionalText(bannerUrl)},
        {QStringLiteral("bio"), bio},
        {QStringLiteral("isBanned"), isBanned},
        {QStringLiteral("fcmToken"), optionalText(fcmToken)},
        {QStringLiteral("followerCount"), followerCount},
        {QStringLiteral("followingCount"), followingCount},
        {QStringLiteral("createdAtEpochMillis"), createdAtEpochMillis},
        {QStringLiteral("followListVisibility"), followListVisibility},
        {QStringLiteral("chatRequestsPrivacy"), chatRequestsPrivacy},
        {QStringLiteral("isModerator"), isModerator},
    };
}

// Copies field by field, so a field added to `NewUserFields` reaches the record only once it is
// copied here too. The display name stays empty; the fallback to the username belongs to
// `fromDocument`.
User makeRegisteredUser(const NewUserFields &fields)
{
    User user;
    user.uid = fields.uid;
    user.username = fields.username;
    user.usernameLower = fields.usernameLower;
    user.usernameChangedAtEpochMillis = fields.usernameChangedAtEpochMillis;
    user.email = fields.email;
    user.birthDateEpochDay = fields.birthDateEpochDay;
    user.ageMode = fields.ageMode;
    user.vehicleCategories = fields.vehicleCategories;
    user.role = fields.role;
    user.isVerified = fields.isVerified;
    user.avatarUrl = fields.avatarUrl;
    user.bannerUrl = fields.bannerUrl;
    user.isBanned = fields.isBanned;
    user.fcmToken = fields.fcmToken;
    user.followerCount = fields.followerCount;
    user.followingCount = fields.followingCount;
    user.createdAtEpochMillis = fields.createdAtEpochMillis;
    return user;
}

std::optional<AgeMode> ageModeForBirthDay(qint64 birthDateEpochDay, qint64 nowMs)
{
    // Days beyond the calendar's reach give no age rather than undefined arithmetic.
    constexpr qint64 reachDays = 3'000'000;
    if (birthDateEpochDay < -reachDays || birthDateEpochDay > reachDays)
        return std::nullopt;
    const QDate birth = QDate(1970, 1, 1).addDays(birthDateEpochDay);
    // Taken in UTC like the birth day, so the device's time zone cannot shift a birthday by a day.
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).date();
    if (!birth.isValid() || !today.isValid() || birth > today)
        return std::nullopt;
    // The difference of the years counts one too many until the birthday is reached. Born on
    // 2010-06-15 (day 14775), a rider has 14 - 1 = 13 years on 2024-06-14 and 14 a day later.
    // Someone born on 29 February turns a year older on 1 March in a common year.
    int years = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    if (years < minimumAgeYears)
        return std::nullopt;
    // Upper bounds are exclusive: 12 and 13 give kids, 14 to 17 give select, and 18 or more gives
    // pro.
    if (years < 14)
        return AgeMode::kids;
    if (years < 18)
        return AgeMode::select;
    return AgeMode::pro;
}
