#pragma once

#include "backend/DocumentDatabase.h"

#include <QString>

#include <functional>
#include <memory>

// The embedded backend's access rules for the follow and block graph, as the hosted database applies
// them to its app clients (server functions work on the database behind them, unchecked):
// - an edge "users/<a>/following/<b>" or "users/<b>/followers/<a>" is written by <a> alone, only
//   created (when absent) or deleted (when present), always with its mirror and both counter
//   increments of exactly one in the same batch;
// - "followerCount" and "followingCount" of a "users" document change only so: a write that sets
//   them otherwise is refused, unless it creates the document with 0 or leaves them as stored;
// - "blockedUsers/<me>_<other>" is written and deleted by <me> alone, holding exactly
//   "currentUserId" <me>, "blockedUserId" <other> and "createdAtEpochMillis";
// - another rider's "followers" and "following" lists are read as the owner's "followListVisibility"
//   allows: "EVERYONE", "FOLLOWERS" (the owner's followers) or, for "PRIVATE" and any value the app
//   does not offer, the owner alone.
// A refusal is PermissionDenied of the database's error domain, and nothing of the batch is written.
// Everything else passes to the wrapped database unchanged.
class SocialGraphRules final : public DocumentDatabase
{
public:
    // The signed-in rider's uid at the moment of a call; empty when nobody is signed in.
    using Caller = std::function<QString()>;

    SocialGraphRules(std::unique_ptr<DocumentDatabase> inner, Caller caller);
    ~SocialGraphRules() override;

    DocumentDatabase &inner() { return *m_inner; }

    QCoro::Task<DocumentSnapshot> getDocument(DocumentPath path) override;
    QCoro::Task<QuerySnapshot> getDocuments(Query query) override;
    QCoro::Task<> set(DocumentPath path, QVariantMap data, SetMode mode = SetMode::Overwrite) override;
    QCoro::Task<> update(DocumentPath path, QVariantMap fields) override;
    QCoro::Task<> deleteDocument(DocumentPath path) override;
    QCoro::Task<> commit(WriteBatch batch) override;
    [[nodiscard]] ListenerRegistration addSnapshotListener(DocumentPath path, DocumentListener listener) override;
    [[nodiscard]] ListenerRegistration addSnapshotListener(Query query, QueryListener listener) override;

private:
    QCoro::Task<> check(QList<WriteBatch::Write> writes);
    QCoro::Task<> checkListRead(CollectionPath collection);

    std::unique_ptr<DocumentDatabase> m_inner;
    Caller m_caller;
};
