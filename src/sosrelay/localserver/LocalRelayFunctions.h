#pragma once

#include <QString>

class Clock;
class DocumentDatabase;
class LocalAuth;
class LocalFunctions;

namespace localrelay {

// The longest a packet that may belong to its rider's last ended alert waits, from that end (or from
// the backend's start when it was down meanwhile), for the phone's withdrawal. The phone withdraws
// as it sends its stop, or at its next delivery run (every 30 s while the relay runs) when a run was
// under way; this is also the longest a real new alert made within it is delayed.
constexpr qint64 withdrawalWaitMs = 60'000;
// How far a rider's phone clock may be off ours, either way, before its packets count as out of date.
constexpr double phoneClockAllowanceS = 7'200;

} // namespace localrelay

// Registers the offline relay's server functions on the embedded backend:
// - "registerSafetyRelayKey" {publicKey}: enrols a device's P-256 signing key for the caller and
//   answers {keyId (16 hex digits), serverPublicKey (base64 of the backend's relay key)}; a key the
//   caller has enrolled already answers the id it is enrolled under, so a phone can confirm its
//   enrolment;
// - "unregisterSafetyRelayKeys" {keyId}: the caller's phone withdraws its alert: drops that one key
//   of the caller and retires the packets it signed that wait (RelayWithdrawalHold.h); the caller's
//   other keys stay, and a request without "keyId" drops nothing; answers {removed: 0 or 1};
// - "relaySafetyAlert" {packet}: checks a packet that a phone collected (signature with the enrolled
//   key, age, seal), opens its position and raises the owner's incident through the registered
//   "triggerSafetyAlert", called as the owner with "source" "relay", which joins the owner's running
//   incident rather than raise a second. A packet is delivered once, whatever form its signature
//   takes (see RelayPacketOpening::deliveryId): a copy is answered {delivered: true, duplicate: true}
//   with the incident the first raised or joined. A packet that may still belong to the alert its
//   rider ended last is held for that rider's withdrawal (RelayWithdrawalHold.h) and answered
//   {delivered: true, held: true}; the backend raises it when the wait ends unless the withdrawal
//   came, and keeps it across a restart.
//
// The backend's relay key pair is made once per install and kept in `keyFile` (owner-only); an
// empty `keyFile` keeps it in memory. Enrolled keys live in "safetyRelayKeys", delivered packets in
// "safetyRelayPackets" (a held one with the request that raises it). The clients and the clock must
// outlive the handlers.
void registerLocalRelayFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                 LocalAuth *auth, QString keyFile = {});
