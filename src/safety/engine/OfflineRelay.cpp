#include "OfflineRelay.h"

#include "Platform.h"

#include <QPointer>

#include <qcorotask.h>

namespace {

// Stands in until the device has a relay: an alert then simply has no offline path.
class NoOfflineRelay final : public OfflineRelay
{
public:
    void updateAlert(bool, bool, std::optional<RelayLocation>, bool) override {}
    void cancelOwnAlert() override {}
    void withdrawOwnPacket() override {}
    bool broadcasting() const override { return false; }
    bool canStartOffline() const override { return false; }
    void rememberEligibility(const QVariantMap &) override {}
};

// The platform's shared slot of the relay in use, so that every fresh platform starts without one.
struct OfflineRelaySlot
{
    NoOfflineRelay none;
    QPointer<OfflineRelay> installed;
};

} // namespace

OfflineRelay &OfflineRelay::current()
{
    OfflineRelaySlot &slot = Platform::current().shared<OfflineRelaySlot>();
    if (slot.installed)
        return *slot.installed;
    return slot.none;
}

void OfflineRelay::install(OfflineRelay *relay)
{
    Platform::current().shared<OfflineRelaySlot>().installed = relay;
}

QCoro::Task<> OfflineRelay::refresh()
{
    co_return;
}

#include "moc_OfflineRelay.cpp"
