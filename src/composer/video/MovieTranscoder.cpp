/*
 * Passes probing and transcoding on to the loaded movie library and turns the outcome it returns
 * into an exception, so callers learn of failures only by catching.
 */
#include "MovieTranscoder.h"

#include "movies/MovieCodecLibrary.h"

namespace {

void throwMovieFailure(const MovieCodec::Result &result)
{
    switch (result.outcome) {
    case MovieCodec::Outcome::done:
        return;
    case MovieCodec::Outcome::withoutVideo:
        throw MovieWithoutVideo();
    case MovieCodec::Outcome::cancelled:
        throw MovieWorkCancelled();
    case MovieCodec::Outcome::failed:
        break;
    }
    // Reached by a failed outcome, whose message from the library goes into the exception.
    throw MovieError(result.message);
}

} // namespace

MovieProbe probeMovie(const QString &path)
{
    MovieProbe probe;
    // Throws before the return, so a caller never receives a half-filled probe.
    throwMovieFailure(MovieCodecLibrary::require().probe(path, probe));
    return probe;
}

void transcodeMovie(const QString &input, const QString &output, const TranscodePlan &plan,
                    const std::atomic<bool> *cancel, const std::function<void(double)> &progress)
{
    throwMovieFailure(MovieCodecLibrary::require().transcode(input, output, plan, cancel, progress));
}
