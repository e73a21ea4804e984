#pragma once

#include <QString>

#include <optional>

// The id of the account signed in on this device now, read from the authentication client at each
// call (not from the session's rider record, which loads later); none when nobody is signed in.
std::optional<QString> signedInRiderId();
