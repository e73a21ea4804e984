/*
 * Decodes a movie just far enough to get one picture and returns it as a small RGB image.
 * firstFrame() opens the file, picks its best video stream, and feeds packets to the decoder until
 * a frame comes out, which scaled() then shrinks. Each FFmpeg object sits in a unique_ptr with its
 * own deleter from the moment it exists, so the many early returns release whatever was opened so
 * far.
 */
#include "FFmpegMovies.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <QFile>

#include <algorithm>

#include <memory>
#include <mutex>

namespace {

struct FormatCloser
{
    // FFmpeg's freeing functions take a pointer to the pointer and null it; here that is the
    // parameter's own copy, as unique_ptr forgets its pointer by itself.
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecFreer
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct PacketFreer
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct ScalerFreer
{
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

// A movie whose first frame hides behind more packets than this is taken as unreadable.
constexpr int maxPackets = 2000;

QImage scaled(const AVFrame &frame, int longestEdge)
{
    const int width = frame.width;
    const int height = frame.height;
    // The cap of 1 keeps small pictures at their size. Sides are then cut to even numbers of at
    // least 2: 1000x750 with a longest edge of 500 gives a factor of 0.5 and 500x374, not 375.
    const double factor = std::min(1.0, double(longestEdge) / double(std::max(width, height)));
    const int targetWidth = std::max(2, int(width * factor) & ~1);
    const int targetHeight = std::max(2, int(height * factor) & ~1);
    const std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(width, height, static_cast<AVPixelFormat>(frame.format), targetWidth, targetHeight,
                       AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    QImage image(targetWidth, targetHeight, QImage::Format_RGB888);
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads its rows to a multiple of four bytes, so the step between rows is not simply
    // three times the width.
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, height, planes, strides);
    return image;
}

} // namespace

namespace FFmpegMovies {

std::optional<QImage> firstFrame(const QString &moviePath, int longestEdge)
{
    // A file that is no movie is an answer here, not news for the terminal.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, QFile::encodeName(moviePath).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    // Ownership starts only after success: a failed open has already freed the context.
    const std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return std::nullopt;
    const AVCodec *codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return std::nullopt;
    const std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return std::nullopt;
    bool flushed = false;
    for (int read = 0; read < maxPackets;) {
        // The decoder is asked before it is fed, since it may need several packets for its first
        // frame; EAGAIN means it wants another.
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received == 0) {
            if (frame->width <= 0 || frame->height <= 0)
                return std::nullopt;
            QImage image = scaled(*frame, longestEdge);
            return image.isNull() ? std::nullopt : std::optional<QImage>(std::move(image));
        }
        if (received != AVERROR(EAGAIN) || flushed)
            return std::nullopt;
        if (av_read_frame(format.get(), packet.get()) < 0) {
            // The end of the file: what the decoder still holds comes out after a flush.
            avcodec_send_packet(decoder.get(), nullptr);
            flushed = true;
            continue;
        }
        // Packets of other streams count towards the limit too.
        ++read;
        if (packet->stream_index == stream)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
    }
    return std::nullopt;
}

} // namespace FFmpegMovies
