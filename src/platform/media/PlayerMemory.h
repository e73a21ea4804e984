#pragma once

#include <QByteArray>

#include <optional>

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

// A buffer mapped apart costs a fault for every page of it the first time it is written, and a new
// decoder zeroes every picture of its pool as it makes it (3 MB, some 760 pages, a picture at
// 1080 × 1920): beside 32 busy threads that took most of the time a decoder ran, and the next
// short's first picture came after the swipe had reached it. Huge pages (2 MB) take one fault where
// small ones take 512. Where the kernel gives them only to memory that asks for them, glibc asks for
// them for its mapped buffers when its "glibc.malloc.hugetlb" setting says so, read from the
// environment as the program starts. So the program starts itself again once with that setting; a
// setting already made, by anyone, stands. Call first thing in main(), before any thread exists; it
// returns when no new start is needed or one cannot be made.
void startWithHugePages(char **argv);

// The value of GLIBC_TUNABLES to start again with, given its value now (null: unset) and the
// kernel's choice for transparent huge pages (its file's text: "always [madvise] never"); none when
// no new start is needed.
std::optional<QByteArray> tunablesForHugePages(const char *tunables, const QByteArray &hugePageMode);

} // namespace PlayerMemory
