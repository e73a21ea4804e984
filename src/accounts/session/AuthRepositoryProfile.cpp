// The rider's own fields, other riders' records and the account deletion.
#include "AuthRepository.h"

#include "AccountBackend.h"
#include "AccountDeletionRefusal.h"
#include "SessionHooks.h"
#include "UsernameRules.h"

#include "backend/BackendError.h"
#include "backend/FileStorage.h"
#include "core/Clock.h"
#include "device/Settings.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"


namespace {

using namespace accountBackend;

bool isSignedInAs(const QString &uid)
{
    const std::optional<AuthAccount> account = auth().currentAccount();
    return account && !uid.isEmpty() && account->uid == uid;
}

// Writes to a rider's own fields are made only for the signed-in account: a stale uid (a screen
// left open across a sign-out and another sign-in) must never write into another rider's record.
void requireSignedIn(const QString &uid)
{
    if (!isSignedInAs(uid))
        throw AuthRepositoryError(AuthRepositoryError::Kind::notSignedIn);
}

QCoro::Task<> updateOwnFields(QString uid, QVariantMap fields)
{
    requireSignedIn(uid);
    co_await database().update(userPath(uid), fields);
}

// Copies the rider's new value into every document of `collection` that the rider wrote, one
// batch of at most 400 after the other. Never fails: a failed query or commit leaves those
// documents with the old value.
QCoro::Task<> fanOut(QString uid, QString collection, QString field, QString value)
{
    if (!isSignedInAs(uid))
        co_return;
    QuerySnapshot result;
    try {
        result = co_await database().getDocuments(
            Query(CollectionPath(collection)).where(QStringLiteral("authorUid"), Query::Op::Equal, uid));
    } catch (const BackendError &) {
        co_return;
    }
    for (qsizetype start = 0; start < result.documents.size(); start += AuthRepository::fanOutChunk) {
        // The account may have changed while a commit was under way.
        if (!isSignedInAs(uid))
            co_return;
        WriteBatch batch;
        const qsizetype end = std::min(result.documents.size(), start + AuthRepository::fanOutChunk);
        for (qsizetype index = start; index < end; ++index)
            batch.update(result.documents.at(index).path, {{field, value}});
        try {
            co_await database().commit(batch);
        } catch (const BackendError &) {
            // The next chunk is still written.
        }
    }
}

QCoro::Task<QString> storeImage(QString uid, QString file, QString field, QByteArray jpegData)
{
    requireSignedIn(uid);
    FileStorage &storage = *Platform::current().backend().storage;
    const QString path = QStringLiteral("users/%1/%2").arg(uid, file);
    co_await storage.putData(path, jpegData, QStringLiteral("image/jpeg"));
    const QUrl address = co_await Platform::current().backend().storage->downloadUrl(path);
    const QString text = address.toString(QUrl::FullyEncoded);
    const QVariantMap fields{{field, text}};
    co_await updateOwnFields(uid, fields);
    co_return text;
}

QCoro::Task<QString> storeAvatar(QString uid, QByteArray jpegData)
{
    const QString address = co_await storeImage(uid, QStringLiteral("avatar.jpg"), QStringLiteral("avatarUrl"), jpegData);
    co_await fanOut(uid, QStringLiteral("shorts"), QStringLiteral("authorAvatarUrl"), address);
    co_await fanOut(uid, QStringLiteral("posts"), QStringLiteral("authorAvatarUrl"), address);
    co_return address;
}

QCoro::Task<QString> storeBio(QString uid, QString cleaned)
{
    const QVariantMap fields{{QStringLiteral("bio"), cleaned}};
    co_await updateOwnFields(uid, fields);
    co_return cleaned;
}

QCoro::Task<std::optional<User>> readUser(QString uid)
{
    const DocumentSnapshot snapshot = co_await database().getDocument(userPath(uid));
    if (!snapshot.exists)
        co_return std::nullopt;
    co_return User::fromDocument(uid, snapshot.data);
}

// The repository's own error for a refusal of "updateUsername" by its form or its 14 days.
std::optional<AuthRepositoryError::Kind> usernameRefusal(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        if (error.is(ErrorDomain::functions, BackendCode::InvalidArgument))
            return AuthRepositoryError::Kind::invalidUsername;
        if (error.is(ErrorDomain::functions, BackendCode::FailedPrecondition))
            return AuthRepositoryError::Kind::usernameChangeTooSoon;
    } catch (...) {
    }
    return std::nullopt;
}

