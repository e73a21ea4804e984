/*
 * Probes movies and rewrites them as MP4 with H.264 pictures and AAC sound. MovieTranscode::run()
 * opens the decoders, builds one filter graph from their formats, and sets up the encoders from
 * what the graph's sinks deliver, so these steps cannot change places. readAll() then sends each
 * wanted packet through decode(), drain() and writePackets(), passing frames on as soon as they
 * are ready, and finish() pushes the end of each stream down the same path. FFmpeg's error codes
 * become exceptions in requireMovieStep(), and the destructors and transcode() clean up from
 * whichever step failed.
 */
#include "FFmpegMovies.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace {

std::string movieErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The threads of a decoder and of the filters when the plan leaves them to FFmpeg: as many as FFmpeg
// would choose on this machine (a decoder one per processor and one more, at most 16; the filters
// one per processor). The players have FFmpeg count one processor for their own decoders, which is
// not the machine a transcode should use.
int decoderThreads(int planned)
{
    constexpr int mostChosen = 16;
    const int processors = QThread::idealThreadCount();
    // With nothing planned, 8 processors give 9 threads, 32 give 16 and a single one gives 1; a
    // planned 4 stays 4 on any machine.
    return planned > 0 ? planned : processors > 1 ? std::min(processors + 1, mostChosen) : 1;
}

int filterThreads(int planned)
{
    return planned > 0 ? planned : QThread::idealThreadCount();
}

// FFmpeg reports failure as a negative code; zero and positive results pass. AVERROR_EOF and
// AVERROR(EAGAIN) are negative too, so callers for whom these are normal answers test for them
// first.
void requireMovieStep(int code, const char *step)
{
    if (code < 0)
        throw MovieError(std::string(step) + ": " + movieErrorText(code));
}

// The encoders' statistics would fill the log at every rendering, and probing a file that is no
// movie (a photo picked as one) warns of what it read; failures are reported as errors.
void quietMovieLibraries()
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
}

// Owns the opened source file. The constructor either leaves a context whose streams have been
// examined or throws, so the other methods need no null check.
struct MovieInput
{
    AVFormatContext *context = nullptr;

    explicit MovieInput(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        requireMovieStep(avformat_open_input(&context, name.constData(), nullptr, nullptr), "open");
        if (avformat_find_stream_info(context, nullptr) < 0) {
            // The destructor does not run for an object whose constructor throws, so the context
            // is closed by hand.
            avformat_close_input(&context);
            throw MovieError("the file holds no readable streams");
        }
    }
    ~MovieInput() { avformat_close_input(&context); }
    MovieInput(const MovieInput &) = delete;
    MovieInput &operator=(const MovieInput &) = delete;

    int best(AVMediaType type) const { return av_find_best_stream(context, type, -1, -1, nullptr, 0); }
    // The moving picture, or -1: a still picture (a photo, whose demuxer shows it as a one-frame
    // video) and a sound file's cover art are no movie.
    int bestVideo() const
    {
        const std::string_view demuxer = context->iformat->name;
        // FFmpeg reads single pictures through image2 or through demuxers named after the format,
        // such as png_pipe.
        if (demuxer == "image2" || demuxer.ends_with("_pipe"))
            return -1;
        const int best = this->best(AVMEDIA_TYPE_VIDEO);
        if (best < 0 || !(context->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return best;
        // The best stream is cover art, so the first video stream that is not takes its place.
        // With a cover at index 0 and a film at index 1 this gives 1; with the cover alone the
        // result is -1.
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream *stream = context->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                return int(i);
        }
        return -1;
    }
    double startSeconds() const
    {
        // Some containers start their clock above zero. A start_time of 1500000 is 1.5 seconds,
        // which seekToStart() adds and noteReadPosition() subtracts, so that the plan can count
        // from the movie's own beginning.
        return context->start_time == AV_NOPTS_VALUE ? 0.0 : double(context->start_time) / AV_TIME_BASE;
    }
};

double rotationOf(const AVStream *stream)
{
    size_t size = 0;
    const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // A display matrix is nine 32-bit numbers; a shorter block would be read past its end. A
    // matrix that describes no rotation gives NaN, which the check below turns into 0.
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    const double degrees = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
    return std::isfinite(degrees) ? degrees : 0;
}

// The sample rates the AAC encoder takes; any other is resampled to 48 kHz.
int aacRate(int rate)
{
    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
    // 44100 stays as it is, while 192000 is not in the list and becomes 48000.
    return std::find(std::begin(rates), std::end(rates), rate) != std::end(rates) ? rate : 48000;
}

// One stream's way from the source to the result.
struct StreamPath
{
    // -1 stands for a stream that is not there. For sound, hasAudio() reads just this, so setting
    // it back to -1 drops the track from all later steps.
    int inputIndex = -1;
    AVStream *input = nullptr;
    AVCodecContext *decoder = nullptr;
    AVCodecContext *encoder = nullptr;
    AVStream *output = nullptr;
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;
    // Nothing more of this stream is read (the kept range is behind).
    bool finishedReading = false;

