#pragma once

#include <QString>

// Sets up the composer for the app: its drafts below `applicationSupport`, its movies in work in a
// folder of the system's temporary folder that belongs to this data folder alone, and the movies an
// earlier run left there removed; an edit it rendered into a draft and did not put in place becomes
// that draft's movie. Called once at start, after the platform is installed.
void startComposer(const QString &applicationSupport);

// The app ends: the composer's own work in the background (an edit rendered again) stops, leaving
// what it was making for the next start. Called before the pending work is let end.
void stopComposer();

// The temporary folder of the data folder `applicationSupport`, below `systemTemporary`.
QString temporaryFolderOf(const QString &applicationSupport, const QString &systemTemporary);
