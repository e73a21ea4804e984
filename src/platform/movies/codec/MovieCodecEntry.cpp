/*
 * Offers the app a table of three functions, reached through one exported C symbol, that probe a
 * movie, transcode it and take its first frame. Each forwards to FFmpegMovies. The first two turn
 * an exception into a result with an outcome and a text; the third answers with an optional image.
 */
#include "FFmpegMovies.h"

#include <QtGlobal>

#include <exception>

namespace {

using Outcome = MovieCodec::Outcome;

// Runs `work` and turns what it throws into the result the app reads on its side of the edge.
template<typename Work>
MovieCodec::Result movieCodecOutcome(Work &&work) noexcept
{
    // Handlers are tried from top to bottom, so the two movie errors stay ahead of std::exception:
    // one derived from it would otherwise be reported as failed.
    try {
        work();
        return {};
    } catch (const MovieWithoutVideo &error) {
        return {Outcome::withoutVideo, error.what()};
    } catch (const MovieWorkCancelled &error) {
        return {Outcome::cancelled, error.what()};
    } catch (const std::exception &error) {
        return {Outcome::failed, error.what()};
    } catch (...) {
        return {Outcome::failed, "unknown failure"};
    }
}

MovieCodec::Result probeThroughCodec(const QString &path, MovieProbe &probe)
{
    return movieCodecOutcome([&] { probe = FFmpegMovies::probe(path); });
}

MovieCodec::Result transcodeThroughCodec(const QString &input, const QString &output, const TranscodePlan &plan,
                                         const std::atomic<bool> *cancel, const std::function<void(double)> &progress)
{
    return movieCodecOutcome([&] { FFmpegMovies::transcode(input, output, plan, cancel, progress); });
}

std::optional<QImage> firstFrameThroughCodec(const QString &moviePath, int longestEdge)
{
    try {
        return FFmpegMovies::firstFrame(moviePath, longestEdge);
    } catch (const std::exception &) {
        // The error's text is dropped here: the caller learns only that there is no frame.
        return std::nullopt;
    }
}

const MovieCodec movieCodecTable{probeThroughCodec, transcodeThroughCodec, firstFrameThroughCodec};

} // namespace

extern "C" Q_DECL_EXPORT const MovieCodec *quillmereMovieCodecV2()
{
    return &movieCodecTable;
}