    // Only the codec contexts belong to the path: the streams go with their format contexts and
    // the filters with the graph.
    ~StreamPath()
    {
        avcodec_free_context(&decoder);
        avcodec_free_context(&encoder);
    }
};

class MovieTranscode
{
public:
    MovieTranscode(const QString &input, const QString &output, const TranscodePlan &plan,
                   const std::atomic<bool> *cancel, const std::function<void(double)> &progress)
        : m_in(input), m_outputPath(output), m_plan(plan), m_cancel(cancel), m_progress(progress)
    {
    }

    // run() can throw at any step, so each of these may still be null, which FFmpeg's freeing
    // functions accept. The output file is closed separately because avformat_free_context()
    // leaves pb open.
    ~MovieTranscode()
    {
        av_frame_free(&m_frame);
        av_frame_free(&m_filtered);
        av_packet_free(&m_packet);
        av_packet_free(&m_encoded);
        avfilter_graph_free(&m_graph);
        if (m_out) {
            if (m_out->pb)
                avio_closep(&m_out->pb);
            avformat_free_context(m_out);
        }
    }
    MovieTranscode(const MovieTranscode &) = delete;
    MovieTranscode &operator=(const MovieTranscode &) = delete;

    void run()
    {
        m_video.inputIndex = m_in.bestVideo();
        if (m_video.inputIndex < 0)
            throw MovieWithoutVideo();
        m_audio.inputIndex = m_in.best(AVMEDIA_TYPE_AUDIO);
        m_frame = av_frame_alloc();
        m_filtered = av_frame_alloc();
        m_packet = av_packet_alloc();
        m_encoded = av_packet_alloc();
        if (!m_frame || !m_filtered || !m_packet || !m_encoded)
            throw MovieError("out of memory");

        // A video decoder that fails to open ends the transcode; a sound decoder that fails only
        // makes hasAudio() false, before the graph and the output are laid out by it.
        openDecoder(m_video);
        if (m_audio.inputIndex >= 0 && !openAudioDecoder())
            m_audio.inputIndex = -1;
        buildGraph();
        openOutput();
        seekToStart();
        readAll();
        finish();
    }

private:
    bool hasAudio() const { return m_audio.inputIndex >= 0; }

