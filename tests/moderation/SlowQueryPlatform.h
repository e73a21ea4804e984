#pragma once

#include "testing/ForwardingDatabase.h"

#include <QList>

#include <memory>

class FakeDeviceLocale;
class LocalAuth;
class LocalDocumentDatabase;
class LocalFunctions;
class TestClock;

// The local document database with queries that answer late: each query waits the next delay the
// test queued (on the test clock) before it reads, so answers can overtake each other.
class SlowQueryDatabase final : public ForwardingDatabase
{
public:
    SlowQueryDatabase(std::unique_ptr<LocalDocumentDatabase> inner, TestClock &clock);

    void queueQueryDelays(const QList<qint64> &delaysMs) { m_delays.append(delaysMs); }

    QCoro::Task<QuerySnapshot> getDocuments(Query query) override;

private:
    static QCoro::Task<QuerySnapshot> lateQuery(DocumentDatabase *inner, TestClock *clock, qint64 delayMs,
                                                Query query);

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
