/*
 * Distance is tested before time, so 12 px after 400 ms is a drag, not a hold.
 */
#include "ShortGestures.h"

namespace ShortGestures {

Press classify(qint64 heldMs, qreal movedPx, bool released)
{
    if (movedPx > dragSlopPx)
        return Press::Drag;
    if (heldMs >= holdMs)
        return Press::Hold;
    return released ? Press::Tap : Press::Undecided;
}

bool isDoubleTap(qint64 sincePreviousTapMs)
{
    // Both ends count: 0 and 300 ms pair up, 301 does not.
    return sincePreviousTapMs >= 0 && sincePreviousTapMs <= doubleTapMs;
}

} // namespace ShortGestures
