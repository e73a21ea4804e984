#pragma once

#include <QtGlobal>

// How a finger on a video is read. A press that moves further than the slop is a drag (the pager
// scrolls, the video is left alone); one held still for the hold time is a hold (double speed);
// anything shorter is a tap, and a tap that follows the previous one within the double-tap window
// is a double tap. The QML views only report presses; these decide.
namespace ShortGestures {

inline constexpr qint64 holdMs = 250;
inline constexpr qint64 doubleTapMs = 300;
inline constexpr qreal dragSlopPx = 10;

enum class Press { Undecided, Tap, Hold, Drag };

// What a press is after `heldMs` with the finger `movedPx` away from where it went down;
// `released` says whether the finger has left (a short press is a tap only then).
Press classify(qint64 heldMs, qreal movedPx, bool released);

// Whether a tap `sincePreviousTapMs` after the previous lone tap makes the pair a double tap
// (negative: there was none).
bool isDoubleTap(qint64 sincePreviousTapMs);

} // namespace ShortGestures