    void openDecoder(StreamPath &path)
    {
        path.input = m_in.context->streams[path.inputIndex];
        const AVCodec *codec = avcodec_find_decoder(path.input->codecpar->codec_id);
        if (!codec)
            throw MovieError("no decoder for the movie's format");
        path.decoder = avcodec_alloc_context3(codec);
        if (!path.decoder)
            throw MovieError("out of memory");
        requireMovieStep(avcodec_parameters_to_context(path.decoder, path.input->codecpar), "decoder parameters");
        // Tells the decoder in which unit the packets' timestamps count, so it can give its frames
        // usable times.
        path.decoder->pkt_timebase = path.input->time_base;
        path.decoder->thread_count = decoderThreads(m_plan.threads);
        if (path.input->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            path.decoder->framerate = av_guess_frame_rate(m_in.context, path.input, nullptr);
        requireMovieStep(avcodec_open2(path.decoder, codec, nullptr), "open decoder");
    }

    // A sound track that cannot be decoded is left out rather than failing the whole movie.
    bool openAudioDecoder()
    {
        try {
            openDecoder(m_audio);
            // A track without a rate or channels could not be described to the filter graph. Its
            // opened decoder stays in m_audio and is freed with it.
            return m_audio.decoder->sample_rate > 0 && m_audio.decoder->ch_layout.nb_channels > 0;
        } catch (const MovieError &) {
            avcodec_free_context(&m_audio.decoder);
            return false;
        }
    }

    QString graphDescription() const
    {
        const AVCodecContext *video = m_video.decoder;
        const AVRational timeBase = m_video.input->time_base;
        const AVRational aspect =
            video->sample_aspect_ratio.num > 0 ? video->sample_aspect_ratio : AVRational{1, 1};
        const AVRational rate = video->framerate.num > 0 ? video->framerate : AVRational{30, 1};
        // Picture and sound are two separate chains in one string, each with its own source and
        // sink, so buildGraph() has nothing to connect afterwards. The closing scale rounds down:
        // a plan's result of 853x480 leaves as 852x480.
        QString description =
            QStringLiteral("buffer=video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7:frame_rate=%8/%9,")
                .arg(video->width)
                .arg(video->height)
                .arg(int(video->pix_fmt))
                .arg(timeBase.num)
                .arg(timeBase.den)
                .arg(aspect.num)
                .arg(aspect.den)
                .arg(rate.num)
                .arg(rate.den)
            + m_plan.videoChain(video->width, video->height)
            // H.264 in 4:2:0 takes even sides only: an odd one loses its last row or column.
            + QStringLiteral(",scale=trunc(iw/2)*2:trunc(ih/2)*2,format=yuv420p,buffersink");
        if (hasAudio()) {
            AVCodecContext *audio = m_audio.decoder;
            AVChannelLayout layout{};
            // A source may give only a number of channels without saying which they are. The usual
            // layout for that number is assumed then, such as stereo for two, because the filters
            // are given a layout by name.
            if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&layout, audio->ch_layout.nb_channels);
            else
                av_channel_layout_copy(&layout, &audio->ch_layout);
            char layoutName[64] = {};
            av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
            // Mono and stereo pass as they are; anything wider, such as 5.1, is mixed down to
            // stereo.
            const bool keepLayout = layout.nb_channels <= 2;
            av_channel_layout_uninit(&layout);
            description +=
                QStringLiteral(";abuffer=time_base=1/%1:sample_rate=%1:sample_fmt=%2:channel_layout=%3,%4,"
                               "aformat=sample_fmts=fltp:sample_rates=%5:channel_layouts=%6,abuffersink")
                    .arg(audio->sample_rate)
                    .arg(QString::fromLatin1(av_get_sample_fmt_name(audio->sample_fmt)))
                    .arg(QString::fromLatin1(layoutName))
                    .arg(m_plan.audioChain)
                    .arg(aacRate(audio->sample_rate))
                    .arg(keepLayout ? QString::fromLatin1(layoutName) : QStringLiteral("stereo"));
        }
        return description;
    }

    void buildGraph()
    {
        if (m_video.decoder->pix_fmt == AV_PIX_FMT_NONE || m_video.decoder->width <= 0)
            throw MovieError("the video stream states no picture format");
        m_graph = avfilter_graph_alloc();
        if (!m_graph)
            throw MovieError("out of memory");
        // Must be set before parsing, because FFmpeg starts the graph's threads when the first
        // filter is added.
        m_graph->nb_threads = filterThreads(m_plan.threads);
        AVFilterInOut *inputs = nullptr;
        AVFilterInOut *outputs = nullptr;
        const QByteArray description = graphDescription().toUtf8();
        const int parsed = avfilter_graph_parse2(m_graph, description.constData(), &inputs, &outputs);
        // Noted before the lists are freed, which nulls both pointers. A pad left in either list
        // means that a chain from the plan has an input or output that leads nowhere.
        const bool open = inputs || outputs;
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        requireMovieStep(parsed, "filter graph");
        if (open)
            throw MovieError("the filter graph has unconnected pads");
        // The description gives its filters no labels, so the ends are found by type. This relies
        // on there being one of each: with two of a kind the last one would win.
        for (unsigned i = 0; i < m_graph->nb_filters; ++i) {
            AVFilterContext *filter = m_graph->filters[i];
            const char *name = filter->filter->name;
            if (std::strcmp(name, "buffer") == 0)
                m_video.source = filter;
            else if (std::strcmp(name, "buffersink") == 0)
                m_video.sink = filter;
            else if (std::strcmp(name, "abuffer") == 0)
                m_audio.source = filter;
            else if (std::strcmp(name, "abuffersink") == 0)
                m_audio.sink = filter;
        }
        // Only configuring settles the sizes, formats and time bases along the chains; the
        // encoders read them from the sinks afterwards.
        requireMovieStep(avfilter_graph_config(m_graph, nullptr), "configure filters");
    }

