#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// What FFmpeg reads from a movie file.
struct MovieProbe
{
    // Seconds as the container states them (the longest stream when it states none); 0 when unknown.
    double durationSeconds = 0;
    // A moving picture: a photo or a sound file's cover art is none.
    bool hasVideo = false;
    bool hasAudio = false;
    // The stored picture size, before any rotation is applied for display.
    int width = 0;
    int height = 0;
    // The display rotation in degrees (counter-clockwise, as the movie's matrix says); 0 when none.
    double rotationDegrees = 0;
    // FFmpeg's name of the stored pictures' layout ("yuv420p", "yuv444p"); empty when unknown.
    QString pixelFormat;
};

// The file is no movie FFmpeg can read, reading or writing it failed, or the library that reads
// movies could not be loaded.
class MovieError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The movie has no video stream.
class MovieWithoutVideo : public MovieError
{
public:
    MovieWithoutVideo() : MovieError("the movie has no video track") {}
};

// The work was cancelled through its flag.
class MovieWorkCancelled : public std::runtime_error
{
public:
    MovieWorkCancelled() : std::runtime_error("cancelled") {}
};

// One pass from a movie to an MPEG-4 file with H.264 video and AAC sound: the source's streams are
// decoded, sent through one filter graph (the video chain and the audio chain side by side) and
// encoded. The display rotation of the source is kept.
struct TranscodePlan
{
    // The video chain between the decoded frames and the encoder, for a source of the given stored
    // size ("trim=...,setpts=..."); "null" passes the frames on.
    std::function<QString(int width, int height)> videoChain = [](int, int) { return QStringLiteral("null"); };
    // The audio chain; "anull" passes the sound on.
    QString audioChain = QStringLiteral("anull");
    // Seconds of the source from which reading starts (a key frame at or before it); 0 from the start.
    double readFrom = 0;
    // Seconds of the source after which nothing more is read; negative reads to the end.
    double readUntil = -1;
    // The expected length of the result, for the progress fraction; 0 reports none.
    double outputSeconds = 0;
    // The x264 settings: the same preset and quality wherever a comparison must hold.
    QString preset = QStringLiteral("veryfast");
    int crf = 23;
    // Decoder, filter and encoder threads; 0 takes as many as FFmpeg would choose for this machine.
    int threads = 0;
};

// The functions of the movie library (FFmpeg behind them), which the app loads only when a movie is
// first read or written: FFmpeg's libraries bring a large part of all the code a start would load.
// No exception crosses the library's edge: each call says how it ended.
struct MovieCodec
{
    enum class Outcome { done, failed, withoutVideo, cancelled };
    struct Result
    {
        Outcome outcome = Outcome::done;
        // Why it failed; empty when done.
        std::string message;
    };

    Result (*probe)(const QString &path, MovieProbe &probe);
    // Any thread; on failure or cancellation the partial output is removed.
    Result (*transcode)(const QString &input, const QString &output, const TranscodePlan &plan,
                        const std::atomic<bool> *cancel, const std::function<void(double)> &progress);
    // The first frame scaled to fit `longestEdge`; none when the file holds no readable picture.
    std::optional<QImage> (*firstFrame)(const QString &moviePath, int longestEdge);
};

// The library's one exported function, named with the version of this table: a library built for
// another table lacks it and is refused when loaded.
extern "C" const MovieCodec *quillmereMovieCodecV2();
inline constexpr char movieCodecEntryName[] = "quillmereMovieCodecV2";
using MovieCodecEntryFunction = const MovieCodec *(*)();
