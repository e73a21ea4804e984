#pragma once

#include "vehicles/VehicleCategory.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What a rider may do; stored as its raw text.
enum class UserRole { member, moderator, admin };

// The age group fixed at registration; stored as its raw text.
enum class AgeMode { kids, select, pro };

// Raw texts; the readers match them exactly (letter case included) and give none otherwise.
QString rawValue(UserRole role);
QString rawValue(AgeMode mode);
std::optional<UserRole> userRoleFromRawValue(const QString &rawValue);
std::optional<AgeMode> ageModeFromRawValue(const QString &rawValue);

// A community badge shown on a profile.
struct ProfileBadge
{
    QString id;
    QString name;
    QString imageUrl;
    QString kind = QStringLiteral("COMMUNITY");

    bool operator==(const ProfileBadge &) const = default;
};

// The rider record of the document "users/{uid}". Read leniently: a missing key or a value of
// another kind gives the field's default, never a failure.
struct User
{
    QString uid;
    QString displayName;
    std::optional<qint64> displayNameChangedAtEpochMillis;
    QList<ProfileBadge> profileBadges;
    QString username;
    QString usernameLower;
    std::optional<qint64> usernameChangedAtEpochMillis;
    QString email;
    qint64 birthDateEpochDay = 0;
    AgeMode ageMode = AgeMode::select;
    QList<VehicleCategory> vehicleCategories;
    UserRole role = UserRole::member;
    qint64 greenBadgeUntilEpochMillis = 0;
    bool isVerified = false;
    std::optional<QString> avatarUrl;
    std::optional<QString> bannerUrl;
    QString bio;
    bool isBanned = false;
    std::optional<QString> fcmToken;
    qint64 followerCount = 0;
    qint64 followingCount = 0;
    qint64 createdAtEpochMillis = 0;
    QString followListVisibility = QStringLiteral("EVERYONE");
    QString chatRequestsPrivacy = QStringLiteral("EVERYONE");
    bool isModerator = false;

    // The record of a stored document.
    static User fromDocument(const QString &uid, const QVariantMap &data);

    // The fields as the document stores them (absent optionals are written as null).
    QVariantMap asFirestoreData() const;

    bool operator==(const User &) const = default;
};

// Parameters of the record built on the device right after an account was created; the fields it
// does not name keep the defaults of a new rider.
struct NewUserFields
{
    QString uid;
    QString username;
    QString usernameLower;
    std::optional<qint64> usernameChangedAtEpochMillis;
    QString email;
    qint64 birthDateEpochDay = 0;
    AgeMode ageMode = AgeMode::select;
    QList<VehicleCategory> vehicleCategories;
    UserRole role = UserRole::member;
    bool isVerified = false;
    std::optional<QString> avatarUrl;
    std::optional<QString> bannerUrl;
    bool isBanned = false;
    std::optional<QString> fcmToken;
    qint64 followerCount = 0;
    qint64 followingCount = 0;
    qint64 createdAtEpochMillis = 0;
};

User makeRegisteredUser(const NewUserFields &fields);

// The minimum age in whole years for an account.
inline constexpr int minimumAgeYears = 12;

// The age group of a rider born on `birthDateEpochDay` (days since 1970-01-01, UTC), at the moment
// `nowMs`; none when no age can be computed or the rider is younger than the minimum age.
std::optional<AgeMode> ageModeForBirthDay(qint64 birthDateEpochDay, qint64 nowMs);
