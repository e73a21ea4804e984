#pragma once

#include "ScooterGattRecords.h"

#include <QList>
#include <QString>

#include <optional>

// Whether a device of this name is listed while "show all" is off: its name, lower-cased and with
// spaces and tabs (not line breaks) trimmed from both ends, is not empty and contains one of the
// scooter keywords ("scooter", "ninebot", "niu", "m365", ...).
bool looksLikeScooterName(const std::optional<QString> &name);

// The devices the connection screen lists, in the given order: all of them when `showAll`, else
// those whose names look like a scooter's.
QList<ScooterDevice> scooterVisibleDevices(const QList<ScooterDevice> &devices, bool showAll);
