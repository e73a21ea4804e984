/*
 * Encodes a few plain-coloured frames as MPEG-4 and muxes them into an MP4 file with FFmpeg.
 * `writeTestClip()` sets up container, stream and encoder, writes the header, then sends one frame
 * at a time and lets `drain()` move finished packets into the file, and ends with a flush and the
 * trailer. The deleters release the FFmpeg objects on every return, so a failed step just returns
 * false and may leave a partial file.
 */
#include "TestClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QFile>

#include <memory>

namespace {

struct OutputCloser
{
    void operator()(AVFormatContext *context) const
    {
        // Freeing the context does not close its file, so that comes first. `pb` is still null
        // when setup failed before the file was opened.
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecFreer
{
    // FFmpeg's free functions take the address of a pointer to null it; here that is the deleter's
    // own copy.
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

// Writes out the packets the encoder has ready. EAGAIN means it wants another frame and EOF that
// the flush is complete, so both count as success.
bool drain(AVCodecContext *encoder, AVFormatContext *format, AVStream *stream, AVPacket *packet)
{
    while (true) {
        const int received = avcodec_receive_packet(encoder, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // The muxer may pick a finer time base than the encoder's 1/10: with 1/10240, timestamp 3
        // becomes 3072. Without the conversion the clip would play at the wrong speed.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0)
            return false;
    }
}

} // namespace

bool writeTestClip(const QString &path, int width, int height, int frames)
{
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext *made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "mp4", file.constData()) < 0)
        return false;
    const std::unique_ptr<AVFormatContext, OutputCloser> format(made);
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream *stream = codec ? avformat_new_stream(format.get(), nullptr) : nullptr;
    const std::unique_ptr<AVCodecContext, CodecFreer> encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!stream || !encoder)
        return false;
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = AVRational{1, 10};
    encoder->framerate = AVRational{10, 1};
    encoder->gop_size = 10;
    // Must be set before the encoder opens: such containers keep the codec's configuration in
    // their header instead of in the packets.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0
        || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0)
        return false;
    stream->time_base = encoder->time_base;
    if (avio_open(&format->pb, file.constData(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(format.get(), nullptr) < 0)
        return false;

    const std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    frame->format = encoder->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    for (int index = 0; index < frames; ++index) {
        // The encoder may still refer to the buffer of the previous frame; this gives the frame a
        // fresh copy in that case, so drawing does not change a picture already sent.
        if (av_frame_make_writable(frame.get()) < 0)
            return false;
        // Red in YUV, then a shade of grey per later frame.
        const bool first = index == 0;
        for (int y = 0; y < height; ++y)
            memset(frame->data[0] + y * frame->linesize[0], first ? 81 : 40 + index * 20, width);
        // In YUV420P the two colour planes have half the width and half the height; 128 in both
        // means no colour.
        for (int y = 0; y < height / 2; ++y) {
            memset(frame->data[1] + y * frame->linesize[1], first ? 90 : 128, width / 2);
            memset(frame->data[2] + y * frame->linesize[2], first ? 240 : 128, width / 2);
        }
        frame->pts = index;
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0
            || !drain(encoder.get(), format.get(), stream, packet.get()))
            return false;
    }
    // A null frame tells the encoder that no more will come, which makes it hand out the packets
    // it held back.
    if (avcodec_send_frame(encoder.get(), nullptr) < 0 || !drain(encoder.get(), format.get(), stream, packet.get()))
        return false;
    return av_write_trailer(format.get()) == 0;
}
