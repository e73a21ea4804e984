#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where the scooter inspector stands; QML reads ScooterConnectStage.Idle ... ScooterConnectStage.Error.
namespace ScooterConnectStageValues {
Q_NAMESPACE
QML_NAMED_ELEMENT(ScooterConnectStage)

enum class ScooterConnectStage {
    Idle,       // nothing runs, or a scan runs on after the screen left it
    Scanning,   // a scan runs or waits for Bluetooth to be powered on
    Connecting, // a connection is being made and the device's services searched
    Connected,  // characteristics of at least one service are known
    Error,      // a failure, with its message
};
Q_ENUM_NS(ScooterConnectStage)
} // namespace ScooterConnectStageValues

using ScooterConnectStage = ScooterConnectStageValues::ScooterConnectStage;
