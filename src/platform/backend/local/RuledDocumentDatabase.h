#pragma once

#include "backend/DocumentDatabase.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Auth;

// The document database as a client of the local backend reaches it: every write is first shown to
// the rules that subsystems registered, with the signed-in account's uid (empty when nobody is
// signed in), as the hosted backend checks its security rules. A rule throws a BackendError (domain
// database, PermissionDenied) to refuse; a refused batch stores nothing. Reads and listeners pass
// unchanged. Server functions use the database underneath and are not checked.
class RuledDocumentDatabase final : public DocumentDatabase
{
public:
    using Rule = std::function<QCoro::Task<>(WriteBatch::Write write, QString callerUid)>;

    RuledDocumentDatabase(std::unique_ptr<DocumentDatabase> inner, const Auth &auth);
    ~RuledDocumentDatabase() override;

    void addRule(Rule rule);
    DocumentDatabase &inner() { return *m_inner; }

    QCoro::Task<DocumentSnapshot> getDocument(DocumentPath path) override;
    QCoro::Task<QuerySnapshot> getDocuments(Query query) override;
    QCoro::Task<> set(DocumentPath path, QVariantMap data, SetMode mode = SetMode::Overwrite) override;
    QCoro::Task<> update(DocumentPath path, QVariantMap fields) override;
    QCoro::Task<> deleteDocument(DocumentPath path) override;
    QCoro::Task<> commit(WriteBatch batch) override;
    ListenerRegistration addSnapshotListener(DocumentPath path, DocumentListener listener) override;
    ListenerRegistration addSnapshotListener(Query query, QueryListener listener) override;

    // The refusal a rule throws.
    static BackendError refused(const QString &message);

private:
    QCoro::Task<> check(QList<WriteBatch::Write> writes);

    std::unique_ptr<DocumentDatabase> m_inner;
    const Auth &m_auth;
    QList<Rule> m_rules;
};