QCoro::Task<AuthRepository::UsernameChange> changeUsername(QString uid, QString username)
{
    requireSignedIn(uid);
    QVariant answer;
    std::exception_ptr failure;
    try {
        const QVariantMap request{{QStringLiteral("username"), normalizeUsername(username)}};
        answer = co_await functions().call(QStringLiteral("updateUsername"), request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isUsernameTaken(failure))
            throw AuthRepositoryError(AuthRepositoryError::Kind::usernameTaken);
        // The server's own words for these refusals are German: the rider reads them in the app's language.
        if (const std::optional<AuthRepositoryError::Kind> kind = usernameRefusal(failure))
            throw AuthRepositoryError(*kind);
        std::rethrow_exception(failure);
    }
    const QVariantMap result = answer.toMap();
    const std::optional<QString> stored = str(result, QStringLiteral("username"));
    if (answer.typeId() != QMetaType::QVariantMap || !stored)
        throw AuthRepositoryError(AuthRepositoryError::Kind::invalidServerResponse);
    AuthRepository::UsernameChange change;
    change.username = *stored;
    change.changedAt = int64(result, QStringLiteral("usernameChangedAtEpochMillis"));
    co_return change;
}

QCoro::Task<> registerToken(QString uid, QString token)
{
    if (!isSignedInAs(uid))
        co_return;
    const std::shared_ptr<SessionHooks> hooks = sessionHooks();
    co_await hooks->registerPushToken(token);
}

// The repository's own error for a refusal of "deleteAccount" that the rider can act on: code 9
// asks for a fresh sign-in; a running SOS alert of the rider's, or one being closed, is named by the
// refusal's details.
std::optional<AuthRepositoryError::Kind> deletionRefusal(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        if (error.domain() != ErrorDomain::functions)
            return std::nullopt;
        if (error.details().value(accountDeletion::reasonKey).toString() == accountDeletion::alertRunning) {
            const QVariant closing = error.details().value(accountDeletion::alertClosingKey);
            return closing.typeId() == QMetaType::Bool && closing.toBool() ? AuthRepositoryError::Kind::safetyAlertClosing
                                                                           : AuthRepositoryError::Kind::safetyAlertRunning;
        }
        if (error.code() == int(BackendCode::FailedPrecondition))
            return AuthRepositoryError::Kind::reauthenticationRequired;
    } catch (...) {
    }
    return std::nullopt;
}

// A failure of "deleteAccount" after which the server may have deleted the account all the same:
// its answer was lost on the way, or the server failed after it began.
bool answerMayBeLost(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        if (error.domain() != ErrorDomain::functions)
            return false;
        switch (BackendCode(error.code())) {
        case BackendCode::Unavailable:
        case BackendCode::DeadlineExceeded:
        case BackendCode::Unknown:
        case BackendCode::Internal:
            return true;
        default:
            return false;
        }
    } catch (...) {
    }
    return false;
}

// Whether the signed-in account `uid` is still there, as the authentication server says now; none
// when it cannot be asked. A deleted account is signed out by the asking.
QCoro::Task<std::optional<bool>> accountStillExists(QString uid)
{
    try {
        co_await auth().reload();
    } catch (const BackendError &error) {
        if (isAuthError(error, AuthErrorCode::UserNotFound))
            co_return false;
        co_return std::nullopt;
    }
    const std::optional<AuthAccount> account = auth().currentAccount();
    co_return account && account->uid == uid;
}

void removeDeviceKeysOf(const QString &uid)
{
    Settings &settings = Platform::current().settings();
    settings.remove(QStringLiteral("repair-history-") + uid);
    const QStringList interests = settings.keys(QStringLiteral("interest_%1_").arg(uid));
    for (const QString &key : interests)
        settings.remove(key);
}

