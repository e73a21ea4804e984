#pragma once

#include <QObject>

// Whether the device has a usable network path, as the system's path monitor reports it. Main
// thread only.
class NetworkPath : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True when the last report said the path is satisfied; true until a first report says
    // otherwise.
    virtual bool isSatisfied() const = 0;

Q_SIGNALS:
    // Every report of the monitor, also when the status did not change (as a path monitor does).
    void pathUpdated(bool satisfied);
};
