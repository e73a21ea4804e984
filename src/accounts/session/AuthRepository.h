#pragma once

#include "AuthRepositoryError.h"
#include "User.h"

#include "backend/Auth.h"
#include "backend/database/ListenerRegistration.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <optional>

// The accounts subsystem's one gateway to the authentication client, the "users" documents and the
// account server functions. It holds nothing but the administrator addresses, so any user may make
// its own; every operation reaches the backend through Platform::current().
class AuthRepository
{
public:
    // The device setting that lists the administrator addresses (a text list; letter case ignored).
    static const QString adminEmailsSettingKey;
    static constexpr qint64 reauthenticationWindowMs = 270'000;
    static constexpr int bioMaxLength = 150;
    static constexpr int fanOutChunk = 400;

    // With the administrator addresses of the device setting.
    AuthRepository();
    explicit AuthRepository(QSet<QString> adminEmails);

    const QSet<QString> &adminEmails() const { return m_adminEmails; }
    bool isAdminEmail(const QString &email) const;

    // Sign-in, registration and verification.
    QCoro::Task<User> registerAccount(QString email, QString password, QString username, qint64 birthDateEpochDay,
                                      QList<VehicleCategory> vehicleCategories) const;
    QCoro::Task<User> login(QString email, QString password) const;
    // None when the account has no rider profile yet (the Google profile completion follows).
    QCoro::Task<std::optional<User>> login(AuthCredential credential) const;
    QCoro::Task<User> completeGoogleRegistration(QString username, qint64 birthDateEpochDay,
                                                 QList<VehicleCategory> vehicleCategories) const;
    // The signed-in rider's record with the ban check and the administrator rule; none when nobody
    // is signed in, the profile is missing, or the account was banned (and has been signed out).
    QCoro::Task<std::optional<User>> getCurrentUser() const;
    // The same for the session restored at start-up, except that a banned account, once signed out,
    // throws accountBanned, so that the rider is told why the sign-in screen shows.
    QCoro::Task<std::optional<User>> restoreCurrentUser() const;
    // Calls `onChange` with each stored state of the signed-in rider's record (as stored: no ban
    // check, no role rule); with none at once and no registration when nobody is signed in.
    std::optional<ListenerRegistration> observeCurrentUser(std::function<void(std::optional<User>)> onChange) const;
    QCoro::Task<bool> checkUsernameAvailability(QString username) const;
    QCoro::Task<bool> needsEmailVerification() const;
    QCoro::Task<> resendVerificationEmail() const;
    QCoro::Task<> sendPasswordResetEmail(QString email) const;

    // The ban check and the administrator rule for a record that reached the caller another way
    // (the live listener): none, after signing out, for a banned record; otherwise the record with
    // its role healed.
    QCoro::Task<std::optional<User>> vetRecord(User user) const;

    // Other riders and the rider's own fields.
    QCoro::Task<std::optional<User>> getUserById(QString uid) const;
    QCoro::Task<> updateVehicleCategories(QString uid, QList<VehicleCategory> categories) const;
    QCoro::Task<> updatePrivacySettings(QString uid, QString followListVisibility, QString chatRequestsPrivacy) const;
    struct UsernameChange
    {
        QString username;
        qint64 changedAt = 0;
    };
    QCoro::Task<UsernameChange> updateUsername(QString uid, QString username) const;
    QCoro::Task<> updateFcmToken(QString uid, QString token) const;
    QCoro::Task<QString> updateBio(QString uid, QString bio) const;
    QCoro::Task<QString> updateAvatar(QString uid, QByteArray jpegData) const;
    QCoro::Task<QString> updateBanner(QString uid, QByteArray jpegData) const;
    QCoro::Task<> removeBanner(QString uid) const;
    QCoro::Task<> deleteAccount(QString uid) const;

    // The bio as stored: control characters other than line feeds dropped, trimmed, and cut to
    // its first 150 user-perceived characters.
    static QString cleanBio(const QString &bio);

private:
    QSet<QString> m_adminEmails;
};

// Whether a failure means the wanted username is in use.
bool isUsernameTaken(const std::exception_ptr &failure);
