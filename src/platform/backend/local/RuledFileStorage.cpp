/*
 * Stands between a client and a file store and lets a call through only after the registered rules
 * have accepted it. Uploads, address requests, removals and reads of local bytes look up the
 * signed-in uid, run check() with it and then hand over to the inner store; a rule's exception
 * ends the call before that.
 */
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

QString RuledFileStorage::callerUid() const
{
    const std::optional<AuthAccount> account = m_auth.currentAccount();
    return account ? account->uid : QString();
}

QCoro::Task<> RuledFileStorage::check(Access access, QString uid)
{
    // A rule may suspend, and addRule() could change m_rules meanwhile, so the loop runs over a
    // copy. The first rule that throws ends it, and later ones are not asked.
    const QList<Rule> rules = m_rules;
    for (const Rule &rule : rules)
        co_await rule(access, uid);
}

QCoro::Task<StorageMetadata> RuledFileStorage::putData(QString path, QByteArray data, QString contentType)
{
    // The rules passed this caller; the store records the same one, whoever signs in meanwhile.
    const QString uid = callerUid();
    co_await check(Access{Access::Kind::Write, path}, uid);
    co_return co_await m_inner->putDataFrom(uid, std::move(path), std::move(data), std::move(contentType));
}

QCoro::Task<QUrl> RuledFileStorage::downloadUrl(QString path)
{
    co_await check(Access{Access::Kind::Read, path}, callerUid());
    co_return co_await m_inner->downloadUrl(std::move(path));
}

QCoro::Task<> RuledFileStorage::deleteObject(QString path)
{
    co_await check(Access{Access::Kind::Delete, path}, callerUid());
    co_await m_inner->deleteObject(std::move(path));
}

QCoro::Task<std::optional<QByteArray>> RuledFileStorage::localData(QUrl address)
{
    const std::optional<QString> path = m_inner->localPath(address);
    // An address without a local path names no object to check, so it yields nothing and no rule
    // runs.
    if (!path)
        co_return std::nullopt;
    co_await check(Access{Access::Kind::Read, *path}, callerUid());
    co_return co_await m_inner->localData(std::move(address));
}
