#pragma once

// How the process's allocator treats the memory of players that come and go. Every player runs on
// a thread of its own, and its decoder starts more; they free everything when the player ends, but
// glibc's allocator keeps what they freed: in an arena per thread (up to eight per core), and, for
// the decoder's large buffers, in the arenas too once it has raised its threshold for mapping them
// apart (it does so each time such a buffer is freed). Swiping through thirty shorts left some
// 70 MB of freed memory in the process. Trimming the heap after each player instead (malloc_trim)
// locks every arena for up to a tenth of a second, stalling the main thread mid-swipe.
namespace PlayerMemory {

// Caps the arenas at two (the main thread's and one that the other threads share, so that a new
// player's threads reuse what the last one freed) and maps buffers of 128 KB and more apart
// always, so that they go back to the system when freed. Call once, before the first player; does
// nothing where the C library is not glibc.
void returnFreedBuffers();

} // namespace PlayerMemory
