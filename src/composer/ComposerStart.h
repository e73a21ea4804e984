#pragma once

#include <QString>

// Sets up the composer for the app: its drafts below `applicationSupport`, and the movies an earlier
// run left in the temporary folder removed. Called once at start, after the platform is installed.
void startComposer(const QString &applicationSupport);
