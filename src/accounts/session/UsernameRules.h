#pragma once

#include <QString>

// The form in which a username is checked and sent: compatibility-composed (NFKC), then trimmed of
// white space and line breaks at both ends. Letter case stays as typed.
QString normalizeUsername(const QString &typed);

// The lower-case form stored beside the username; the same on every device, whatever its language.
QString usernameLowerForm(const QString &normalized);

// Whether a normalised username has the allowed form: 3 to 24 letters or digits of any script,
// "_" or ".".
bool hasUsernameForm(const QString &normalized);
