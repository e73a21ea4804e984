/*
 * Picks the root screen by early returns: with splashFinished, checkingSession and signedIn all
 * true, the result is Checking.
 */
#include "RootGate.h"

RootGate decideRootGate(const RootGateInputs &inputs)
{
    if (!inputs.splashFinished)
        return RootGate::Splash;
    if (inputs.checkingSession)
        return RootGate::Checking;
    if (inputs.needsEmailVerification)
        return RootGate::Verification;
    if (inputs.signedIn)
        return RootGate::Tabs;
    return RootGate::Login;
}

#include "moc_RootGate.cpp"
