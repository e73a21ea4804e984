#pragma once

class AccountErasure;
class Clock;
class DocumentDatabase;

// A deleted rider's enrolled relay keys go, so a packet signed by that rider's phone is no longer
// taken from a carrier. No deletion goes through while one of the rider's alerts runs (see
// LocalSafetyErasure.h), so a relayed copy of a running alert still reaches it. Delivered packets
// stay with the incidents they raised. `database` and `clock` must outlive the step.
void registerLocalRelayErasure(AccountErasure &erasure, DocumentDatabase &database, const Clock &clock);
