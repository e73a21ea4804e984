#pragma once

#include "backend/DocumentDatabase.h"

#include <QList>

#include <memory>

class FakeDeviceLocale;
class LocalAuth;
class LocalDocumentDatabase;
class LocalFunctions;
class TestClock;

// The local document database with queries that answer late: each query waits the next delay the
// test queued (on the test clock) before it reads, so answers can overtake each other.
class SlowQueryDatabase final : public DocumentDatabase
{
public:
    SlowQueryDatabase(std::unique_ptr<LocalDocumentDatabase> inner, TestClock &clock);
    ~SlowQueryDatabase() override;

    void queueQueryDelays(const QList<qint64> &delaysMs) { m_delays.append(delaysMs); }
    LocalDocumentDatabase &inner() { return *m_inner; }

    QCoro::Task<DocumentSnapshot> getDocument(DocumentPath path) override;
    QCoro::Task<QuerySnapshot> getDocuments(Query query) override;
    QCoro::Task<> set(DocumentPath path, QVariantMap data, SetMode mode) override;
    QCoro::Task<> update(DocumentPath path, QVariantMap fields) override;
    QCoro::Task<> deleteDocument(DocumentPath path) override;
    QCoro::Task<> commit(WriteBatch batch) override;
    ListenerRegistration addSnapshotListener(DocumentPath path, DocumentListener listener) override;
    ListenerRegistration addSnapshotListener(Query query, QueryListener listener) override;

private:
    static QCoro::Task<QuerySnapshot> lateQuery(LocalDocumentDatabase *inner, TestClock *clock, qint64 delayMs,
                                                Query query);

    std::unique_ptr<LocalDocumentDatabase> m_inner;
    TestClock &m_clock;
    QList<qint64> m_delays;
};

// The test platform's set of fakes (German locale) with the local backend over a SlowQueryDatabase,
// installed as the current platform.
struct SlowQueryPlatform
{
    static SlowQueryPlatform install();

    TestClock *clock = nullptr;
    FakeDeviceLocale *locale = nullptr;
    SlowQueryDatabase *database = nullptr;
    LocalDocumentDatabase *local = nullptr;
    LocalFunctions *functions = nullptr;
    LocalAuth *auth = nullptr;
};
