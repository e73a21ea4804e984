#pragma once

#include <QString>
#include <qcorotask.h>

class AccountErasure;
class DocumentDatabase;

// A deleted rider's emergency pass, safety contacts (with their confirmation codes) and rides go.
// Incidents stay: the contacts who were alerted still open them by their links and the moderators'
// records need them; they expire on their own. While one of the rider's alerts still runs, the pass
// and the contacts stay as well, since that alert reaches its contacts and names its rider through
// them; a deletion asked again after the alert has ended removes them. `database` must outlive the
// step.
void registerLocalSafetyErasure(AccountErasure &erasure, DocumentDatabase &database);

// Whether one of the rider's alerts is still active (an expired one that nobody closed yet counts:
// keeping a little longer is the safe side).
QCoro::Task<bool> hasActiveSafetyAlert(DocumentDatabase &database, QString uid);
