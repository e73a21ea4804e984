/*
 * Keeps the accounts in memory and mirrors them in one checksummed JSON file. The constructor
 * loads and validates the file; if that fails, the store stays out of service with `m_loadError`
 * set. `update` changes a copy, writes it, and only then makes it current, so memory does not run
 * ahead of the file. Reading is strict: an unknown version, a repeated uid or a signed-in uid
 * without an account rejects the whole file rather than one entry.
 */
#include "AccountStore.h"

#include "JsonFile.h"
#include "core/PrivateFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The reader accepts exactly this number, so raising it makes existing files unreadable unless
// `dataFromJson` also learns to read the old format.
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
        {QStringLiteral("photoUrl"), account.storedPhotoUrl()},
        {QStringLiteral("googleSubject"), account.googleSubject},
        {QStringLiteral("createdAtMs"), account.createdAtMs},
        {QStringLiteral("lastSignInAtMs"), account.lastSignInAtMs},
    };
    // An account without a password has no "password" key at all, and `accountFromJson` relies on
    // that to tell the two apart.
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

std::optional<PasswordHash> passwordFromJson(const QJsonValue &value, const QString &where, QString *error)
{
    StrictJsonObject object(value, where, error);
    const QString algorithm = object.text(QStringLiteral("algorithm"));
    const qint64 iterations = object.integer(QStringLiteral("iterations"));
    const QByteArray salt = object.base64(QStringLiteral("salt"));
    const QByteArray hash = object.base64(QStringLiteral("hash"));
    object.expectNoOtherKeys();
    // The values are taken first and judged together here; none of them is used before this test.
    if (!object.ok())
        return std::nullopt;
    // The upper bound also makes the cast to int below lossless, since 10,000,000 fits in 32 bits.
    // The hash must have exactly the expected size, so a shortened one is rejected here and not at
    // sign-in.
    if (algorithm != QLatin1String(passwordAlgorithm) || iterations < 1 || iterations > maxIterations
        || salt.isEmpty() || hash.size() != PasswordHash::hashSize) {
        *error = QStringLiteral("%1 is malformed").arg(where);
        return std::nullopt;
    }
    return PasswordHash{salt, hash, static_cast<int>(iterations)};
}

std::optional<StoredAccount> accountFromJson(const QJsonValue &value, int index, QString *error)
{
    // Messages count from 1, so the entry at index 0 is "account 1".
    StrictJsonObject object(value, QStringLiteral("account %1").arg(index + 1), error);
    StoredAccount account;
    account.uid = object.text(QStringLiteral("uid"));
    account.email = object.text(QStringLiteral("email"));
    account.emailVerified = object.flag(QStringLiteral("emailVerified"));
    account.disabled = object.flag(QStringLiteral("disabled"));
    account.displayName = object.text(QStringLiteral("displayName"));
    // The text is kept beside the parsed address because QUrl may not be able to give back what it
    // could not parse; `storedPhotoUrl` chooses between the two.
    account.photoUrlText = object.text(QStringLiteral("photoUrl"));
    account.photoUrl = QUrl(account.photoUrlText);
    account.googleSubject = object.text(QStringLiteral("googleSubject"));
    account.createdAtMs = object.integer(QStringLiteral("createdAtMs"));
    account.lastSignInAtMs = object.integer(QStringLiteral("lastSignInAtMs"));
    if (object.ok() && object.has(QStringLiteral("password"))) {
        account.password = passwordFromJson(object.take(QStringLiteral("password")),
                                            QStringLiteral("the password of account %1").arg(index + 1), error);
    }
    object.expectNoOtherKeys();
    if (!object.ok())
        return std::nullopt;
    // An empty uid stands for "nobody signed in" in `currentUid`, so no account may have it.
    if (account.uid.isEmpty()) {
        *error = QStringLiteral("account %1 has no uid").arg(index + 1);
        return std::nullopt;
    }
    return account;
}

