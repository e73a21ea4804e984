/*
 * Tests a stored time's type and its distance from a given clock.
 */
#include "WrittenTime.h"

namespace writtentime {

bool isNearNow(const QVariant &value, qint64 nowMs)
{
    const bool wholeNumber = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
    // The bound itself passes: 300000 ms off is taken, 300001 is not.
    return wholeNumber && qAbs(value.toLongLong() - nowMs) <= slackMs;
}

} // namespace writtentime
