#pragma once

#include "backend/BackendError.h"

#include <QString>
#include <qcorotask.h>

class AccountErasure;
class Clock;
class DocumentDatabase;

// A deleted rider's emergency pass, safety contacts (with their confirmation codes), rides and
// incidents go. An incident is over by then (see below) and shares nothing more: a contact who
// opens it later by the mail's link or the push is told there is nothing to follow, as after its
// end, and nobody else opens it. Where the rider answered another rider's alert with "I'm on it",
// the answer loses the rider's account id; it is dropped from an alert that is over, and keeps its
// name while the alert runs, since that alert's other contacts rely on it (it goes with that
// incident, which its own rider's deletion removes).
//
// While one of the rider's alerts runs, the deletion is refused as a whole (see
// requireNoRunningSafetyAlert): that alert reaches its contacts and names its rider through the
// pass and the contacts, takes relayed copies through the relay key, and needs the rider's login
// to send positions and to end it with "I am safe". Erasing around it would either break the alert
// or leave its data behind with nobody left to ask for it again. `database` and `clock` must outlive
// the step.
void registerLocalSafetyErasure(AccountErasure &erasure, DocumentDatabase &database, const Clock &clock);

// Whether one of the rider's alerts still runs: an incident still active whose two hours are not
// over on this server's clock (one past them is closed by the next look and reaches nobody).
QCoro::Task<bool> hasRunningSafetyAlert(DocumentDatabase &database, const Clock &clock, QString uid);

// The refusals of "deleteAccount" while an alert of the rider may still need the account: code
// Aborted (code 9 asks the app for a fresh sign-in), with the reason "safetyAlertRunning" in its
// details for the app's own text.
//
// This one is for an alert the rider has ended that may still run on: a relayed packet waits for
// the phone's withdrawal, at most a minute after "I am safe". The rider has just done what ends
// the alert, so the details mark it as closing, and the words ask to try again in a minute.
BackendError safetyAlertClosingRefusal();

// Throws the refusal of a running alert (the words ask to end it with "I am safe" first) while one
// of the rider's alerts runs.
QCoro::Task<> requireNoRunningSafetyAlert(DocumentDatabase &database, const Clock &clock, QString uid);
