#pragma once

class AccountErasure;
class Clock;
class DocumentDatabase;

// A deleted rider's enrolled relay keys go, so a packet signed by that rider's phone is no longer
// taken from a carrier, and so do the records of the rider's delivered packets (they only served to
// answer a second copy as a duplicate, which the missing key now refuses). Packets the rider carried
// for others keep their records, without the carrier's account id.
//
// No deletion goes through while one of the rider's alerts runs (see LocalSafetyErasure.h), nor while
// a packet of the rider is held for the phone's withdrawal (RelayWithdrawalHold.h): that packet may
// be a new alert, raised when the wait ends. `database` and `clock` must outlive the step.
void registerLocalRelayErasure(AccountErasure &erasure, DocumentDatabase &database, const Clock &clock);
