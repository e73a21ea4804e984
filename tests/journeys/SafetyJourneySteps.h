#pragma once

#include <QString>

class JourneyApp;

// Steps of the journeys around Mara's SOS. Each fails the running test with the step's own
// sentence; the caller checks QTest::currentTestFailed() before it goes on.

// Ben and Mara register; Mara sets up her safety pass on the hub with her name and Ben as the
// contact, who confirms by his mail's link, and is back on the hub.
void setUpMarasPassWithBen(JourneyApp &app, const QString &ben);

// Mara's pass with Ben, her SOS by hand, and its countdown running out: Ben is alerted, and the
// hub's SOS card offers to end the alert.
void letMarasSosReachBen(JourneyApp &app, const QString &ben);

// On the safety tab, Mara ends her running alert with "I am safe": the hub says it has ended and
// offers the SOS button again.
void endMarasAlertOnTheHub(JourneyApp &app);
