/*
 * Keeps a list of delivered notifications per account: the shown one in m_delivered, the others in
 * m_putAway, which holds no entry for the shown account, so no list exists twice. Construction
 * loads the file; add() and the removals change a list, then call store(), which joins both parts
 * and writes them whole. Switching accounts only moves lists between the two and writes nothing,
 * since the joined content stays the same. Signals go out last, so a slot that calls back in finds
 * the new state.
 */
#include "LocalNotificationCenter.h"

#include "backend/local/JsonFile.h"
#include "core/PrivateFiles.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNotifications, "quillmere.platform.notifications")

namespace {

const QString accountsKey = QStringLiteral("accounts");

// The keys and value types are those fromJson() checks, so the two must change together. userInfo
// passes through JSON, so its values come back from the file as JSON types.
QJsonObject toJson(const LocalNotification &notification)
{
    return QJsonObject{
        {QStringLiteral("identifier"), notification.identifier},
        {QStringLiteral("title"), notification.title},
        {QStringLiteral("body"), notification.body},
        {QStringLiteral("userInfo"), QJsonObject::fromVariantMap(notification.userInfo)},
        {QStringLiteral("sound"), notification.sound},
    };
}

// None for an entry that is not one written by toJson().
std::optional<LocalNotification> fromJson(const QJsonValue &value)
{
    // A value that is no object becomes an empty one here, so the fields below are undefined and
    // the entry is refused.
    const QJsonObject entry = value.toObject();
    const QJsonValue identifier = entry.value(QStringLiteral("identifier"));
    const QJsonValue title = entry.value(QStringLiteral("title"));
    const QJsonValue body = entry.value(QStringLiteral("body"));
    const QJsonValue userInfo = entry.value(QStringLiteral("userInfo"));
    const QJsonValue sound = entry.value(QStringLiteral("sound"));
    if (!identifier.isString() || identifier.toString().isEmpty() || !title.isString() || !body.isString()
        || !userInfo.isObject() || !sound.isBool())
        return std::nullopt;
    return LocalNotification{identifier.toString(), title.toString(), body.toString(),
                             userInfo.toObject().toVariantMap(), sound.toBool()};
}

} // namespace

LocalNotificationCenter::LocalNotificationCenter(bool grantWhenAsked, QString storeFile, QObject *parent)
    : Notifications(parent), m_grantWhenAsked(grantWhenAsked), m_storeFile(std::move(storeFile))
{
    load();
}

Notifications::Permission LocalNotificationCenter::permission() const
{
    return m_permission;
}

// Answers at once; nothing is awaited, so the object is never touched after a suspension.
QCoro::Task<bool> LocalNotificationCenter::requestAuthorization()
{
    ++m_authorizationRequests;
    // Only an undecided permission takes the preset answer; later calls return the standing
    // decision without a signal.
    if (m_permission == Permission::NotDetermined)
        presetPermission(m_grantWhenAsked ? Permission::Authorized : Permission::Denied);
    co_return allows(m_permission);
}

QCoro::Task<bool> LocalNotificationCenter::add(LocalNotification notification)
{
    if (!allows(m_permission))
        co_return false;
    // The old entry goes first, while `notification` still holds the identifier that the append
    // moves away. Adding a to [a, b] gives [b, a].
    m_delivered.removeIf([&](const LocalNotification &shown) { return shown.identifier == notification.identifier; });
    m_delivered.append(std::move(notification));
    store();
    Q_EMIT deliveredChanged();
    co_return true;
}

QList<LocalNotification> LocalNotificationCenter::delivered() const
{
    return m_delivered;
}

void LocalNotificationCenter::removeDelivered(const QStringList &identifiers)
{
    const auto removed = m_delivered.removeIf(
        [&](const LocalNotification &shown) { return identifiers.contains(shown.identifier); });
    // Without a match, neither the file is written nor a signal sent.
    if (removed == 0)
        return;
    store();
    Q_EMIT deliveredChanged();
}

void LocalNotificationCenter::showAccount(const QString &accountId)
{
    if (accountId == m_account)
        return;
    if (!m_delivered.isEmpty())
        m_putAway.insert(m_account, m_delivered);
    const bool wasEmpty = m_delivered.isEmpty();
    m_delivered = m_putAway.take(accountId);
    m_account = accountId;
    // Going from two notifications to none signals; going from none to none does not, as the
    // visible list is the same.
    if (!(wasEmpty && m_delivered.isEmpty()))
        Q_EMIT deliveredChanged();
}

void LocalNotificationCenter::forgetAccount(const QString &accountId)
{
    // Another account's list is not on show, so its removal is written without deliveredChanged().
    if (accountId != m_account) {
        if (m_putAway.remove(accountId) > 0)
            store();
        return;
    }
    if (m_delivered.isEmpty())
        return;
    m_delivered.clear();
    store();
    Q_EMIT deliveredChanged();
}

void LocalNotificationCenter::setBadgeCount(int count)
{
    m_badgeCount = std::max(count, 0);
}

// A provisional permission delivers just as a full one does.
bool LocalNotificationCenter::allows(Permission permission)
{
    return permission == Permission::Authorized || permission == Permission::Provisional;
}

void LocalNotificationCenter::load()
{
    if (m_storeFile.isEmpty())
        return;
    // A twin a killed write left may hold the notifications of an account deleted since.
    removeLeftoverTwins(m_storeFile);
    QString error;
    const std::optional<QJsonObject> stored = readChecksummedJsonObject(m_storeFile, &error);
    if (!stored) {
        qCWarning(lcNotifications) << "delivered notifications are not readable and count as none:" << error;
        return;
    }
    const QJsonObject accounts = stored->value(accountsKey).toObject();
    for (auto account = accounts.begin(); account != accounts.end(); ++account) {
        QList<LocalNotification> notifications;
        // A malformed entry is skipped alone; the account's other notifications are kept.
        for (const QJsonValue &entry : account.value().toArray()) {
            if (std::optional<LocalNotification> notification = fromJson(entry))
                notifications.append(std::move(*notification));
        }
        if (!notifications.isEmpty())
            m_putAway.insert(account.key(), notifications);
    }
    // This runs from the constructor, while m_account is still empty, so the list stored under the
    // empty key is the one shown first.
    m_delivered = m_putAway.take(m_account);
}

// Every list, the shown one with the others: each change writes the whole file, which stays small
// (a rider's delivered notifications, not a history).
void LocalNotificationCenter::store() const
{
    if (m_storeFile.isEmpty())
        return;
    // A copy, so that adding the shown list below does not also put it into m_putAway.
    QHash<QString, QList<LocalNotification>> lists = m_putAway;
    if (!m_delivered.isEmpty())
        lists.insert(m_account, m_delivered);
    QJsonObject accounts;
    for (auto list = lists.cbegin(); list != lists.cend(); ++list) {
        QJsonArray entries;
        for (const LocalNotification &notification : list.value())
            entries.append(toJson(notification));
        accounts.insert(list.key(), entries);
    }
    QString error;
    if (!writeChecksummedJsonObject(m_storeFile, QJsonObject{{accountsKey, accounts}}, &error))
        qCWarning(lcNotifications) << "delivered notifications could not be kept:" << error;
}

void LocalNotificationCenter::presetPermission(Permission permission)
{
    // Setting the same permission again stays silent, so permissionChanged() always means a real
    // change.
    if (permission == m_permission)
        return;
    m_permission = permission;
    Q_EMIT permissionChanged();
}

#include "moc_LocalNotificationCenter.cpp"
