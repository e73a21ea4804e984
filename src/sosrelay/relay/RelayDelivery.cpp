/*
 * Runs one delivery pass for the signed-in account: settle a pending withdrawal, enrol the signing
 * key, then hand the carried packets to the backend one at a time. classify() sorts the error of
 * each step, and a transient one ends the pass with the rest of the queue kept. m_flushing keeps
 * passes from overlapping, and the queue is stored again after each packet that is done with.
 */
#include "OfflineSOS.h"

#include "backend/BackendError.h"
#include "packet/RelayFailure.h"
#include "device/Settings.h"

namespace {

QVariantMap relayRequest(const QByteArray &packet)
{
    return {{QStringLiteral("packet"), QString::fromLatin1(packet.toBase64())}};
}

} // namespace

// A BackendError is judged by its content; for anything else the caller decides. maintain() passes
// false, so a local problem does not stop delivery, while deliver() passes true, so it does not
// cost a packet.
OfflineSOS::Failure OfflineSOS::classify(std::exception_ptr error, bool localFailuresAreTransient)
{
    if (!error)
        return Failure::none;
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &failure) {
        return isTransientRelayFailure(failure) ? Failure::transient : Failure::definitive;
    } catch (...) {
        return localFailuresAreTransient ? Failure::transient : Failure::definitive;
    }
}

QCoro::Task<> OfflineSOS::maintain()
{
    if (m_flushing || !m_networkAvailable || !accountMatches())
        co_return;
    QPointer<OfflineSOS> self(this);
    const QString uid = *m_uid;
    // Set before the first co_await, since a second call can come in while this one is suspended.
    // Each exit clears it unless the object is gone.
    m_flushing = true;

    // The own alert's withdrawal and enrolment come first but never hold back other riders'
    // packets: only a failure that says the backend cannot be reached ends the run, as it would
    // for a packet. A refusal, or a problem of this phone (its keychain, a broken answer), is
    // tried again next run while delivery goes on.
    std::exception_ptr settling;
    try {
        co_await settleCancel(uid);
    } catch (...) {
        settling = std::current_exception();
    }
    if (!self)
        co_return;
    Failure failure = classify(settling, false);
    if (failure != Failure::transient && m_enabled && m_sendEnabled && accountMatches(uid)) {
        std::exception_ptr enrolling;
        try {
            co_await enroll(uid);
        } catch (...) {
            enrolling = std::current_exception();
        }
        if (!self)
            co_return;
        failure = classify(enrolling, false);
    }
    if (failure == Failure::transient) {
        sync();
        m_flushing = false;
        co_return;
    }

    m_queue.prune(nowSeconds());
    if (!m_enabled || !m_receiveEnabled || m_queue.entries.isEmpty()) {
        sync();
        m_flushing = false;
        co_return;
    }

    // A copy, because collectFrame() can add to the queue during an await; packets added then wait
    // for a later pass.
    const QList<QByteArray> entries = m_queue.entries;
    for (const QByteArray &packet : entries) {
        if (!accountMatches(uid) || !m_receiveEnabled) {
            m_flushing = false;
            co_return;
        }
        const Failure outcome = co_await deliver(packet);
        if (!self)
            co_return;
        if (outcome == Failure::transient) {
            sync();
            m_flushing = false;
            co_return;
        }
        if (m_uid != uid) {
            m_flushing = false;
            co_return;
        }
        // Delivered and definitively refused packets both leave the queue. With entries A, B, C
        // and a transient failure on B, A is gone while B and C stay.
        m_queue.entries.removeAll(packet);
        persistQueue();
    }
    sync();
    m_flushing = false;
}

QCoro::Task<OfflineSOS::Failure> OfflineSOS::deliver(QByteArray packet)
{
    std::exception_ptr error;
    try {
        co_await call(QStringLiteral("relaySafetyAlert"), relayRequest(packet));
    } catch (...) {
        error = std::current_exception();
    }
    co_return classify(error, true);
}

void OfflineSOS::persistQueue()
{
    m_queue.prune(nowSeconds());
    m_env.settings->setValue(key(QStringLiteral("queue")), m_queue.toJson());
}
