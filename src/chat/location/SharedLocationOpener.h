#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Opens a position of a chat message in the maps application ("https://<maps host>/?ll=<lat>,<lng>",
// the host from the device setting the safety alerts use), without a name.
class SharedLocationOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // False when the position is out of range or nothing could open it.
    Q_INVOKABLE bool open(double latitude, double longitude) const;
};
