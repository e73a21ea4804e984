#pragma once

#include <QString>

class Clock;
class DocumentDatabase;
class LocalFunctions;

// Where the embedded backend keeps each rider's live position: "friendLocations/<uid>" with
// "latitude", "longitude", "accuracy", "capturedAt" and "expiresAt" (milliseconds since 1970).
inline const QString friendLocationsCollection = QStringLiteral("friendLocations");

// Registers the live location functions of the friends map on the embedded backend. The caller is
// always the signed-in account of the call, never a field of the request.
//   "shareFriendLocation" {"location", "durationMinutes"}: starts (or restarts) the caller's share
//       for 1 to 240 whole minutes from now on the server's clock; {"location"} alone moves the
//       position of a share that still runs (refused once it has ended). Answers {"expiresAt"}.
//   "stopFriendLocation"  {}: ends the caller's share at once; its position is gone.
//   "getFriendLocations"  {}: {"friends": the positions of the caller's confirmed friends whose
//       share runs now and with whom no block stands, either way ({"uid", "username", "latitude",
//       "longitude", "accuracy", "capturedAt"}),
//       "friendCount": the number of confirmed friends, "myShare": {"expiresAt"} while the caller's
//       own share runs, else null}.
// A share whose end has passed is shown to nobody and removed when next met. "location" is the
// record of locationRecord(): numeric "latitude" (-90..90) and "longitude" (-180..180), optional
// "accuracy" (0..200 m, else 0) and "capturedAt". The database and the clock must outlive the handlers.
void registerLocalFriendLocations(LocalFunctions &functions, DocumentDatabase &database, Clock &clock);
