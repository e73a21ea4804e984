/*
 * Keeps keychain items in a hash, under one key joined from service and account. Finding, adding
 * and removing first use up a planned failure, if one is left, and only then touch the hash;
 * overwrite() skips that check.
 */
#include "InMemoryKeychain.h"

namespace {

QString itemKey(const QString &service, const QString &account)
{
    // The null character marks where the service ends: "ab" with "c" and "a" with "bc" would
    // otherwise share a key.
    return service + QChar(0) + account;
}

} // namespace

bool InMemoryKeychain::consumeFailure() const
{
    if (m_failures <= 0)
        return false;
    --m_failures;
    return true;
}

Keychain::Lookup InMemoryKeychain::find(const QString &service, const QString &account) const
{
    if (consumeFailure())
        return {Status::Failure, {}};
    const auto found = m_items.constFind(itemKey(service, account));
    if (found == m_items.constEnd())
        return {Status::ItemNotFound, {}};
    return {Status::Success, *found};
}

Keychain::Status InMemoryKeychain::add(const QString &service, const QString &account, const QByteArray &data)
{
    // An existing item is never replaced here: a duplicate reports Failure and keeps its old
    // bytes.
    if (consumeFailure() || m_items.contains(itemKey(service, account)))
        return Status::Failure;
    m_items.insert(itemKey(service, account), data);
    return Status::Success;
}

Keychain::Status InMemoryKeychain::remove(const QString &service, const QString &account)
{
    if (consumeFailure())
        return Status::Failure;
    return m_items.remove(itemKey(service, account)) ? Status::Success : Status::ItemNotFound;
}

void InMemoryKeychain::overwrite(const QString &service, const QString &account, const QByteArray &data)
{
    m_items.insert(itemKey(service, account), data);
}
