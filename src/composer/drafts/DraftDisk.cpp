/*
 * Holds the one job queue and the unlocked job count behind DraftDisk::run().
 */
#include "DraftDisk.h"

namespace DraftDisk {

namespace detail {

TurnQueue &turns()
{
    static TurnQueue queue;
    return queue;
}

int &jobs()
{
    static int count = 0;
    return count;
}

} // namespace detail

bool idle()
{
    return detail::jobs() == 0;
}

} // namespace DraftDisk
