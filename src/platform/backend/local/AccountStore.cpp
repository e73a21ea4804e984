#include "AccountStore.h"

#include "JsonFile.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int formatVersion = 1;
constexpr auto passwordAlgorithm = "pbkdf2-sha256";
// A stored count beyond this is corrupt rather than careful, and would stall every sign-in.
constexpr qint64 maxIterations = 10'000'000;

BackendError storeError(const QString &text)
{
    return BackendError(ErrorDomain::auth, static_cast<int>(AuthErrorCode::InternalError),
                        QStringLiteral("The account store is not usable: %1").arg(text));
}

QJsonObject toJson(const StoredAccount &account)
{
    QJsonObject object{
        {QStringLiteral("uid"), account.uid},
        {QStringLiteral("email"), account.email},
        {QStringLiteral("emailVerified"), account.emailVerified},
        {QStringLiteral("disabled"), account.disabled},
        {QStringLiteral("displayName"), account.displayName},
        {QStringLiteral("photoUrl"), account.photoUrl.toString()},
        {QStringLiteral("googleSubject"), account.googleSubject},
        {QStringLiteral("createdAtMs"), account.createdAtMs},
        {QStringLiteral("lastSignInAtMs"), account.lastSignInAtMs},
    };
    if (account.password) {
        object.insert(QStringLiteral("password"),
                      QJsonObject{
                          {QStringLiteral("algorithm"), QLatin1String(passwordAlgorithm)},
                          {QStringLiteral("iterations"), account.password->iterations},
                          {QStringLiteral("salt"), QString::fromLatin1(account.password->salt.toBase64())},
                          {QStringLiteral("hash"), QString::fromLatin1(account.password->hash.toBase64())},
                      });
    }
    return object;
}

std::optional<QByteArray> base64Field(const QJsonObject &object, const QString &key)
{
    const auto decoded = QByteArray::fromBase64Encoding(object.value(key).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<PasswordHash> passwordFromJson(const QJsonObject &object, QString *error)
{
    const qint64 iterations = object.value(QStringLiteral("iterations")).toInteger(0);
    const auto salt = base64Field(object, QStringLiteral("salt"));
    const auto hash = base64Field(object, QStringLiteral("hash"));
    if (object.value(QStringLiteral("algorithm")).toString() != QLatin1String(passwordAlgorithm) || iterations < 1
        || iterations > maxIterations || !salt || salt->isEmpty() || !hash || hash->size() != PasswordHash::hashSize) {
        *error = QStringLiteral("a password entry is malformed");
        return std::nullopt;
    }
    return PasswordHash{*salt, *hash, static_cast<int>(iterations)};
}

std::optional<StoredAccount> accountFromJson(const QJsonValue &value, QString *error)
{
    const QJsonObject object = value.toObject();
    StoredAccount account;
    account.uid = object.value(QStringLiteral("uid")).toString();
    if (account.uid.isEmpty()) {
        *error = QStringLiteral("an account has no uid");
        return std::nullopt;
    }
    account.email = object.value(QStringLiteral("email")).toString();
    account.emailVerified = object.value(QStringLiteral("emailVerified")).toBool();
    account.disabled = object.value(QStringLiteral("disabled")).toBool();
    account.displayName = object.value(QStringLiteral("displayName")).toString();
    account.photoUrl = QUrl(object.value(QStringLiteral("photoUrl")).toString());
    account.googleSubject = object.value(QStringLiteral("googleSubject")).toString();
    account.createdAtMs = object.value(QStringLiteral("createdAtMs")).toInteger();
    account.lastSignInAtMs = object.value(QStringLiteral("lastSignInAtMs")).toInteger();
    if (object.contains(QStringLiteral("password"))) {
        account.password = passwordFromJson(object.value(QStringLiteral("password")).toObject(), error);
        if (!account.password)
            return std::nullopt;
    }
    return account;
}

std::optional<AccountData> dataFromJson(const QJsonObject &root, QString *error)
{
    AccountData data;
    if (root.isEmpty())
        return data;
    if (root.value(QStringLiteral("version")).toInt() != formatVersion) {
        *error = QStringLiteral("unknown format version");
        return std::nullopt;
    }
    for (const QJsonValue &entry : root.value(QStringLiteral("accounts")).toArray()) {
        auto account = accountFromJson(entry, error);
        if (!account)
            return std::nullopt;
        if (data.accounts.contains(account->uid)) {
            *error = QStringLiteral("the uid %1 appears twice").arg(account->uid);
            return std::nullopt;
        }
        data.accounts.insert(account->uid, *account);
    }
    data.currentUid = root.value(QStringLiteral("currentUid")).toString();
    data.currentProvider = root.value(QStringLiteral("currentProvider")).toString();
    if (!data.accounts.contains(data.currentUid)) {
        data.currentUid.clear();
        data.currentProvider.clear();
    }
    return data;
}

QJsonObject dataToJson(const AccountData &data)
{
    QJsonArray accounts;
    for (const StoredAccount &account : data.accounts)
        accounts.append(toJson(account));
    return QJsonObject{
        {QStringLiteral("version"), formatVersion},
        {QStringLiteral("currentUid"), data.currentUid},
        {QStringLiteral("currentProvider"), data.currentProvider},
        {QStringLiteral("accounts"), accounts},
    };
}

} // namespace

QStringList StoredAccount::providerIds() const
{
    QStringList ids;
    if (password)
        ids.append(AuthProvider::password);
    if (!googleSubject.isEmpty())
        ids.append(AuthProvider::google);
    return ids;
}

AuthAccount StoredAccount::toAccount() const
{
    return AuthAccount{uid, email, photoUrl, providerIds(), emailVerified, displayName};
}

const StoredAccount *AccountData::find(const QString &uid) const
{
    const auto found = accounts.constFind(uid);
    return found == accounts.constEnd() ? nullptr : &found.value();
}

const StoredAccount *AccountData::findByEmail(const QString &email) const
{
    const QString wanted = email.toLower();
    for (const StoredAccount &account : accounts) {
        if (!account.email.isEmpty() && account.email == wanted)
            return &account;
    }
    return nullptr;
}

const StoredAccount *AccountData::findByGoogleSubject(const QString &subject) const
{
    for (const StoredAccount &account : accounts) {
        if (!subject.isEmpty() && account.googleSubject == subject)
            return &account;
    }
    return nullptr;
}

AccountStore::AccountStore(QString filePath) : m_filePath(std::move(filePath))
{
    if (m_filePath.isEmpty())
        return;
    QString error;
    const std::optional<QJsonObject> root = readJsonObject(m_filePath, &error);
    std::optional<AccountData> data = root ? dataFromJson(*root, &error) : std::nullopt;
    if (!data) {
        m_loadError = root ? QStringLiteral("%1: %2").arg(m_filePath, error) : error;
        return;
    }
    m_data = std::move(*data);
}

void AccountStore::requireInService() const
{
    if (!m_loadError.isEmpty())
        throw storeError(m_loadError);
}

void AccountStore::update(const std::function<void(AccountData &)> &change)
{
    requireInService();
    AccountData changed = m_data;
    change(changed);
    QString error;
    if (!m_filePath.isEmpty() && !writeJsonObject(m_filePath, dataToJson(changed), &error))
        throw storeError(error);
    m_data = std::move(changed);
}
