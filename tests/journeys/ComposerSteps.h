#pragma once

#include <QString>

class JourneyApp;
class QObject;

// A rider's steps in the post composer, shared by the journeys that pass through it.
namespace composersteps {

// The composer's state behind its panel; null while the composer is closed.
QObject *sheet(JourneyApp &app);

// Opens the composer when it is closed and picks `file` through the file picker: the picked
// movie or the refusal is there once it returns.
bool pick(JourneyApp &app, const QString &file);

// Opens the video editor on the picked movie and waits until it knows the movie's length (about
// `seconds`).
bool openEditor(JourneyApp &app, double seconds);

// Taps the editor's `slider` where `fraction` of its range lies, as a finger would.
bool tapSliderAt(JourneyApp &app, const QString &slider, double fraction);

} // namespace composersteps
