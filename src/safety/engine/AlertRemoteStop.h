#pragma once

#include "Settlement.h"

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// How ending the rider's own alert on the server came out.
struct RemoteStop
{
    enum class Outcome {
        ended,        // the server ended it, or had no alert left to end
        refused,      // the server refused for good: the alert is NOT ended there
        unreachable,  // no answer after every attempt
        riderChanged, // another rider (or nobody) signed in: nothing more is sent for the old one
        superseded,   // the rider raised a new alert meanwhile: it owns the server's incident now
    };

    Outcome outcome = Outcome::ended;
    QString description; // the server's refusal, for `refused`
    // The incident the stop was about, when known; empty when the server had none to name.
    std::optional<QString> incident;
};

// The incident a safety status lists for the rider.
struct ListedIncident
{
    enum class Kind {
        none,       // "incident" missing, null or an empty dictionary in a status with its "serverNow"
        found,      // a dictionary with a non-empty text "id"
        unreadable, // anything else, or a status without its time: whether an incident runs is unknown
    };

    Kind kind = Kind::none;
    QString id;
    QVariantMap record;
};
ListedIncident listedIncident(const QVariantMap &status);

// True for a server-function error that retrying cannot mend: invalid argument, permission
// denied, resource exhausted, failed precondition or unauthenticated. Any other error, transport
// errors included, is worth another attempt.
bool isDefinitive(const std::exception &error);

// The wait after the n-th failed attempt of a retried call: 2 s, 4 s, then 8 s.
qint64 retryDelayMs(int failedAttempts);

// The description of a failure as the rider reads it.
QString describeFailure(const std::exception &error);

// What the stop of an alert must respect while it runs.
struct StopConditions
{
    // False once the stop is no longer wanted (the rider raised a new alert): nothing more is sent.
    std::function<bool()> wanted;
    // Holds the "stopSafetyAlert" call on its way, settled when it lands, so that a new alert's
    // submission can wait for it: the server must never take an old stop after a new trigger.
    std::shared_ptr<std::shared_ptr<Settlement>> stopCall;
};

// Ends the rider's alert on the server: "stopSafetyAlert" with `incidentId`, or, while the server had
// not named the incident (none or empty), with the incident that "getSafetyStatus" lists now. Six
// attempts in all, waiting 2, 4, 8, 8, 8 and 8 s after the failed ones; a listed incident that
// cannot be read counts as a failed attempt. Sends nothing unless `uid` is the rider signed in at
// that moment and the stop is still wanted.
QCoro::Task<RemoteStop> stopRemote(std::optional<QString> incidentId, QString uid, StopConditions conditions);
