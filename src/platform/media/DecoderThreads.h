#pragma once

// How many threads FFmpeg gives each video decoder that Qt's media backend opens. The backend asks
// FFmpeg to choose, and FFmpeg then runs one thread per processor and one more, each decoding a
// picture of its own: on 8 processors a 1080 × 1920 movie takes nine threads and some 75 MB more
// for their pictures in flight, and its first picture comes only once nine have been started. On a
// busy machine those threads share what the player is given, so the first picture waits for eight
// that nobody sees yet (seconds after a swipe at a load of 20), and two players (the page on screen
// and the one a swipe heads to) put some twenty threads beside the screen's own. One thread decodes
// a phone's movie several times faster than it plays; so FFmpeg is told to count one processor, for
// the whole process. Work that wants more threads says how many (the movie library's transcoding
// does).
namespace DecoderThreads {

// The processors FFmpeg counts for work that leaves the number of threads to it.
inline constexpr int countedProcessors = 1;

// Tells the FFmpeg libraries loaded in the process to count `countedProcessors` processors. False,
// changing nothing, while FFmpeg is not loaded (Qt loads its media plug-in with the first player).
// Any thread; only the first call that finds FFmpeg loaded does anything.
bool limit();

// The function `name` of FFmpeg's utility library (whose processor count every FFmpeg library
// reads), as loaded in the process; null while it is not loaded or has no such function.
void *utilityFunction(const char *name);

} // namespace DecoderThreads
