#pragma once

#include <QString>
#include <qcorotask.h>

#include <exception>
#include <optional>

// How ending the rider's own alert on the server came out.
struct RemoteStop
{
    enum class Outcome {
        ended,        // the server ended it, or had no alert left to end
        refused,      // the server refused for good: the alert is NOT ended there
        unreachable,  // no answer after every attempt
        riderChanged, // another rider (or nobody) signed in: nothing more is sent for the old one
    };

    Outcome outcome = Outcome::ended;
    QString description; // the server's refusal, for `refused`
};

// True for a server-function error that retrying cannot mend: invalid argument, permission
// denied, resource exhausted, failed precondition or unauthenticated. Any other error, transport
// errors included, is worth another attempt.
bool isDefinitive(const std::exception &error);

// The wait after the n-th failed attempt of a retried call: 2 s, 4 s, then 8 s.
qint64 retryDelayMs(int failedAttempts);

// The description of a failure as the rider reads it.
QString describeFailure(const std::exception &error);

// Ends the rider's alert on the server: "stopSafetyAlert" with `incidentId`, or, while the server had
// not named the incident (none or empty), with the incident that "getSafetyStatus" lists now. Six
// attempts in all, waiting 2, 4, 8, 8, 8 and 8 s after the failed ones. Sends nothing unless `uid`
// is the rider signed in at that moment.
QCoro::Task<RemoteStop> stopRemote(std::optional<QString> incidentId, QString uid);
