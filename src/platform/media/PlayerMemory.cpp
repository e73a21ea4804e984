#include "PlayerMemory.h"

// Defines __GLIBC__ where the C library is glibc.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace PlayerMemory {

void returnFreedBuffers()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
    // A fixed threshold also stops glibc from raising it by itself.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace PlayerMemory
