#pragma once

#include <QString>
#include <qcorotask.h>

class AccountErasure;
class Clock;
class DocumentDatabase;

// A deleted rider's emergency pass, safety contacts (with their confirmation codes) and rides go.
// Incidents stay: the contacts who were alerted still open them by their links and the moderators'
// records need them; they expire on their own.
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

// Throws the refusal of "deleteAccount" while one of the rider's alerts runs: code Aborted (code 9
// asks the app for a fresh sign-in), with the reason in its details for the app's own text.
QCoro::Task<> requireNoRunningSafetyAlert(DocumentDatabase &database, const Clock &clock, QString uid);
