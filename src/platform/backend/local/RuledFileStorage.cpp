#include "RuledFileStorage.h"

#include "backend/Auth.h"

RuledFileStorage::RuledFileStorage(std::unique_ptr<FileStorage> inner, const Auth &auth)
    : m_inner(std::move(inner)), m_auth(auth)
{
}

RuledFileStorage::~RuledFileStorage() = default;

void RuledFileStorage::addRule(Rule rule)
{
    m_rules.append(std::move(rule));
}

BackendError RuledFileStorage::refused(const QString &message)
{
    return BackendError(ErrorDomain::storage, BackendCode::PermissionDenied, message);
}

QCoro::Task<> RuledFileStorage::check(Access access)
{
    const std::optional<AuthAccount> account = m_auth.currentAccount();
    const QString uid = account ? account->uid : QString();
    const QList<Rule> rules = m_rules;
    for (const Rule &rule : rules)
        co_await rule(access, uid);
}

QCoro::Task<StorageMetadata> RuledFileStorage::putData(QString path, QByteArray data, QString contentType)
{
    co_await check(Access{Access::Kind::Write, path});
    co_return co_await m_inner->putData(std::move(path), std::move(data), std::move(contentType));
}

QCoro::Task<QUrl> RuledFileStorage::downloadUrl(QString path)
{
    co_await check(Access{Access::Kind::Read, path});
    co_return co_await m_inner->downloadUrl(std::move(path));
}

QCoro::Task<> RuledFileStorage::deleteObject(QString path)
{
    co_await check(Access{Access::Kind::Delete, path});
    co_await m_inner->deleteObject(std::move(path));
}

QCoro::Task<std::optional<QByteArray>> RuledFileStorage::localData(QUrl address)
{
    const std::optional<QString> path = m_inner->localPath(address);
    if (!path)
        co_return std::nullopt;
    co_await check(Access{Access::Kind::Read, *path});
    co_return co_await m_inner->localData(std::move(address));
}
