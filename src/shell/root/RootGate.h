#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Which screen fills the root view below the update layer; QML reads RootGate.Splash ... RootGate.Login.
namespace RootGateValues {
Q_NAMESPACE
QML_NAMED_ELEMENT(RootGate)

enum class RootGate {
    Splash,       // the launch animation, until it has finished
    Checking,     // the waiting screen while the session check runs
    Verification, // the e-mail verification gate
    Tabs,         // the six tabs under the legal-consent cover
    Login,        // the sign-in screen
};
Q_ENUM_NS(RootGate)
} // namespace RootGateValues

using RootGate = RootGateValues::RootGate;

// What the gate depends on.
struct RootGateInputs
{
    bool splashFinished = false;
    bool checkingSession = true;
    bool needsEmailVerification = false;
    bool signedIn = false; // a rider's record is published
};

// The first row of the gate table that matches: the launch animation first of all, the
// verification gate before the tabs so that an unverified account never reaches them.
RootGate decideRootGate(const RootGateInputs &inputs);

// Whether the update-required screen lies over everything: a mandatory update is known, a rider is
// signed in, no SOS countdown runs (the countdown must never be hidden) and a notice exists.
struct UpdateLayer
{
    bool mustUpdate = false;
    bool signedIn = false;
    bool countdownRunning = false;
    bool hasNotice = false;

    bool present() const { return mustUpdate && signedIn && !countdownRunning && hasNotice; }
};
