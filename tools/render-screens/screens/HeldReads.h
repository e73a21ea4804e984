#pragma once

#include "testing/ForwardingDatabase.h"

#include <QSet>
#include <QString>

#include <coroutine>
#include <vector>

// A document database whose queries of some collections do not answer until release(), so that a
// screen shows its first load while a picture is taken. Everything else goes to the local store
// inside. Released, the held queries fail (Unavailable) and read nothing.
class HeldReads final : public ForwardingDatabase
{
public:
    HeldReads(std::unique_ptr<DocumentDatabase> inner, QSet<QString> heldCollections);

    // Ends the held queries; their readers must still be able to run (the platform installed).
    void release();

    QCoro::Task<QuerySnapshot> getDocuments(Query query) override;

private:
    struct Hold
    {
        HeldReads *reads;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { reads->m_held.push_back(handle); }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<QuerySnapshot> heldQuery(HeldReads *reads);

    QSet<QString> m_heldCollections;
    std::vector<std::coroutine_handle<>> m_held;
};

// Releases the held queries of the current platform's HeldReads when the platform clears its shared
// objects: made first, it goes last, while the platform is still installed.
// Platform::current().shared<HeldReadsRelease>().reads = ...
struct HeldReadsRelease
{
    HeldReads *reads = nullptr;
    ~HeldReadsRelease()
    {
        if (reads)
            reads->release();
    }
};
