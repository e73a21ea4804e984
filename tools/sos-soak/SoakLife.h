#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// One random SOS life against the real ride monitor: a rider who raises an SOS by hand or falls
// during a ride, taps "I am safe" never, early, late or twice, and perhaps answers a location
// prompt late, while the scripted server meets the faults its seed schedules. The invariants are
// checked after every step; the life stops at the first violation.
struct SoakOutcome
{
    bool violated = false;
    QString violation;   // which invariant, and how
    QStringList trace;   // what the rider did, what the server met, what the rider read
    QList<int> faultyCalls; // numbers of the server calls that met a fault
    qint64 lengthMs = 0; // virtual time the life ran
};

// Runs the life of `seed`; the calls in `forcedNormal` meet no fault.
SoakOutcome runSoakLife(quint64 seed, const QSet<int> &forcedNormal = {});
