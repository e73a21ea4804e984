#include "RuledDocumentDatabase.h"

#include "backend/Auth.h"

RuledDocumentDatabase::RuledDocumentDatabase(std::unique_ptr<DocumentDatabase> inner, const Auth &auth)
    : m_inner(std::move(inner)), m_auth(auth)
{
}

RuledDocumentDatabase::~RuledDocumentDatabase() = default;

void RuledDocumentDatabase::addRule(Rule rule)
{
    m_rules.append(std::move(rule));
}

BackendError RuledDocumentDatabase::refused(const QString &message)
{
    return BackendError(ErrorDomain::database, BackendCode::PermissionDenied, message);
}

QCoro::Task<> RuledDocumentDatabase::check(QList<WriteBatch::Write> writes)
{
    const std::optional<AuthAccount> account = m_auth.currentAccount();
    const QString uid = account ? account->uid : QString();
    if (m_rules.isEmpty())
        co_return;
    const QList<Rule> rules = m_rules;
    for (const WriteBatch::Write &write : writes) {
        for (const Rule &rule : rules)
            co_await rule(write, uid);
    }
}

QCoro::Task<DocumentSnapshot> RuledDocumentDatabase::getDocument(DocumentPath path)
{
    return m_inner->getDocument(std::move(path));
}

QCoro::Task<QuerySnapshot> RuledDocumentDatabase::getDocuments(Query query)
{
    return m_inner->getDocuments(std::move(query));
}

QCoro::Task<> RuledDocumentDatabase::set(DocumentPath path, QVariantMap data, SetMode mode)
{
    const auto kind = mode == SetMode::Merge ? WriteBatch::Write::Kind::Merge : WriteBatch::Write::Kind::Set;
    QList<WriteBatch::Write> writes{WriteBatch::Write{kind, path, data}};
    co_await check(std::move(writes));
    co_await m_inner->set(std::move(path), std::move(data), mode);
}

QCoro::Task<> RuledDocumentDatabase::update(DocumentPath path, QVariantMap fields)
{
    QList<WriteBatch::Write> writes{WriteBatch::Write{WriteBatch::Write::Kind::Update, path, fields}};
    co_await check(std::move(writes));
    co_await m_inner->update(std::move(path), std::move(fields));
}

QCoro::Task<> RuledDocumentDatabase::deleteDocument(DocumentPath path)
{
    QList<WriteBatch::Write> writes{WriteBatch::Write{WriteBatch::Write::Kind::Delete, path, {}}};
    co_await check(std::move(writes));
    co_await m_inner->deleteDocument(std::move(path));
}

QCoro::Task<> RuledDocumentDatabase::commit(WriteBatch batch)
{
    co_await check(batch.writes());
    co_await m_inner->commit(std::move(batch));
}

ListenerRegistration RuledDocumentDatabase::addSnapshotListener(DocumentPath path, DocumentListener listener)
{
    return m_inner->addSnapshotListener(std::move(path), std::move(listener));
}

ListenerRegistration RuledDocumentDatabase::addSnapshotListener(Query query, QueryListener listener)
{
    return m_inner->addSnapshotListener(std::move(query), std::move(listener));
}
