#pragma once

#include <QString>

#include <optional>

// The rider's own alert as this device keeps it across a restart of the app: whose it is, the
// server's incident once confirmed, whether a fall raised it, and when its countdown ends on this
// device's wall clock. One at a time, in the device's settings: only this device's own alert, never
// one another phone of the rider raised.
struct KeptAlert
{
    QString uid;
    std::optional<QString> incident;
    bool automatic = false;
    qint64 dispatchAtWallMs = 0;

    // The kept alert; none when nothing is kept or what is kept cannot be read.
    static std::optional<KeptAlert> load();
    void store() const;
    static void forget();
};
