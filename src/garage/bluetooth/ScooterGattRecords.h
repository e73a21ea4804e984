#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// One peripheral a scan reported, as its latest report gave it.
struct ScooterDevice
{
    std::optional<QString> name; // as the peripheral reports it; none when it reports none
    QUuid id;
    int rssi = 0; // dBm
};

// One characteristic of the connected device. Its identity is `characteristicUUID` alone, so two
// services holding the same characteristic give two records with one identity.
struct ScooterCharacteristicInfo
{
    QString serviceUUID;        // in the stack's text form (bleUuidText)
    QString characteristicUUID; // in the same form
    bool canRead = false;
    bool canWrite = false;  // write or write without response
    bool canNotify = false; // notify or indicate
};