    AVStream *addOutputStream(StreamPath &path)
    {
        AVStream *stream = avformat_new_stream(m_out, nullptr);
        if (!stream)
            throw MovieError("out of memory");
        // MP4 keeps the codec's setup data in the file header rather than in the stream. The
        // encoder has to know this before it is opened, so both callers add the stream first.
        if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
            path.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return stream;
    }

    void openVideoEncoder()
    {
        const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
        // libx264 is preferred because it knows the preset and crf options set below. Another
        // encoder leaves options it does not know in the dictionary, and they are dropped without
        // an error.
        if (!codec)
            codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec)
            throw MovieError("no H.264 encoder");
        AVCodecContext *encoder = m_video.encoder = avcodec_alloc_context3(codec);
        if (!encoder)
            throw MovieError("out of memory");
        // Everything comes from the sink, not from the decoder, since the plan's chain may change
        // the size or the frame rate. Taking over the sink's time base also means that filtered
        // frames need no rescaling before they are encoded.
        encoder->width = av_buffersink_get_w(m_video.sink);
        encoder->height = av_buffersink_get_h(m_video.sink);
        encoder->pix_fmt = AVPixelFormat(av_buffersink_get_format(m_video.sink));
        encoder->sample_aspect_ratio = av_buffersink_get_sample_aspect_ratio(m_video.sink);
        encoder->time_base = av_buffersink_get_time_base(m_video.sink);
        encoder->framerate = av_buffersink_get_frame_rate(m_video.sink);
        // Passed on unchanged, unlike for the decoder and filters: 0 leaves the number to the
        // encoder.
        encoder->thread_count = m_plan.threads;
        m_video.output = addOutputStream(m_video);
        AVDictionary *options = nullptr;
        av_dict_set(&options, "preset", m_plan.preset.toLatin1().constData(), 0);
        av_dict_set_int(&options, "crf", m_plan.crf, 0);
        const int opened = avcodec_open2(encoder, codec, &options);
        av_dict_free(&options);
        requireMovieStep(opened, "open video encoder");
        requireMovieStep(avcodec_parameters_from_context(m_video.output->codecpar, encoder), "video parameters");
        // Only a request: avformat_write_header() may settle on another unit, which is why
        // writePackets() rescales.
        m_video.output->time_base = encoder->time_base;
        m_video.output->avg_frame_rate = encoder->framerate;

        // Portrait movies keep standing upright: their pictures are stored turned, with the turn noted.
        size_t size = 0;
        const uint8_t *matrix = av_stream_get_side_data(m_video.input, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (matrix && size > 0) {
            uint8_t *copy = av_stream_new_side_data(m_video.output, AV_PKT_DATA_DISPLAYMATRIX, size);
            if (copy)
                std::memcpy(copy, matrix, size);
        }
    }

