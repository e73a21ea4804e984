#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <stdexcept>

// What FFmpeg reads from a movie file.
struct MovieProbe
{
    // Seconds as the container states them (the longest stream when it states none); 0 when unknown.
    double durationSeconds = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    // The stored picture size, before any rotation is applied for display.
    int width = 0;
    int height = 0;
    // The display rotation in degrees (counter-clockwise, as the movie's matrix says); 0 when none.
    double rotationDegrees = 0;
};

// The file is no movie FFmpeg can read, or reading or writing it failed.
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

// Throws MovieError when the file cannot be opened as a movie.
MovieProbe probeMovie(const QString &path);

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
    // Encoder and filter threads; 0 lets FFmpeg choose.
    int threads = 0;
};

// Writes `output` from `input` as `plan` says. `cancel` (may be null) is read between packets;
// `progress` (may be empty) receives fractions from 0 to 1 on the calling thread. On any failure
// or cancellation the partial output is removed and MovieError, MovieWithoutVideo or
// MovieWorkCancelled is thrown. Any thread; nothing is shared between calls.
void transcodeMovie(const QString &input, const QString &output, const TranscodePlan &plan,
                    const std::atomic<bool> *cancel = nullptr, const std::function<void(double)> &progress = {});

