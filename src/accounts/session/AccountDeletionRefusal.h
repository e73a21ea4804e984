#pragma once

#include <QString>

// How "deleteAccount" tells the app why it keeps an account for now: the refusal's details carry a
// reason under `reasonKey`, and the app shows its own text, in the rider's language, for a reason it
// knows.
namespace accountDeletion {

inline const QString reasonKey = QStringLiteral("reason");
// One of the rider's own SOS alerts still runs: it needs the account to reach its contacts.
inline const QString alertRunning = QStringLiteral("safetyAlertRunning");
// With that reason, true when the rider has ended the alert and it is being closed: a relayed copy of
// it waits for the phone's withdrawal (at most a minute), so trying again in a minute helps.
inline const QString alertClosingKey = QStringLiteral("alertClosing");

} // namespace accountDeletion
