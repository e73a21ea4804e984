/*
 * Runs registration, sign-in and the reading of the rider's own record against the authentication
 * client, the user documents and the server functions. The coroutine methods hand their arguments,
 * and a copy of the administrator addresses where needed, by value to free coroutines, so a
 * suspended operation does not depend on the repository object that started it. Sign-in and
 * session reads fetch the record, heal its role and then sign a banned account out. Profiles are
 * created by a server function, and the User returned after a registration is built locally from
 * the same values, not read back.
 */
#include "AuthRepository.h"

#include "AccountBackend.h"
#include "UsernameRules.h"

#include "core/Clock.h"
#include "device/DeviceLocale.h"
#include "device/Settings.h"

#include <exception>

namespace {

using namespace accountBackend;

// Expects the set in lower case, as both constructors store it, so only the address is lowered
// here. An account without an address is no administrator, even if the set held an empty entry.
bool isAdminIn(const QSet<QString> &admins, const QString &email)
{
    return !email.isEmpty() && admins.contains(email.toLower());
}

// The role the signed-in account's own record should carry, judged on the account itself (its
// verified address), never on the "email" stored in the record, which the rider's own writes or a
// server copy may have changed.
std::optional<UserRole> healedRole(const QSet<QString> &admins, const User &user)
{
    const std::optional<AuthAccount> account = auth().currentAccount();
    // Records given to vetRecord come from the caller, so one that belongs to another uid than the
    // signed-in account is left as it is.
    if (!account || account->uid != user.uid)
        return std::nullopt;
    const bool adminAddress = isAdminIn(admins, account->email);
    // Promotion needs a listed and verified address; demotion needs only an address that is not
    // listed. A listed address still waiting for verification matches neither test, so the stored
    // role is kept.
    if (adminAddress && account->emailVerified && user.role != UserRole::admin)
        return UserRole::admin;
    if (!adminAddress && user.role == UserRole::admin)
        return UserRole::member;
    return std::nullopt;
}

// Writes only when the role has to change, and alters the returned copy only after the write
// succeeded, so the caller gets the role that is stored. A BackendError is absorbed here; other
// exceptions reach the caller.
QCoro::Task<User> healRoleOf(QSet<QString> admins, User user)
{
    const std::optional<UserRole> target = healedRole(admins, user);
    if (!target)
        co_return user;
    try {
        const QVariantMap fields{{QStringLiteral("role"), rawValue(*target)}};
        co_await database().update(userPath(user.uid), fields);
        user.role = *target;
    } catch (const BackendError &) {
        // The stored role stays; the next read tries again.
    }
    co_return user;
}

QCoro::Task<std::optional<User>> fetchUserWith(QSet<QString> admins, QString uid, bool healAdminRole)
{
    const DocumentSnapshot snapshot = co_await database().getDocument(userPath(uid));
    // A missing document is a regular result: signedInRecord turns it into profileNotFound or into
    // none, depending on the way in.
    if (!snapshot.exists)
        co_return std::nullopt;
    User user = User::fromDocument(uid, snapshot.data);
    if (healAdminRole)
        user = co_await healRoleOf(std::move(admins), std::move(user));
    co_return user;
}

QString firstPreferredLanguage()
{
    const QString identifier = Platform::current().locale().identifier();
    return identifier.isEmpty() ? QStringLiteral("en") : identifier;
}

QVariantList rawValues(const QList<VehicleCategory> &categories)
{
    QVariantList raw;
    for (VehicleCategory category : categories)
        raw.append(category.rawValue());
    return raw;
}

// Failures are sorted after the handler has ended: a name refused by the server becomes
// usernameTaken, and everything else is thrown on unchanged.
QCoro::Task<> createProfile(QString username, qint64 birthDateEpochDay, QList<VehicleCategory> vehicleCategories)
{
    std::exception_ptr failure;
    try {
        const QVariantMap request{{QStringLiteral("username"), username},
                                  {QStringLiteral("birthDateEpochDay"), birthDateEpochDay},
                                  {QStringLiteral("vehicleCategories"), rawValues(vehicleCategories)},
                                  {QStringLiteral("language"), firstPreferredLanguage()}};
        co_await functions().call(QStringLiteral("createUserProfile"), request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (isUsernameTaken(failure))
        throw AuthRepositoryError(AuthRepositoryError::Kind::usernameTaken);
    std::rethrow_exception(failure);
}

QCoro::Task<bool> usernameAvailable(QString username)
{
    const QVariantMap request{{QStringLiteral("username"), normalizeUsername(username)}};
    const QVariant answer = co_await functions().call(QStringLiteral("checkUsernameAvailability"), request);
    const QVariant available = answer.toMap().value(QStringLiteral("available"));
    // The types are checked because toBool() turns a missing value into false, and a malformed
    // answer would then pass for a name that is taken.
    if (answer.typeId() != QMetaType::QVariantMap || available.typeId() != QMetaType::Bool)
        throw AuthRepositoryError(AuthRepositoryError::Kind::invalidServerResponse);
    co_return available.toBool();
}

// Throws tooYoung when ageModeForBirthDay finds no mode for this birth day at the platform clock's
// present time, so callers can run it as a gate before anything is created.
AgeMode requireAge(qint64 birthDateEpochDay)
{
    const std::optional<AgeMode> mode = ageModeForBirthDay(birthDateEpochDay, Platform::current().clock().nowMs());
    if (!mode)
        throw AuthRepositoryError::tooYoung(minimumAgeYears);
    return *mode;
}

// Takes back the account just created when its profile failed, so the address can register anew
// (an account without a profile would keep it locked: a second registration fails as "already in
// use"). The server's "deleteAccount" goes first: a failure whose answer was lost on the way may
// have stored the profile all the same, and the server removes it with the login, where deleting
// the login alone would leave a profile holding the username that nobody can sign in to. When the
// server cannot be reached either, only a refused name (no profile was stored) lets the login go
// from here; after any other failure the login stays, signed out, so a profile that may exist keeps
// its owner.
QCoro::Task<> rollBackNewAccount(bool profileRefused)
{
    bool removed = false;
    try {
        co_await functions().call(QStringLiteral("deleteAccount"), QVariantMap());
        removed = true;
    } catch (const std::exception &) {
    }
    // After a successful server call the login is gone with the profile and only the local
    // sign-out remains. A deletion from here that succeeds returns without signing out; one that
    // fails falls through to the sign-out.
    if (!removed && profileRefused) {
        try {
            co_await auth().deleteAccount();
            co_return;
        } catch (const std::exception &) {
        }
    }
    signOutQuietly();
}

// The age and the name are checked before the account exists, so a refusal there leaves nothing to
// undo. From createAccount on, a failed profile has to be rolled back.
QCoro::Task<User> registerWith(QString email, QString password, QString username, qint64 birthDateEpochDay,
                               QList<VehicleCategory> vehicleCategories)
{
    const AgeMode ageMode = requireAge(birthDateEpochDay);
    const QString normalized = normalizeUsername(username);
    if (!co_await usernameAvailable(normalized))
        throw AuthRepositoryError(AuthRepositoryError::Kind::usernameTaken);

    const AuthAccount account = co_await auth().createAccount(email, password);
    // No role is set here, unlike in the Google completion. A listed address gets the
    // administrator role from healRoleOf at a later read, once it is verified.
    NewUserFields fields;
    fields.uid = account.uid;
    fields.username = normalized;
    fields.usernameLower = usernameLowerForm(normalized);
    fields.email = email;
    fields.birthDateEpochDay = birthDateEpochDay;
    fields.ageMode = ageMode;
    fields.vehicleCategories = vehicleCategories;
    fields.createdAtEpochMillis = Platform::current().clock().nowMs();
    const User user = makeRegisteredUser(fields);

    // C++ does not allow co_await inside a catch handler, so the failure is kept until the handler
    // has ended and the rollback can be awaited.
    std::exception_ptr failure;
    try {
        co_await createProfile(normalized, birthDateEpochDay, vehicleCategories);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return user;
    // A taken name can still turn up here although the check above found it free, because another
    // rider may claim it in between. The rollback absorbs its own standard exceptions, so the
    // caller gets the failure that stopped the registration.
    co_await rollBackNewAccount(isUsernameTaken(failure));
    std::rethrow_exception(failure);
}

// A password sign-in asks for a profile and throws without one. A credential sign-in gets none
// instead and leaves the account signed in, which completeGoogleWith needs to find it.
QCoro::Task<std::optional<User>> signedInRecord(QSet<QString> admins, AuthAccount account, bool profileRequired)
{
    std::optional<User> user = co_await fetchUserWith(std::move(admins), account.uid, true);
    if (!user) {
        if (profileRequired)
            throw AuthRepositoryError(AuthRepositoryError::Kind::profileNotFound);
        co_return std::nullopt;
    }
    if (user->isBanned) {
        // The client has signed in by this point, so the ban has to undo that before the error
        // goes out.
        signOutQuietly();
        throw AuthRepositoryError(AuthRepositoryError::Kind::accountBanned);
    }
    co_return user;
}

QCoro::Task<User> loginWith(QSet<QString> admins, QString email, QString password)
{
    const AuthAccount account = co_await auth().signInWithPassword(email, password);
    const std::optional<User> user = co_await signedInRecord(std::move(admins), account, true);
    // Dereferenced without a test: with profileRequired set, signedInRecord has thrown if there
    // was no record.
    co_return *user;
}

QCoro::Task<std::optional<User>> loginWithCredential(QSet<QString> admins, AuthCredential credential)
{
    const AuthAccount account = co_await auth().signInWithCredential(credential);
    co_return co_await signedInRecord(std::move(admins), account, false);
}

// Finishes a credential sign-in that found no profile. The account existed before this step, so a
// failure here is not rolled back: the rider stays signed in and can try again, for instance with
// another name.
QCoro::Task<User> completeGoogleWith(QSet<QString> admins, QString username, qint64 birthDateEpochDay,
                                     QList<VehicleCategory> vehicleCategories)
{
    const std::optional<AuthAccount> account = auth().currentAccount();
    if (!account)
        throw AuthRepositoryError(AuthRepositoryError::Kind::notSignedIn);
    const AgeMode ageMode = requireAge(birthDateEpochDay);
    const QString normalized = normalizeUsername(username);
    if (!co_await usernameAvailable(normalized))
        throw AuthRepositoryError(AuthRepositoryError::Kind::usernameTaken);

    NewUserFields fields;
    fields.uid = account->uid;
    fields.username = normalized;
    fields.usernameLower = usernameLowerForm(normalized);
    fields.email = account->email;
    fields.birthDateEpochDay = birthDateEpochDay;
    fields.ageMode = ageMode;
    fields.vehicleCategories = vehicleCategories;
    // The same condition as the promotion in healedRole. Role and avatar go only into the returned
    // User, since the createUserProfile request does not carry them.
    fields.role = account->emailVerified && isAdminIn(admins, account->email) ? UserRole::admin : UserRole::member;
    if (!account->photoUrl.isEmpty())
        fields.avatarUrl = account->photoUrl.toString(QUrl::FullyEncoded);
    fields.createdAtEpochMillis = Platform::current().clock().nowMs();
    const User user = makeRegisteredUser(fields);

    co_await createProfile(normalized, birthDateEpochDay, vehicleCategories);
    co_return user;
}

// The sign-out of a banned account happens either way; tellBan decides only whether the caller
// gets an exception or none.
QCoro::Task<std::optional<User>> currentUserWith(QSet<QString> admins, bool tellBan)
{
    const std::optional<AuthAccount> account = auth().currentAccount();
    if (!account)
        co_return std::nullopt;
    const std::optional<User> user = co_await fetchUserWith(std::move(admins), account->uid, true);
    if (user && user->isBanned) {
        signOutQuietly();
        if (tellBan)
            throw AuthRepositoryError(AuthRepositoryError::Kind::accountBanned);
        co_return std::nullopt;
    }
    co_return user;
}

QCoro::Task<std::optional<User>> vetWith(QSet<QString> admins, User user)
{
    // The record is at hand, so the ban is tested before the healing and a banned record causes no
    // role write.
    if (user.isBanned) {
        signOutQuietly();
        co_return std::nullopt;
    }
    co_return co_await healRoleOf(std::move(admins), std::move(user));
}

QCoro::Task<bool> verificationNeeded()
{
    if (!auth().currentAccount())
        co_return false;
    try {
        // The address may have been verified elsewhere since the account was last loaded, so the
        // client is asked to refresh it first.
        co_await auth().reload();
    } catch (const std::exception &) {
        // The last known state answers.
    }
    // Asked for again because the account may have changed or gone while the reload was awaited.
    const std::optional<AuthAccount> account = auth().currentAccount();
    if (!account)
        co_return false;
    // An account without the password provider, such as one that uses Google alone, is not held
    // back for verification.
    if (!account->providerIds.contains(AuthProvider::password))
        co_return false;
    co_return !account->emailVerified;
}

// Name and request live in the coroutine's frame, so the temporaries the callers pass may end
// before the call does.
QCoro::Task<> callIgnoringAnswer(QString name, QVariantMap request)
{
    co_await functions().call(name, request);
}

} // namespace

const QString AuthRepository::adminEmailsSettingKey = QStringLiteral("quillmere.adminEmails");

// Trims and lowers each entry and skips blank ones. The setting is read once, so a later change
// reaches only repositories made afterwards.
AuthRepository::AuthRepository()
{
    const QStringList configured = Platform::current().settings().textList(adminEmailsSettingKey).value_or(QStringList());
    for (const QString &email : configured) {
        if (!email.trimmed().isEmpty())
            m_adminEmails.insert(email.trimmed().toLower());
    }
}

// Lowered to suit isAdminIn; unlike the setting's entries, these are not trimmed and blank ones
// are kept.
AuthRepository::AuthRepository(QSet<QString> adminEmails)
{
    for (const QString &email : adminEmails)
        m_adminEmails.insert(email.toLower());
}

bool AuthRepository::isAdminEmail(const QString &email) const
{
    return isAdminIn(m_adminEmails, email);
}

QCoro::Task<User> AuthRepository::registerAccount(QString email, QString password, QString username,
                                                  qint64 birthDateEpochDay,
                                                  QList<VehicleCategory> vehicleCategories) const
{
    return registerWith(std::move(email), std::move(password), std::move(username), birthDateEpochDay,
                        std::move(vehicleCategories));
}

QCoro::Task<User> AuthRepository::login(QString email, QString password) const
{
    return loginWith(m_adminEmails, std::move(email), std::move(password));
}

QCoro::Task<std::optional<User>> AuthRepository::login(AuthCredential credential) const
{
    return loginWithCredential(m_adminEmails, std::move(credential));
}

QCoro::Task<User> AuthRepository::completeGoogleRegistration(QString username, qint64 birthDateEpochDay,
                                                             QList<VehicleCategory> vehicleCategories) const
{
    return completeGoogleWith(m_adminEmails, std::move(username), birthDateEpochDay, std::move(vehicleCategories));
}

QCoro::Task<std::optional<User>> AuthRepository::getCurrentUser() const
{
    return currentUserWith(m_adminEmails, false);
}

QCoro::Task<std::optional<User>> AuthRepository::restoreCurrentUser() const
{
    return currentUserWith(m_adminEmails, true);
}

std::optional<ListenerRegistration>
AuthRepository::observeCurrentUser(std::function<void(std::optional<User>)> onChange) const
{
    const std::optional<AuthAccount> account = auth().currentAccount();
    if (!account) {
        onChange(std::nullopt);
        return std::nullopt;
    }
    const QString uid = account->uid;
    // The listener holds its own copies of the uid and the callback, so it keeps reporting on the
    // account that was signed in at the start. Errors and missing documents are dropped without a
    // call, so none reaches onChange only from the branch above.
    return database().addSnapshotListener(
        userPath(uid), [uid, onChange](const DocumentSnapshot &snapshot, const std::optional<BackendError> &error) {
            if (error || !snapshot.exists)
                return;
            onChange(User::fromDocument(uid, snapshot.data));
        });
}

QCoro::Task<bool> AuthRepository::checkUsernameAvailability(QString username) const
{
    return usernameAvailable(std::move(username));
}

QCoro::Task<bool> AuthRepository::needsEmailVerification() const
{
    return verificationNeeded();
}

QCoro::Task<> AuthRepository::resendVerificationEmail() const
{
    return callIgnoringAnswer(QStringLiteral("resendVerificationEmail"), {});
}

QCoro::Task<> AuthRepository::sendPasswordResetEmail(QString email) const
{
    return callIgnoringAnswer(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), email}});
}

QCoro::Task<std::optional<User>> AuthRepository::vetRecord(User user) const
{
    return vetWith(m_adminEmails, std::move(user));
}

// Needs a non-null pointer, as rethrowing a null one is undefined; the callers here test it first.
// Both forms count, because createProfile has already turned the server's AlreadyExists into an
// AuthRepositoryError by the time registerWith asks.
bool isUsernameTaken(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthRepositoryError &error) {
        return error.kind() == AuthRepositoryError::Kind::usernameTaken;
    } catch (const BackendError &error) {
        return error.is(ErrorDomain::functions, BackendCode::AlreadyExists);
    } catch (...) {
        return false;
    }
}
