/*
 * Parks queries of chosen collections as suspended coroutines and fails them on release, while
 * other queries pass to the inner database.
 */
#include "HeldReads.h"

#include "backend/BackendError.h"

HeldReads::HeldReads(std::unique_ptr<DocumentDatabase> inner, QSet<QString> heldCollections)
    : ForwardingDatabase(std::move(inner)), m_heldCollections(std::move(heldCollections))
{
}

void HeldReads::release()
{
    // The list is emptied before resuming because a resumed reader may query again and append to
    // m_held, which would invalidate the loop.
    const std::vector<std::coroutine_handle<>> held = std::move(m_held);
    m_held.clear();
    for (const std::coroutine_handle<> handle : held)
        handle.resume();
}

QCoro::Task<QuerySnapshot> HeldReads::getDocuments(Query query)
{
    if (m_heldCollections.contains(query.collection().toString()))
        return heldQuery(this);
    return ForwardingDatabase::getDocuments(std::move(query));
}

QCoro::Task<QuerySnapshot> HeldReads::heldQuery(HeldReads *reads)
{
    Hold hold{reads};
    co_await hold;
    throw BackendError(ErrorDomain::database, BackendCode::Unavailable, QStringLiteral("The render is over."));
}
