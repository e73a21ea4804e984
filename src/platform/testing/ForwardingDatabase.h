#pragma once

#include "backend/DocumentDatabase.h"

#include <memory>

// A document database that hands every call to the one inside it: the base of test doubles that
// change one kind of call (a late or a held query) and leave the rest to the local store.
class ForwardingDatabase : public DocumentDatabase
{
public:
    explicit ForwardingDatabase(std::unique_ptr<DocumentDatabase> inner);
    ~ForwardingDatabase() override;

    QCoro::Task<DocumentSnapshot> getDocument(DocumentPath path) override;
    QCoro::Task<QuerySnapshot> getDocuments(Query query) override;
    QCoro::Task<> set(DocumentPath path, QVariantMap data, SetMode mode) override;
    QCoro::Task<> update(DocumentPath path, QVariantMap fields) override;
    QCoro::Task<> deleteDocument(DocumentPath path) override;
    QCoro::Task<> commit(WriteBatch batch) override;
    ListenerRegistration addSnapshotListener(DocumentPath path, DocumentListener listener) override;
    ListenerRegistration addSnapshotListener(Query query, QueryListener listener) override;

protected:
    DocumentDatabase &inner() const { return *m_inner; }

private:
    std::unique_ptr<DocumentDatabase> m_inner;
};
