#include "RuledDocumentDatabase.h"

#include "backend/Auth.h"

#include <QCoreApplication>
#include <QMetaObject>

RuledDocumentDatabase::RuledDocumentDatabase(std::unique_ptr<DocumentDatabase> inner, const Auth &auth)
    : m_inner(std::move(inner)), m_auth(auth)
{
}

RuledDocumentDatabase::~RuledDocumentDatabase()
{
    *m_alive = false;
}

// One listener waiting for its check: removed by its registration, attached once the check passed.
struct RuledDocumentDatabase::CheckedListener
{
    bool removed = false;
    ListenerRegistration inner;
    DocumentListener documentListener;
    QueryListener queryListener;
};

void RuledDocumentDatabase::addRule(Rule rule)
{
    m_rules.append(std::move(rule));
}

void RuledDocumentDatabase::addReadRule(ReadRule rule)
{
    m_readRules.append(std::move(rule));
}

BackendError RuledDocumentDatabase::refused(const QString &message)
{
    return BackendError(ErrorDomain::database, BackendCode::PermissionDenied, message);
}

QString RuledDocumentDatabase::callerUid() const
{
    const std::optional<AuthAccount> account = m_auth.currentAccount();
    return account ? account->uid : QString();
}

QCoro::Task<> RuledDocumentDatabase::checkRead(Read read)
{
    const QString uid = callerUid();
    const QList<ReadRule> rules = m_readRules;
    for (const ReadRule &rule : rules)
        co_await rule(read, uid);
}

QCoro::Task<> RuledDocumentDatabase::check(QList<WriteBatch::Write> writes)
{
    const QString uid = callerUid();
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
    if (!m_readRules.isEmpty()) {
        Read read{path, std::nullopt};
        co_await checkRead(std::move(read));
    }
    co_return co_await m_inner->getDocument(std::move(path));
}

QCoro::Task<QuerySnapshot> RuledDocumentDatabase::getDocuments(Query query)
{
    if (!m_readRules.isEmpty()) {
        Read read{std::nullopt, query};
        co_await checkRead(std::move(read));
    }
    co_return co_await m_inner->getDocuments(std::move(query));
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
    if (m_readRules.isEmpty())
        return m_inner->addSnapshotListener(std::move(path), std::move(listener));
    auto state = std::make_shared<CheckedListener>();
    state->documentListener = std::move(listener);
    return addChecked(Read{std::move(path), std::nullopt}, std::move(state));
}

ListenerRegistration RuledDocumentDatabase::addSnapshotListener(Query query, QueryListener listener)
{
    if (m_readRules.isEmpty())
        return m_inner->addSnapshotListener(std::move(query), std::move(listener));
    auto state = std::make_shared<CheckedListener>();
    state->queryListener = std::move(listener);
    return addChecked(Read{std::nullopt, std::move(query)}, std::move(state));
}

ListenerRegistration RuledDocumentDatabase::addChecked(Read read, std::shared_ptr<CheckedListener> state)
{
    attachChecked(this, m_alive, std::move(read), state);
    return ListenerRegistration([state] {
        state->removed = true;
        state->inner.remove();
    });
}

QCoro::Task<> RuledDocumentDatabase::attachChecked(RuledDocumentDatabase *self, std::shared_ptr<bool> alive, Read read,
                                                   std::shared_ptr<CheckedListener> state)
{
    std::optional<BackendError> refusal;
    try {
        co_await self->checkRead(read);
    } catch (const BackendError &error) {
        refusal = error;
    } catch (...) {
        refusal = BackendError(ErrorDomain::database, BackendCode::Internal, QStringLiteral("The read could not be checked."));
    }
    if (state->removed || !*alive)
        co_return;
    if (refusal) {
        // Delivered from the event loop, never inside the call that attached the listener.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, refusal] {
                if (state->removed)
                    return;
                state->removed = true;
                if (state->documentListener)
                    state->documentListener(DocumentSnapshot{}, refusal);
                else
                    state->queryListener(QuerySnapshot{}, refusal);
            },
            Qt::QueuedConnection);
        co_return;
    }
    if (read.document)
        state->inner = self->m_inner->addSnapshotListener(*read.document, state->documentListener);
    else
        state->inner = self->m_inner->addSnapshotListener(*read.query, state->queryListener);
}
