#pragma once

#include "backend/DocumentDatabase.h"
#include "DocumentStorage.h"
#include "FailureInjector.h"
#include "LevelDbDocumentStorage.h"

#include <QString>

#include <memory>

class Clock;
class SnapshotListeners;

// The embedded document database of the local backend: the hosted database's behaviour over a
// DocumentStorage, in memory for tests and in LevelDB for the app. Operations finish before they
// return (their tasks are already done); listeners are served through the event loop. Server time
// stamps come from the Clock. Lives and is used on the main thread.
class LocalDocumentDatabase final : public DocumentDatabase
{
public:
    // An empty database in memory.
    explicit LocalDocumentDatabase(Clock &clock);
    LocalDocumentDatabase(Clock &clock, std::unique_ptr<DocumentStorage> storage);
    // The database kept in LevelDB in `folder` (made when missing). A damaged store is repaired from
    // a copy and `recovery` says so. Throws BackendError when it cannot be opened (see
    // openLevelDbDocumentStorage).
    static std::unique_ptr<LocalDocumentDatabase> openLevelDb(Clock &clock, const QString &folder,
                                                              std::optional<DocumentStoreRecovery> *recovery = nullptr);
    ~LocalDocumentDatabase() override;

    QCoro::Task<DocumentSnapshot> getDocument(DocumentPath path) override;
    QCoro::Task<QuerySnapshot> getDocuments(Query query) override;
    QCoro::Task<> set(DocumentPath path, QVariantMap data, SetMode mode = SetMode::Overwrite) override;
    QCoro::Task<> update(DocumentPath path, QVariantMap fields) override;
    QCoro::Task<> deleteDocument(DocumentPath path) override;
    QCoro::Task<> commit(WriteBatch batch) override;
    ListenerRegistration addSnapshotListener(DocumentPath path, DocumentListener listener) override;
    ListenerRegistration addSnapshotListener(Query query, QueryListener listener) override;

    // Rewrites the store's files so that deleted documents and earlier versions of documents are gone
    // from the disk too (see DocumentStorage::compact).
    void compact();

    // For tests: the next `count` operations of `operation` on a path matching `pathPattern` fail
    // with `code` (see FailureInjector). A batch with one such write stores nothing.
    void injectFailure(DatabaseOperation operation, const QString &pathPattern, BackendCode code, int count = 1);
    void clearInjectedFailures();
    // For tests: ends the attached listeners on paths matching `pathPattern` with an error of `code`.
    void failListeners(const QString &pathPattern, BackendCode code);

private:
    void write(const QList<WriteBatch::Write> &writes);

    Clock &m_clock;
    std::unique_ptr<DocumentStorage> m_storage;
    std::unique_ptr<SnapshotListeners> m_listeners;
    FailureInjector m_failures;
};
