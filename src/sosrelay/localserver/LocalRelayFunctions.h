#pragma once

#include <QString>

class Clock;
class DocumentDatabase;
class LocalAuth;
class LocalFunctions;

// Registers the offline relay's server functions on the embedded backend:
// - "registerSafetyRelayKey" {publicKey}: enrols a device's P-256 signing key for the caller and
//   answers {keyId (16 hex digits), serverPublicKey (base64 of the backend's relay key)};
// - "unregisterSafetyRelayKeys" {}: drops every enrolled key of the caller;
// - "relaySafetyAlert" {packet}: checks a packet that a phone collected (signature with the enrolled
//   key, age, seal), opens its position and raises the owner's incident through the registered
//   "triggerSafetyAlert", called as the owner with "source" "relay", which joins the owner's running
//   incident rather than raise a second. A packet is delivered once, whatever form its signature
//   takes (see RelayPacketOpening::deliveryId); one made no later than its rider last ended an alert
//   raises nothing and is answered as such a copy is, {delivered: true, duplicate: true}.
//
// The backend's relay key pair is made once per install and kept in `keyFile` (owner-only); an
// empty `keyFile` keeps it in memory. Enrolled keys live in "safetyRelayKeys", delivered packets in
// "safetyRelayPackets". The clients and the clock must outlive the handlers.
void registerLocalRelayFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                 LocalAuth *auth, QString keyFile = {});