QCoro::Task<> deleteAccountOf(QString uid)
{
    requireSignedIn(uid);
    std::optional<AuthTokenResult> token;
    try {
        token = co_await auth().idTokenResult(false);
    } catch (const BackendError &) {
        // Without a token the server's own check decides.
    }
    if (token && Platform::current().clock().nowMs() - token->authTimeMs > AuthRepository::reauthenticationWindowMs)
        throw AuthRepositoryError(AuthRepositoryError::Kind::reauthenticationRequired);

    std::exception_ptr failure;
    try {
        co_await functions().call(QStringLiteral("deleteAccount"), QVariantMap());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const std::optional<AuthRepositoryError::Kind> refusal = deletionRefusal(failure))
            throw AuthRepositoryError(*refusal);
        if (!answerMayBeLost(failure))
            std::rethrow_exception(failure);
        // The server may have deleted the account before its answer was lost: the account says which.
        const std::optional<bool> exists = co_await accountStillExists(uid);
        if (!exists)
            throw AuthRepositoryError(AuthRepositoryError::Kind::deletionOutcomeUnknown);
        if (*exists)
            throw AuthRepositoryError(AuthRepositoryError::Kind::deletionFailed);
    }
    // The account is gone on the server: the rest is local clean-up that must not report the
    // deletion as failed, or the rider would be left signed in to an account that no longer exists.
    removeDeviceKeysOf(uid);
    signOutQuietly();
}

} // namespace

QString AuthRepository::cleanBio(const QString &bio)
{
    QString kept;
    kept.reserve(bio.size());
    for (QChar character : bio) {
        if (character.unicode() > 31 || character == QLatin1Char('\n'))
            kept.append(character);
    }
    return Graphemes::left(kept.trimmed(), bioMaxLength);
}

QCoro::Task<std::optional<User>> AuthRepository::getUserById(QString uid) const
{
    return readUser(std::move(uid));
}

QCoro::Task<> AuthRepository::updateVehicleCategories(QString uid, QList<VehicleCategory> categories) const
{
    QVariantList raw;
    for (VehicleCategory category : categories)
        raw.append(category.rawValue());
    return updateOwnFields(std::move(uid), {{QStringLiteral("vehicleCategories"), raw}});
}

QCoro::Task<> AuthRepository::updatePrivacySettings(QString uid, QString followListVisibility,
                                                    QString chatRequestsPrivacy) const
{
    return updateOwnFields(std::move(uid), {{QStringLiteral("followListVisibility"), followListVisibility},
                                            {QStringLiteral("chatRequestsPrivacy"), chatRequestsPrivacy}});
}

QCoro::Task<AuthRepository::UsernameChange> AuthRepository::updateUsername(QString uid, QString username) const
{
    return changeUsername(std::move(uid), std::move(username));
}

QCoro::Task<> AuthRepository::updateFcmToken(QString uid, QString token) const
{
    return registerToken(std::move(uid), std::move(token));
}

QCoro::Task<QString> AuthRepository::updateBio(QString uid, QString bio) const
{
    return storeBio(std::move(uid), cleanBio(bio));
}

QCoro::Task<QString> AuthRepository::updateAvatar(QString uid, QByteArray jpegData) const
{
    return storeAvatar(std::move(uid), std::move(jpegData));
}

QCoro::Task<QString> AuthRepository::updateBanner(QString uid, QByteArray jpegData) const
{
    return storeImage(std::move(uid), QStringLiteral("banner.jpg"), QStringLiteral("bannerUrl"), std::move(jpegData));
}

QCoro::Task<> AuthRepository::removeBanner(QString uid) const
{
    return updateOwnFields(std::move(uid), {{QStringLiteral("bannerUrl"), QVariant::fromValue(nullptr)}});
}

QCoro::Task<> AuthRepository::deleteAccount(QString uid) const
{
    return deleteAccountOf(std::move(uid));
}