std::optional<AccountData> dataFromJson(const QJsonObject &root, QString *error)
{
    AccountData data;
    // An object without keys is a store with no accounts and needs no version.
    if (root.isEmpty())
        return data;
    StrictJsonObject object(root, QStringLiteral("the file"), error);
    const qint64 version = object.integer(QStringLiteral("version"));
    // Tested before the other keys are read, so that a file in another format is reported by its
    // version and not by some key it lacks.
    if (object.ok() && version != formatVersion) {
        *error = QStringLiteral("unknown format version");
        return std::nullopt;
    }
    data.currentUid = object.text(QStringLiteral("currentUid"));
    data.currentProvider = object.text(QStringLiteral("currentProvider"));
    const QJsonValue accounts = object.take(QStringLiteral("accounts"));
    object.expectNoOtherKeys();
    if (!object.ok())
        return std::nullopt;
    if (!accounts.isArray()) {
        *error = QStringLiteral("\"accounts\" is not a list");
        return std::nullopt;
    }
    const QJsonArray entries = accounts.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        auto account = accountFromJson(entries.at(i), i, error);
        if (!account)
            return std::nullopt;
        // Inserting would silently replace the earlier account, so a repeated uid rejects the
        // file.
        if (data.accounts.contains(account->uid)) {
            *error = QStringLiteral("the uid %1 appears twice").arg(account->uid);
            return std::nullopt;
        }
        data.accounts.insert(account->uid, *account);
    }
    if (!data.currentUid.isEmpty() && !data.accounts.contains(data.currentUid)) {
        *error = QStringLiteral("the signed-in account %1 does not exist").arg(data.currentUid);
        return std::nullopt;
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

QString StoredAccount::storedPhotoUrl() const
{
    // An address that did not parse is written back as it was read; one set since is written anew.
    if (QUrl(photoUrlText) == photoUrl)
        return photoUrlText;
    // Setting `photoUrl` alone is enough: the old text no longer parses to the same address and is
    // ignored.
    return photoUrl.toString();
}

AuthAccount StoredAccount::toAccount() const
{
    return AuthAccount{uid, email, photoUrl, providerIds(), emailVerified, displayName};
}

// The pointer leads into `accounts` and must not be kept across `AccountStore::update`, which
// replaces the data.
const StoredAccount *AccountData::find(const QString &uid) const
{
    const auto found = accounts.constFind(uid);
    return found == accounts.constEnd() ? nullptr : &found.value();
}

const StoredAccount *AccountData::findByEmail(const QString &email) const
{
    // Only the wanted address is lowered, so accounts must be stored with a lower-case email or
    // they are not found.
    const QString wanted = email.toLower();
    for (const StoredAccount &account : accounts) {
        // Without the first test, an empty search would match an account that has no email.
        if (!account.email.isEmpty() && account.email == wanted)
            return &account;
    }
    return nullptr;
}

const StoredAccount *AccountData::findByGoogleSubject(const QString &subject) const
{
    for (const StoredAccount &account : accounts) {
        // Accounts without a Google login hold an empty subject, so an empty search must match
        // none of them.
        if (!subject.isEmpty() && account.googleSubject == subject)
            return &account;
    }
    return nullptr;
}

std::optional<AccountData> AccountStore::parse(const QByteArray &contents, QString *error)
{
    // Works on the bytes alone; the checksum and the copy of a damaged file belong to the
    // constructor.
    const std::optional<QJsonObject> root = parseJsonObject(contents, QStringLiteral("the accounts file"), error);
    return root ? dataFromJson(*root, error) : std::nullopt;
}

QByteArray AccountStore::serialize(const AccountData &data)
{
    return QJsonDocument(dataToJson(data)).toJson(QJsonDocument::Indented);
}

AccountStore::AccountStore(QString filePath) : m_filePath(std::move(filePath))
{
    // With no path the store lives in memory only, and `update` skips the writing as well.
    if (m_filePath.isEmpty())
        return;
    // A twin a killed write left holds password hashes and addresses, perhaps of an account deleted since.
    removeLeftoverTwins(m_filePath);
    QString error;
    const std::optional<QJsonObject> root = readChecksummedJsonObject(m_filePath, &error);
    std::optional<AccountData> data = root ? dataFromJson(*root, &error) : std::nullopt;
    // The constructor does not throw: the data stays empty and the reason is kept for
    // `requireInService` to report. The copy is made now, while the damaged contents are still
    // there.
    if (!data) {
        m_loadError = root ? QStringLiteral("%1: %2").arg(m_filePath, error) : error;
        if (const QString copy = keepDamagedCopy(m_filePath); !copy.isEmpty())
            m_loadError += QStringLiteral(" (a copy is kept in %1)").arg(copy);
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
    // This must come first: after a failed load `m_data` is empty, and writing it would replace
    // the accounts still in the file.
    requireInService();
    // If `change` throws or the writing fails, only this copy is lost and `m_data` stays as it
    // was.
    AccountData changed = m_data;
    change(changed);
    // The signed-in account goes with its account, so that the file never names one it lacks.
    if (!changed.accounts.contains(changed.currentUid)) {
        // This also runs when `currentUid` is already empty and no account has that key, so no
        // provider is left behind without a uid.
        changed.currentUid.clear();
        changed.currentProvider.clear();
    }
    QString error;
    if (!m_filePath.isEmpty() && !writeChecksummedJsonObject(m_filePath, dataToJson(changed), &error))
        throw storeError(error);
    // Reached only after the file was written, or when there is none to write.
    m_data = std::move(changed);
}
