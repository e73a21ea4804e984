#pragma once

#include "text/WrittenFields.h"

// The most characters a vehicle's nickname holds, as a reader counts them.
inline constexpr int nicknameCharacterLimit = 40;

// The eleven keys of a garage vehicle ("users/{uid}/garage/{id}", read by `ScooterProfile`), each
// with its kind and bound: the owner writes the whole record.
const WrittenFields &scooterWrittenFields();
