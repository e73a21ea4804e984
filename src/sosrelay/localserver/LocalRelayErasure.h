#pragma once

class AccountErasure;
class DocumentDatabase;

// A deleted rider's enrolled relay keys go, so a packet signed by that rider's phone is no longer
// taken from a carrier; while one of the rider's alerts is still active they stay, so a relayed copy
// of that alert still reaches it. Delivered packets stay with the incidents they raised. `database`
// must outlive the step.
void registerLocalRelayErasure(AccountErasure &erasure, DocumentDatabase &database);
