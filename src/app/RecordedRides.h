#pragma once

struct AppPlatform;
class QObject;

// While a ride runs on the desktop, its position and motion come from the recording the app was
// started with: each ride replays the recording from its beginning, in real time, and a finished
// ride stops it. Nothing happens when the app runs on real sensors. `context` ends the link.
void replayRecordingDuringRides(const AppPlatform &platform, QObject *context);
