#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The state of the live check of a wanted username, shown under the username field.
namespace UsernameAvailabilityValues {
Q_NAMESPACE
QML_NAMED_ELEMENT(UsernameAvailability)

enum class UsernameAvailability {
    Idle,        // nothing entered
    Checking,    // a check is waiting or running
    Available,
    Taken,
    Invalid,     // the entry does not have the form of a username; nothing was asked
    Unavailable, // the check could not be made
};
Q_ENUM_NS(UsernameAvailability)
} // namespace UsernameAvailabilityValues

using UsernameAvailability = UsernameAvailabilityValues::UsernameAvailability;