    void openAudioEncoder()
    {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            throw MovieError("no AAC encoder");
        AVCodecContext *encoder = m_audio.encoder = avcodec_alloc_context3(codec);
        if (!encoder)
            throw MovieError("out of memory");
        encoder->sample_fmt = AVSampleFormat(av_buffersink_get_format(m_audio.sink));
        encoder->sample_rate = av_buffersink_get_sample_rate(m_audio.sink);
        requireMovieStep(av_buffersink_get_ch_layout(m_audio.sink, &encoder->ch_layout), "audio layout");
        encoder->time_base = AVRational{1, encoder->sample_rate};
        encoder->bit_rate = 128'000;
        m_audio.output = addOutputStream(m_audio);
        requireMovieStep(avcodec_open2(encoder, codec, nullptr), "open audio encoder");
        requireMovieStep(avcodec_parameters_from_context(m_audio.output->codecpar, encoder), "audio parameters");
        m_audio.output->time_base = encoder->time_base;
        // An AAC encoder takes frames of a fixed length, usually 1024 samples, while decoders and
        // filters deliver other lengths. The sink regroups the samples, and can be told the length
        // only now, as the encoder states it once opened.
        if (!(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
            av_buffersink_set_frame_size(m_audio.sink, encoder->frame_size);
    }

    void openOutput()
    {
        const QByteArray name = QFile::encodeName(m_outputPath);
        requireMovieStep(avformat_alloc_output_context2(&m_out, nullptr, "mp4", name.constData()), "output");
        openVideoEncoder();
        if (hasAudio())
            openAudioEncoder();
        // A rider's unpublished movie: readable by its owner alone before it holds a byte, whatever
        // the process's file-creation mask.
        QFile created(m_outputPath);
        if (!created.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw MovieError("create output file: " + created.errorString().toStdString());
        // avio_open() then opens the same path again; truncating an existing file keeps the
        // permissions it was given here.
        created.close();
        requireMovieStep(avio_open(&m_out->pb, name.constData(), AVIO_FLAG_WRITE), "create output file");
        AVDictionary *options = nullptr;
        // The index goes first, so that playing can begin before the whole file has arrived.
        av_dict_set(&options, "movflags", "+faststart", 0);
        const int written = avformat_write_header(m_out, &options);
        av_dict_free(&options);
        requireMovieStep(written, "write header");
    }

    void seekToStart()
    {
        if (m_plan.readFrom <= 0)
            return;
        // Seeking counts in microseconds of the container's own clock: 10 seconds into a movie
        // that starts at 1.5 gives 11500000. The backward flag lands on a point at or before the
        // target, so earlier pictures may be decoded and passed to the filters as well.
        const auto target = int64_t((m_plan.readFrom + m_in.startSeconds()) * AV_TIME_BASE);
        // Reading from the start is slower but still right: a failed seek is not an error.
        if (av_seek_frame(m_in.context, -1, target, AVSEEK_FLAG_BACKWARD) >= 0) {
            avcodec_flush_buffers(m_video.decoder);
            if (hasAudio())
                avcodec_flush_buffers(m_audio.decoder);
        }
    }

    StreamPath *pathOf(int index)
    {
        if (index == m_video.inputIndex)
            return &m_video;
        if (hasAudio() && index == m_audio.inputIndex)
            return &m_audio;
        // Subtitles, further sound tracks and the like belong to no path, and readAll() skips
        // their packets.
        return nullptr;
    }

    void readAll()
    {
        while (true) {
            // Checked once per packet, so a cancelled transcode stops after the packet in hand.
            // The exception skips finish(), and transcode() removes the partial file.
            if (m_cancel && m_cancel->load())
                throw MovieWorkCancelled();
            const int read = av_read_frame(m_in.context, m_packet);
            // The end of the file leads on to finish(); any other read error fails the whole
            // transcode.
            if (read == AVERROR_EOF)
                break;
            requireMovieStep(read, "read");
            StreamPath *path = pathOf(m_packet->stream_index);
            if (path && !path->finishedReading) {
                // This may mark the stream as finished, hence the second test before decoding.
                noteReadPosition(*path);
                if (!path->finishedReading)
                    decode(*path, m_packet);
            }
            av_packet_unref(m_packet);
            // Sound and picture packets are interleaved and do not pass the end together, so
            // reading goes on until each stream in use is done.
            if (m_video.finishedReading && (!hasAudio() || m_audio.finishedReading))
                break;
        }
    }

    // Past the end of the kept range (with a second of slack for reordered frames) a stream is done.
    void noteReadPosition(StreamPath &path)
    {
        // A negative end means the whole movie is kept. A packet without a timestamp cannot be
        // placed and is decoded anyway.
        if (m_plan.readUntil < 0 || m_packet->pts == AV_NOPTS_VALUE)
            return;
        const double seconds = double(m_packet->pts) * av_q2d(path.input->time_base) - m_in.startSeconds();
        // With an end at 20 and a movie starting at 1.5, a packet stamped 22.4 seconds counts as
        // 20.9 and is still decoded; one stamped 22.6 counts as 21.1 and ends the stream.
        if (seconds > m_plan.readUntil + 1.0)
            path.finishedReading = true;
    }

    // Sends one packet and passes on each frame it yields, which may be none or several. A null
    // packet tells the decoder that the stream is over, so it gives up the frames it was holding
    // back; flush() uses this.
    void decode(StreamPath &path, const AVPacket *packet)
    {
        const int sent = avcodec_send_packet(path.decoder, packet);
        // A damaged packet costs its pictures, not the movie.
        if (sent < 0 && sent != AVERROR_EOF)
            return;
        while (true) {
            const int received = avcodec_receive_frame(path.decoder, m_frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                break;
            if (received < 0)
                break;
            // Falls back on the decoder's own estimate where a frame's timestamp is missing or
            // broken, since the filters and the progress go by pts.
            m_frame->pts = m_frame->best_effort_timestamp;
            const int added = av_buffersrc_add_frame_flags(path.source, m_frame, 0);
            // On success the filter has taken over the data and the frame is already empty; on
            // failure it still holds it. Clearing it here, before the result is examined, covers
            // both.
            av_frame_unref(m_frame);
            // The chain may have ended already (the kept range is over): the rest is not needed.
            if (added == AVERROR_EOF) {
                path.finishedReading = true;
                break;
            }
            requireMovieStep(added, "filter input");
            drain(path);
        }
    }

    // Takes everything the chain has ready after one input frame. A filter may hold frames back or
    // give several for one, so an empty sink is a normal result and not an error.
    void drain(StreamPath &path)
    {
        while (true) {
            const int got = av_buffersink_get_frame(path.sink, m_filtered);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            requireMovieStep(got, "filter output");
            if (&path == &m_video) {
                ++m_videoFrames;
                // Has to come before the frame is cleared below. A pts of 45 in a time base of
                // 1/30 is 1.5 seconds of the result.
                reportProgress(double(m_filtered->pts) * av_q2d(path.encoder->time_base));
            }
            // Decoded frames still carry the type they had in the source, which the encoder would
            // take as an order; without one it places its key frames itself.
            m_filtered->pict_type = AV_PICTURE_TYPE_NONE;
            const int sent = avcodec_send_frame(path.encoder, m_filtered);
            av_frame_unref(m_filtered);
            requireMovieStep(sent, "encode");
            writePackets(path);
        }
    }

    void writePackets(StreamPath &path)
    {
        while (true) {
            const int received = avcodec_receive_packet(path.encoder, m_encoded);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            requireMovieStep(received, "encode");
            // The encoder and the file may count time in different units: 1 tick of 1/30 becomes
            // 512 ticks of 1/15360.
            av_packet_rescale_ts(m_encoded, path.encoder->time_base, path.output->time_base);
            m_encoded->stream_index = path.output->index;
            // Takes over the packet's data and leaves m_encoded blank for the next round, so no
            // unref is needed. The muxer holds packets back as needed to write sound and picture
            // in time order.
            requireMovieStep(av_interleaved_write_frame(m_out, m_encoded), "write");
        }
    }

    // Ends the stages from front to back, since each can release its last frames only after the
    // one before it has finished: decoder, filter source, sink, encoder, file.
    void flush(StreamPath &path)
    {
        decode(path, nullptr);
        // A null frame marks the end of the chain's input. AVERROR_EOF says the chain had already
        // ended by itself, which is fine here.
        const int ended = av_buffersrc_add_frame_flags(path.source, nullptr, 0);
        if (ended != AVERROR_EOF)
            requireMovieStep(ended, "filter end");
        drain(path);
        requireMovieStep(avcodec_send_frame(path.encoder, nullptr), "encoder end");
        writePackets(path);
    }

    void finish()
    {
        flush(m_video);
        if (hasAudio())
            flush(m_audio);
        // Counted at the sink, so a movie that decodes well still fails when the filters let no
        // picture through.
        if (m_videoFrames == 0)
            throw MovieError("the kept range holds no pictures");
        // Writes the index and, because of faststart, moves it ahead of the data, so the file is
        // complete only once this has succeeded.
        requireMovieStep(av_write_trailer(m_out), "finish file");
        if (m_progress)
            m_progress(1.0);
    }

    void reportProgress(double seconds)
    {
        if (!m_progress || m_plan.outputSeconds <= 0)
            return;
        // Stops at 0.99 because 1.0 is reported by finish() alone, once the file is complete. With
        // 20 seconds of output, a frame at 5 seconds gives 0.25, and the next report waits for
        // about 5.2 seconds. Times that go back report nothing.
        const double fraction = std::clamp(seconds / m_plan.outputSeconds, 0.0, 0.99);
        if (fraction - m_reported >= 0.01) {
            m_reported = fraction;
            m_progress(fraction);
        }
    }

    MovieInput m_in;
    QString m_outputPath;
    // The plan and the progress function are held by reference, so the caller's objects must
    // outlive this one.
    const TranscodePlan &m_plan;
    const std::atomic<bool> *m_cancel;
    const std::function<void(double)> &m_progress;
    StreamPath m_video;
    StreamPath m_audio;
    AVFilterGraph *m_graph = nullptr;
    AVFormatContext *m_out = nullptr;
    AVFrame *m_frame = nullptr;
    AVFrame *m_filtered = nullptr;
    AVPacket *m_packet = nullptr;
    AVPacket *m_encoded = nullptr;
    qint64 m_videoFrames = 0;
    double m_reported = 0;
};

} // namespace

namespace FFmpegMovies {

MovieProbe probe(const QString &path)
{
    // Must come before the file is opened, as opening is what produces the warnings.
    quietMovieLibraries();
    MovieInput input(path);
    MovieProbe probe;
    // A sound file whose only picture is its cover therefore counts as having sound but no video.
    const int video = input.bestVideo();
    probe.hasVideo = video >= 0;
    probe.hasAudio = input.best(AVMEDIA_TYPE_AUDIO) >= 0;
    if (probe.hasVideo) {
        const AVStream *stream = input.context->streams[video];
        // The size as stored, before any turn: a portrait movie may report 1920x1080 together with
        // a rotation of 90 degrees or its opposite.
        probe.width = stream->codecpar->width;
        probe.height = stream->codecpar->height;
        probe.rotationDegrees = rotationOf(stream);
        if (const char *format = av_get_pix_fmt_name(AVPixelFormat(stream->codecpar->format)))
            probe.pixelFormat = QString::fromLatin1(format);
    }
    if (input.context->duration != AV_NOPTS_VALUE && input.context->duration > 0) {
        probe.durationSeconds = double(input.context->duration) / AV_TIME_BASE;
    } else {
        // Without a length for the whole file the longest stream decides: 900000 ticks of 1/90000
        // are 10 seconds. Streams that state no length are passed over.
        for (unsigned i = 0; i < input.context->nb_streams; ++i) {
            const AVStream *stream = input.context->streams[i];
            if (stream->duration != AV_NOPTS_VALUE)
                probe.durationSeconds =
                    std::max(probe.durationSeconds, double(stream->duration) * av_q2d(stream->time_base));
        }
    }
    return probe;
}

void transcode(const QString &input, const QString &output, const TranscodePlan &plan,
               const std::atomic<bool> *cancel, const std::function<void(double)> &progress)
{
    quietMovieLibraries();
    try {
        // Lives inside the try block, so that on a throw its destructor has closed the file before
        // the handler removes it.
        MovieTranscode transcode(input, output, plan, cancel, progress);
        transcode.run();
    } catch (...) {
        QFile::remove(output);
        throw;
    }
}

} // namespace FFmpegMovies
