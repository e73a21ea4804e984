/*
 * Passes each database call straight to the wrapped database, which it owns. Tasks and listener
 * registrations come back as the inner database made them, so results and errors are the inner
 * one's. A subclass overrides the calls it wants to change and can still reach the wrapped
 * database through inner().
 */
#include "ForwardingDatabase.h"

ForwardingDatabase::ForwardingDatabase(std::unique_ptr<DocumentDatabase> inner) : m_inner(std::move(inner))
{
}

ForwardingDatabase::~ForwardingDatabase() = default;

QCoro::Task<DocumentSnapshot> ForwardingDatabase::getDocument(DocumentPath path)
{
    // The inner task is returned, not awaited: this method is no coroutine itself and adds no
    // suspension of its own.
    return m_inner->getDocument(std::move(path));
}

QCoro::Task<QuerySnapshot> ForwardingDatabase::getDocuments(Query query)
{
    return m_inner->getDocuments(std::move(query));
}

QCoro::Task<> ForwardingDatabase::set(DocumentPath path, QVariantMap data, SetMode mode)
{
    return m_inner->set(std::move(path), std::move(data), mode);
}

QCoro::Task<> ForwardingDatabase::update(DocumentPath path, QVariantMap fields)
{
    return m_inner->update(std::move(path), std::move(fields));
}

QCoro::Task<> ForwardingDatabase::deleteDocument(DocumentPath path)
{
    return m_inner->deleteDocument(std::move(path));
}

QCoro::Task<> ForwardingDatabase::commit(WriteBatch batch)
{
    return m_inner->commit(std::move(batch));
}

ListenerRegistration ForwardingDatabase::addSnapshotListener(DocumentPath path, DocumentListener listener)
{
    return m_inner->addSnapshotListener(std::move(path), std::move(listener));
}

ListenerRegistration ForwardingDatabase::addSnapshotListener(Query query, QueryListener listener)
{
    return m_inner->addSnapshotListener(std::move(query), std::move(listener));
}
