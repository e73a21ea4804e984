#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

namespace QCoro {
template<typename T>
class Task;
}

// The fix carried in an offline relay packet.
struct RelayLocation
{
    double latitude = 0;       // degrees
    double longitude = 0;      // degrees
    double accuracyMeters = 0; // horizontal accuracy radius
    qint64 capturedAtMs = 0;   // wall time of the fix, milliseconds since 1970 (UTC)

    bool operator==(const RelayLocation &) const = default;
};

// What the safety engine asks of the offline relay, which passes the rider's own alert over
// Bluetooth to nearby phones when this phone has no connection. Every call returns at once and
// reports no failure. Main thread only.
//
// The relay in use is OfflineRelay::current(): the one installed with OfflineRelay::install(), or
// until then one that does nothing (no packet, never broadcasting, never able to start offline).
class OfflineRelay : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The relay the engine talks to on the installed platform.
    static OfflineRelay &current();
    // Makes `relay` the current one on the installed platform; null goes back to the relay that does
    // nothing. The platform does not own it; a relay that is destroyed stops being current.
    static void install(OfflineRelay *relay);

    // Called every second during monitoring with unchanged values as often as not. `due`: the own
    // alert's countdown has ended and the server has not confirmed it, so the packet should be
    // served; `automatic`: the alert was started by fall detection; `riding`: a ride runs.
    virtual void updateAlert(bool due, bool automatic, std::optional<RelayLocation> location, bool riding) = 0;
    // "I am safe": drops the own packet at once and settles a cancellation with the backend later.
    virtual void cancelOwnAlert() = 0;
    // The server confirmed the alert: the own packet is no longer needed and is dropped.
    virtual void withdrawOwnPacket() = 0;
    // True while the own packet is being advertised.
    virtual bool broadcasting() const = 0;
    // Whether an SOS could be sent offline for the rider signed in now.
    virtual bool canStartOffline() const = 0;
    // Remembers from a safety status whether the rider may send offline.
    virtual void rememberEligibility(const QVariantMap &status) = 0;
    // Brings the relay in line with the signed-in rider, the remote switch and the rider's record;
    // the root view awaits it at start, at every change of rider and on activation. Never fails.
    // Without a relay there is nothing to refresh.
    virtual QCoro::Task<void> refresh();
};
