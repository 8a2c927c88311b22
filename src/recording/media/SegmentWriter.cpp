#include "recording/media/SegmentWriter.h"

#include "recording/RecordingLog.h"
#include "recording/media/AudioTimeline.h"
#include "recording/media/AvError.h"
#include "recording/media/FragmentFile.h"
#include "recording/media/PixelConversion.h"
#include "platform/SharedBands.h"

#include <QFile>
#include <QThreadPool>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace vq::recording {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;
// Frames ready when capture starts: the encoder's own queue rarely holds more in the first second.
constexpr int kFramesMadeBeforeStart = 3;
// A track follows its capture stamps once it strays from them by more than this (10 ms): less
// than a frame at 60 a second, more than the stamps' jitter.
constexpr int64_t kAudioTolerance = kSampleRate / 100;
// A sound track with nothing by the time this much picture (0.25 s) is muxed, and as long after
// the first frame was given, is held up at its source: an idle sound server may hand out its first
// sound a second or more late, and the first fragment, which waits for every stream, would keep
// the recording off the disk until then.
constexpr double kSilentStartSeconds = 0.25;

struct AudioTrack {
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    int64_t nextPts = 0; // samples handed to the encoder
    AudioTimeline timeline{kAudioTolerance};
    std::mutex mutex;
};

// A frame's conversion runs in bands the capture thread shares with the pool's helpers and waits
// only for those a helper has begun: on a busy machine a helper may not run for a hundred
// milliseconds or more, and the capture thread, waiting for it, would read no screen meanwhile.
// Several bands a thread keep what a helper preempted in its band holds back small.
constexpr int kBandsPerThread = 4;

} // namespace

SegmentWriterSettings segmentWriterSettings(const platform::CaptureStreamConfiguration& configuration)
{
    SegmentWriterSettings settings;
    settings.path = configuration.outputPath;
    settings.width = configuration.outputSize.width();
    settings.height = configuration.outputSize.height();
    settings.framesPerSecond = configuration.framesPerSecond;
    settings.codec = configuration.codec;
    settings.audioTracks = int(configuration.capturesAudio) + int(configuration.capturesMicrophone);
    return settings;
}

void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

int framePoolSize(int width, int height, int framesPerSecond)
{
    // Enough converted frames to ride out half a second of a busy encoder, within a memory budget.
    constexpr qint64 kBudget = qint64(96) << 20;
    const qint64 frameBytes = std::max<qint64>(qint64(width) * height * 3 / 2, 1);
    const qint64 byBudget = kBudget / frameBytes;
    return int(std::clamp<qint64>(std::min<qint64>(byBudget, std::max(framesPerSecond, 2) / 2), 3, 64));
}

namespace {
// VORQUELL_ENCODER_THREADS when it holds a positive count; empty or anything else is no override.
std::optional<int> encoderThreadsOverride()
{
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("VORQUELL_ENCODER_THREADS", &ok);
    if (ok && fromEnvironment > 0) {
        return std::min(fromEnvironment, 16);
    }
    return std::nullopt;
}
} // namespace

int defaultEncoderThreads()
{
    return encoderThreadsOverride().value_or(std::clamp(QThread::idealThreadCount(), 1, 16));
}

int encoderThreadsFor(int width, int height, int framesPerSecond)
{
    if (const std::optional<int> set = encoderThreadsOverride()) {
        return *set;
    }
    const int most = defaultEncoderThreads();
    // One frame thread per 1920x1080 at 15 a second: x264 needs about a quarter of that per frame,
    // so a busy machine still keeps up, while each frame thread more costs x264 CPU (waiting on
    // its neighbours' rows, wake-ups) without changing the picture: 2 rather than 4 at 1080p30
    // spend a few per cent less.
    constexpr qint64 kPixelsPerSecondPerThread = qint64(1920) * 1080 * 15;
    const qint64 rate = qint64(std::max(width, 1)) * std::max(height, 1) * std::max(framesPerSecond, 1);
    const qint64 wanted = (rate + kPixelsPerSecondPerThread - 1) / kPixelsPerSecondPerThread;
    return int(std::clamp<qint64>(wanted, std::min(2, most), most));
}

void setUpVideoEncoder(AVCodecContext* video, const SegmentWriterSettings& settings)
{
    const bool hevc = settings.codec == platform::VideoCodec::hevc;
    video->width = settings.width;
    video->height = settings.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1, settings.framesPerSecond};
    video->framerate = AVRational{settings.framesPerSecond, 1};
    video->gop_size = settings.framesPerSecond; // one fragment a second
    video->max_b_frames = 0;
    video->thread_count = settings.encoderThreads > 0
        ? settings.encoderThreads
        : encoderThreadsFor(settings.width, settings.height, settings.framesPerSecond);
    av_opt_set(video->priv_data, "preset", "ultrafast", 0);
    av_opt_set(video->priv_data, "crf", hevc ? "26" : "23", 0);
    if (hevc) {
        av_opt_set(video->priv_data, "x265-params", "log-level=error", 0);
    }
}

void setUpSoundEncoder(AVCodecContext* sound)
{
    sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
    sound->sample_rate = kSampleRate;
    av_channel_layout_default(&sound->ch_layout, kChannels);
    sound->bit_rate = 128000;
    sound->time_base = AVRational{1, kSampleRate};
}

struct SegmentWriter::Impl {
    SegmentWriterSettings settings;
    AVFormatContext* format = nullptr;
    AVCodecContext* videoEncoder = nullptr;
    AVStream* videoStream = nullptr;
    SwsContext* scaler = nullptr;
    int scalerWidth = 0;
    int scalerHeight = 0;
    int64_t lastVideoPts = -1;
    // The end of the video queued so far, in audio samples: sound is encoded only up to it, so
    // each track ends with its segment's picture and joined segments leave no hole in the sound.
    std::atomic<int64_t> videoEndSample{0};
    std::atomic<int64_t> framesWritten{0};
    std::vector<std::unique_ptr<AudioTrack>> audio;
    std::mutex muxMutex;
    std::unique_ptr<FragmentFile> file; // under muxMutex
    double muxedVideoSeconds = 0.0; // the end of the video handed to the muxer
    std::set<int> unmuxedStreams; // streams without a packet in the muxer yet
    bool firstFragmentCut = false;
    // Converted frames wait here for the encoder thread, so reading the next frame overlaps with
    // encoding this one.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::vector<AVFrame*> freeFrames;
    std::deque<AVFrame*> pendingFrames;
    std::optional<std::chrono::steady_clock::time_point> firstFrameAt; // under queueMutex
    std::thread encoderThread;
    bool stopEncoder = false;
    bool encoding = false;
    std::optional<platform::PlatformError> encoderError;
    AVFrame* sourceFrame = nullptr;
    std::mutex videoMutex;
    bool headerWritten = false;
    std::atomic<bool> finished{false};
    AVPacket* packet = nullptr;
    std::unique_ptr<QThreadPool> conversionPool; // none with a single encoder thread
    std::thread poolThread; // grows freeFrames after the start

    ~Impl()
    {
        {
            std::lock_guard lock(queueMutex);
            stopEncoder = true;
        }
        queueChanged.notify_all();
        if (encoderThread.joinable()) {
            encoderThread.join();
        }
        if (poolThread.joinable()) {
            poolThread.join();
        }
        for (AVFrame* frame : pendingFrames) {
            freeFrames.push_back(frame);
        }
        for (AVFrame*& frame : freeFrames) {
            av_frame_free(&frame);
        }
        av_frame_free(&sourceFrame);
        for (auto& track : audio) {
            avcodec_free_context(&track->encoder);
            av_audio_fifo_free(track->fifo);
            av_frame_free(&track->frame);
        }
        avcodec_free_context(&videoEncoder);
        sws_freeContext(scaler);
        av_packet_free(&packet);
        if (format) {
            format->pb = nullptr; // the file's own
            avformat_free_context(format);
        }
    }

    // Sends one frame (or nullptr to flush) and muxes what comes out.
    void encode(AVCodecContext* encoder, AVStream* stream, AVFrame* frame)
    {
        avCheck(avcodec_send_frame(encoder, frame), QStringLiteral("encode"));
        AVPacket* out = av_packet_alloc();
        if (!out) {
            throw avError(QStringLiteral("packet"), AVERROR(ENOMEM));
        }
        for (;;) {
            const int result = avcodec_receive_packet(encoder, out);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                break;
            }
            if (result < 0) {
                av_packet_free(&out);
                throw avError(QStringLiteral("encode"), result);
            }
            if (out->duration == 0 && encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                out->duration = 1; // one frame period: fragments then end where the next begins
            }
            av_packet_rescale_ts(out, encoder->time_base, stream->time_base);
            out->stream_index = stream->index;
            try {
                mux(out, stream);
            } catch (...) {
                av_packet_free(&out);
                throw;
            }
        }
        av_packet_free(&out);
    }

    // Straight to the muxer, not through its interleaving queue, which holds a stream's packets
    // while another lags and would lose them to a kill. A video keyframe closes the fragment
    // before it; the fragment goes into the file at once.
    void mux(AVPacket* out, AVStream* stream)
    {
        std::lock_guard lock(muxMutex);
        const int64_t before = file->committedBytes();
        const bool video = stream == videoStream;
        const double end = double(out->pts + std::max<int64_t>(out->duration, 0)) * av_q2d(stream->time_base);
        const int written = av_write_frame(format, out);
        if (written < 0) {
            throw avError(QStringLiteral("write"), written);
        }
        // The first fragment is cut as soon as every stream has a packet: the file is playable
        // within a fraction of a second instead of after the first whole second. A sound track
        // still without sound then does not hold it up for long (startSilentTracks).
        if (!firstFragmentCut) {
            unmuxedStreams.erase(stream->index);
            if (unmuxedStreams.empty()) {
                firstFragmentCut = true;
                // The first flush writes the delayed index, the second the fragment.
                for (int i = 0; i < 2; ++i) {
                    const int flushed = av_write_frame(format, nullptr);
                    if (flushed < 0) {
                        throw avError(QStringLiteral("write"), flushed);
                    }
                }
            }
        }
        file->commit();
        if (file->committedBytes() != before) {
            qCDebug(lcRecording) << "segment" << settings.path << "on disk up to" << muxedVideoSeconds << "s";
        }
        if (video) {
            muxedVideoSeconds = std::max(muxedVideoSeconds, end);
        }
    }

    // A pool frame with its pages written once: a fresh page costs a fault on first write, which
    // would otherwise stall the capture when the frame is first filled.
    int makeTouchedFrame(AVFrame** made) const
    {
        AVFrame* frame = av_frame_alloc();
        if (!frame) {
            return AVERROR(ENOMEM);
        }
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = settings.width;
        frame->height = settings.height;
        if (const int result = av_frame_get_buffer(frame, 0); result < 0) {
            av_frame_free(&frame);
            return result;
        }
        for (AVBufferRef* buffer : frame->buf) {
            if (buffer) {
                std::memset(buffer->data, 0, buffer->size);
            }
        }
        *made = frame;
        return 0;
    }

    // Makes the rest of the pool off the capture thread; a frame that cannot be had leaves the
    // pool smaller, which costs dropped frames under load rather than the recording.
    void growFramePool(int count)
    {
        for (int i = 0; i < count; ++i) {
            AVFrame* frame = nullptr;
            if (makeTouchedFrame(&frame) < 0) {
                return;
            }
            {
                std::lock_guard lock(queueMutex);
                if (stopEncoder) {
                    av_frame_free(&frame);
                    return;
                }
                freeFrames.push_back(frame);
            }
            queueChanged.notify_all();
        }
    }

    void encoderLoop()
    {
        for (;;) {
            AVFrame* frame = nullptr;
            {
                std::unique_lock lock(queueMutex);
                queueChanged.wait(lock, [this] { return stopEncoder || !pendingFrames.empty(); });
                if (pendingFrames.empty()) {
                    return;
                }
                frame = pendingFrames.front();
                pendingFrames.pop_front();
                encoding = true;
            }
            std::optional<platform::PlatformError> failure;
            try {
                encode(videoEncoder, videoStream, frame);
                startSilentTracks();
            } catch (const platform::PlatformError& error) {
                failure = error;
            }
            {
                std::lock_guard lock(queueMutex);
                freeFrames.push_back(frame);
                encoding = false;
                if (failure && !encoderError) {
                    encoderError = failure;
                }
            }
            queueChanged.notify_all();
        }
    }

    // Encodes whole frames of sound up to limit (in samples); with final, the rest up to limit too.
    void drainAudio(AudioTrack& track, int64_t limit, bool final)
    {
        const int frameSize = track.encoder->frame_size > 0 ? track.encoder->frame_size : 1024;
        for (;;) {
            const int64_t room = limit - track.nextPts;
            const int available = av_audio_fifo_size(track.fifo);
            const int count = int(std::min<int64_t>({frameSize, available, std::max<int64_t>(room, 0)}));
            if (count <= 0 || (!final && count < frameSize)) {
                break;
            }
            av_frame_unref(track.frame);
            track.frame->nb_samples = count;
            track.frame->format = track.encoder->sample_fmt;
            track.frame->sample_rate = kSampleRate;
            av_channel_layout_copy(&track.frame->ch_layout, &track.encoder->ch_layout);
            avCheck(av_frame_get_buffer(track.frame, 0), QStringLiteral("audio frame"));
            av_audio_fifo_read(track.fifo, reinterpret_cast<void**>(track.frame->data), count);
            track.frame->pts = track.nextPts;
            track.nextPts += count;
            encode(track.encoder, track.stream, track.frame);
        }
    }

    // Gives each track that has had no sound yet, once the picture has passed kSilentStartSeconds,
    // the least silence its encoder turns into a packet, so the first fragment is cut without
    // it. Only that much: the source's own sound, when it comes, is placed by its stamps after it.
    void startSilentTracks()
    {
        {
            std::lock_guard lock(muxMutex);
            if (firstFragmentCut || muxedVideoSeconds < kSilentStartSeconds) {
                return;
            }
        }
        {
            // Frames given faster than they happen (a file, a test) are no sign of a late source.
            std::lock_guard lock(queueMutex);
            const auto waited =
                std::chrono::steady_clock::now() - firstFrameAt.value_or(std::chrono::steady_clock::now());
            if (std::chrono::duration<double>(waited).count() < kSilentStartSeconds) {
                return;
            }
        }
        for (size_t i = 0; i < audio.size(); ++i) {
            AudioTrack& track = *audio[i];
            std::lock_guard lock(track.mutex);
            if (finished || track.timeline.end() > 0) {
                continue;
            }
            // The encoder gives its first packet for its second frame.
            const int frameSize = track.encoder->frame_size > 0 ? track.encoder->frame_size : 1024;
            const int64_t samples = 2 * int64_t(frameSize);
            track.timeline.place(std::nullopt, int(samples));
            appendSilence(track, samples);
            drainAudio(track, videoEndSample.load(), false);
            qCInfo(lcRecording) << "segment" << settings.path << "sound track" << i
                                << "had nothing yet: it starts with silence";
        }
    }

    void appendSilence(AudioTrack& track, int64_t samples)
    {
        static const std::vector<float> zeros(4800, 0.0f);
        while (samples > 0) {
            const int count = int(std::min<int64_t>(samples, int64_t(zeros.size())));
            void* planes[kChannels] = {const_cast<float*>(zeros.data()), const_cast<float*>(zeros.data())};
            if (av_audio_fifo_write(track.fifo, planes, count) < count) {
                throw avError(QStringLiteral("audio buffer"), AVERROR(ENOMEM));
            }
            samples -= count;
        }
    }
};

SegmentWriter::SegmentWriter(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}

SegmentWriter::~SegmentWriter() = default;

std::unique_ptr<SegmentWriter> SegmentWriter::open(const SegmentWriterSettings& settings)
{
    quietLibraries();
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    const QByteArray path = QFile::encodeName(settings.path);
    avCheck(avformat_alloc_output_context2(&impl->format, nullptr, "mp4", path.constData()), QStringLiteral("output"));

    // Video.
    const bool hevc = settings.codec == platform::VideoCodec::hevc;
    const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec) {
        throw platform::PlatformError(kMediaErrorDomain, AVERROR_ENCODER_NOT_FOUND,
                                      hevc ? QStringLiteral("libx265 is missing")
                                           : QStringLiteral("libx264 is missing"));
    }
    impl->videoEncoder = avcodec_alloc_context3(codec);
    AVCodecContext* video = impl->videoEncoder;
    setUpVideoEncoder(video, settings);
    if (impl->format->oformat->flags & AVFMT_GLOBALHEADER) {
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    avCheck(avcodec_open2(video, codec, nullptr), QStringLiteral("video encoder"));
    impl->videoStream = avformat_new_stream(impl->format, nullptr);
    avcodec_parameters_from_context(impl->videoStream->codecpar, video);
    impl->videoStream->time_base = video->time_base;
    if (hevc) {
        impl->videoStream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    }
    // The first few frames are made before the start; the rest of the pool grows beside the
    // first seconds of capture (see growFramePool), so a machine slow to hand out fresh memory
    // starts as fast as any other.
    const int poolSize = framePoolSize(settings.width, settings.height, settings.framesPerSecond);
    const int framesAtStart = std::min(poolSize, kFramesMadeBeforeStart);
    for (int i = 0; i < framesAtStart; ++i) {
        AVFrame* frame = nullptr;
        avCheck(impl->makeTouchedFrame(&frame), QStringLiteral("video frame"));
        impl->freeFrames.push_back(frame);
    }
    impl->sourceFrame = av_frame_alloc();
    if (const int helpers = std::min(video->thread_count, 4) - 1; helpers > 0) {
        impl->conversionPool = std::make_unique<QThreadPool>();
        impl->conversionPool->setMaxThreadCount(helpers);
    }

    // Audio.
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    for (int t = 0; t < settings.audioTracks; ++t) {
        if (!aac) {
            throw platform::PlatformError(kMediaErrorDomain, AVERROR_ENCODER_NOT_FOUND,
                                          QStringLiteral("AAC encoder is missing"));
        }
        auto track = std::make_unique<AudioTrack>();
        track->encoder = avcodec_alloc_context3(aac);
        AVCodecContext* a = track->encoder;
        setUpSoundEncoder(a);
        if (impl->format->oformat->flags & AVFMT_GLOBALHEADER) {
            a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        avCheck(avcodec_open2(a, aac, nullptr), QStringLiteral("audio encoder"));
        track->stream = avformat_new_stream(impl->format, nullptr);
        avcodec_parameters_from_context(track->stream->codecpar, a);
        track->stream->time_base = a->time_base;
        track->fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, kChannels, 4096);
        track->frame = av_frame_alloc();
        impl->audio.push_back(std::move(track));
    }

    impl->file = std::make_unique<FragmentFile>(settings.path);
    impl->format->pb = impl->file->io();
    impl->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    // Fragmented: each keyframe (one a second) closes a fragment, so the file is playable at
    // every moment up to its last fragment.
    // The index is written with the first fragment, once the sound's first packets are known: it
    // then carries the edit that hides the encoder's priming, which would delay the sound by 21 ms.
    av_dict_set(&options, "movflags", "frag_keyframe+delay_moov+default_base_moof", 0);
    const int header = avformat_write_header(impl->format, &options);
    av_dict_free(&options);
    avCheck(header, QStringLiteral("header"));
    impl->file->commit();
    impl->headerWritten = true;
    for (unsigned i = 0; i < impl->format->nb_streams; ++i) {
        impl->unmuxedStreams.insert(int(i));
    }
    Impl* raw = impl.get();
    impl->encoderThread = std::thread([raw] { raw->encoderLoop(); });
    if (poolSize > framesAtStart) {
        impl->poolThread = std::thread([raw, more = poolSize - framesAtStart] { raw->growFramePool(more); });
    }
    return std::unique_ptr<SegmentWriter>(new SegmentWriter(std::move(impl)));
}

bool SegmentWriter::writeVideo(const uint8_t* bgrx, int stride, int width, int height, int64_t frameIndex,
                               std::optional<std::chrono::steady_clock::time_point> dropAfter)
{
    std::lock_guard lock(m->videoMutex);
    if (m->finished || frameIndex <= m->lastVideoPts) {
        return false;
    }
    AVFrame* frame = nullptr;
    {
        std::unique_lock queue(m->queueMutex);
        const auto ready = [this] { return !m->freeFrames.empty() || m->encoderError; };
        if (!dropAfter) {
            m->queueChanged.wait(queue, ready);
        } else if (!m->queueChanged.wait_until(queue, *dropAfter, ready)) {
            return false; // the encoder stayed behind: this frame period is dropped
        }
        if (m->encoderError) {
            throw *m->encoderError;
        }
        frame = m->freeFrames.back();
        m->freeFrames.pop_back();
    }
    struct GiveBack {
        Impl* impl;
        AVFrame* frame;
        ~GiveBack()
        {
            if (frame) {
                std::lock_guard queue(impl->queueMutex);
                impl->freeFrames.push_back(frame);
            }
        }
    } giveBack{m.get(), frame};
    avCheck(av_frame_make_writable(frame), QStringLiteral("video frame"));
    if (width == m->settings.width && height == m->settings.height && width % 2 == 0 && height % 2 == 0) {
        // Same size: a direct conversion, several times faster than libswscale's path for BGRX.
        // In bands on a few threads: the capture thread alone gets too small a share of a busy
        // machine to convert large frames at 60 a second.
        auto convert = [bgrx, stride, width, frame](int first, int end) {
            convertBGRXToI420(bgrx, stride, width, first, end, frame->data[0], frame->linesize[0], frame->data[1],
                              frame->linesize[1], frame->data[2], frame->linesize[2]);
        };
        if (!m->conversionPool) {
            convert(0, height);
        } else {
            const int threads = m->conversionPool->maxThreadCount() + 1;
            const int rowsPerBand = std::max(2, (height / (threads * kBandsPerThread) + 1) & ~1);
            const int count = (height + rowsPerBand - 1) / rowsPerBand;
            platform::runSharedBands(
                count,
                [convert, rowsPerBand, height](int band) {
                    convert(band * rowsPerBand, std::min(height, (band + 1) * rowsPerBand));
                },
                *m->conversionPool, threads - 1, platform::BandHelpers::queued);
        }
    } else {
        scale(bgrx, stride, width, height, frame);
    }
    frame->pts = frameIndex;
    m->lastVideoPts = frameIndex;
    m->videoEndSample = (frameIndex + 1) * kSampleRate / m->settings.framesPerSecond;
    {
        std::lock_guard queue(m->queueMutex);
        m->pendingFrames.push_back(frame);
        giveBack.frame = nullptr;
        if (!m->firstFrameAt) {
            m->firstFrameAt = std::chrono::steady_clock::now();
        }
    }
    m->queueChanged.notify_all();
    ++m->framesWritten;
    return true;
}

void SegmentWriter::scale(const uint8_t* bgrx, int stride, int width, int height, AVFrame* frame)
{
    if (!m->scaler || m->scalerWidth != width || m->scalerHeight != height) {
        sws_freeContext(m->scaler);
        m->scaler = sws_alloc_context();
        av_opt_set_int(m->scaler, "srcw", width, 0);
        av_opt_set_int(m->scaler, "srch", height, 0);
        av_opt_set_int(m->scaler, "src_format", AV_PIX_FMT_BGR0, 0);
        av_opt_set_int(m->scaler, "dstw", m->settings.width, 0);
        av_opt_set_int(m->scaler, "dsth", m->settings.height, 0);
        av_opt_set_int(m->scaler, "dst_format", AV_PIX_FMT_YUV420P, 0);
        av_opt_set_int(m->scaler, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(m->scaler, "threads", m->videoEncoder->thread_count, 0);
        m->scalerWidth = width;
        m->scalerHeight = height;
        if (sws_init_context(m->scaler, nullptr, nullptr) < 0) {
            sws_freeContext(m->scaler);
            m->scaler = nullptr;
            throw platform::PlatformError(kMediaErrorDomain, AVERROR(EINVAL), QStringLiteral("scaler"));
        }
    }
    AVFrame* source = m->sourceFrame;
    source->data[0] = const_cast<uint8_t*>(bgrx);
    source->linesize[0] = stride;
    source->width = width;
    source->height = height;
    source->format = AV_PIX_FMT_BGR0;
    // Slice-threaded conversion; the single-threaded call where that is refused.
    if (sws_scale_frame(m->scaler, frame, source) < 0) {
        const uint8_t* sourcePlanes[1] = {bgrx};
        const int sourceStrides[1] = {stride};
        sws_scale(m->scaler, sourcePlanes, sourceStrides, 0, height, frame->data, frame->linesize);
    }
    source->data[0] = nullptr;
}

void SegmentWriter::writeAudio(int track, const int16_t* samples, int frames, std::optional<double> capturedAt)
{
    if (track < 0 || track >= static_cast<int>(m->audio.size()) || frames <= 0) {
        return;
    }
    AudioTrack& t = *m->audio[static_cast<size_t>(track)];
    std::lock_guard lock(t.mutex);
    if (m->finished) {
        return;
    }
    std::optional<int64_t> stamp;
    if (capturedAt) {
        stamp = std::llround(*capturedAt * kSampleRate);
    }
    // Stamps lie in the past, so the silence filling a hole is never longer than the time lost.
    const bool placed = t.timeline.end() > 0;
    const AudioPlacement placement = t.timeline.place(stamp, frames);
    if (placed && (placement.silence > 0 || placement.skip > 0)) {
        qCDebug(lcRecording) << "sound track" << track << "at" << double(t.timeline.end()) / kSampleRate
                             << "s:" << placement.silence * 1000 / kSampleRate << "ms of silence filled,"
                             << placement.skip * 1000 / kSampleRate << "ms overlapping cut";
    }
    m->appendSilence(t, placement.silence);
    const int count = frames - placement.skip;
    if (count > 0) {
        std::vector<float> left(static_cast<size_t>(count));
        std::vector<float> right(static_cast<size_t>(count));
        const int16_t* first = samples + 2 * placement.skip;
        for (int i = 0; i < count; ++i) {
            left[static_cast<size_t>(i)] = first[2 * i] / 32768.0f;
            right[static_cast<size_t>(i)] = first[2 * i + 1] / 32768.0f;
        }
        void* planes[2] = {left.data(), right.data()};
        if (av_audio_fifo_write(t.fifo, planes, count) < count) {
            throw avError(QStringLiteral("audio buffer"), AVERROR(ENOMEM));
        }
    }
    m->drainAudio(t, m->videoEndSample.load(), false);
}

void SegmentWriter::finish()
{
    {
        std::lock_guard lock(m->videoMutex);
        if (m->finished) {
            return;
        }
        m->finished = true;
        {
            std::unique_lock queue(m->queueMutex);
            m->queueChanged.wait(queue,
                                 [this] { return (m->pendingFrames.empty() && !m->encoding) || m->encoderError; });
            m->stopEncoder = true;
        }
        m->queueChanged.notify_all();
        m->encoderThread.join();
        if (m->encoderError) {
            throw *m->encoderError;
        }
        m->encode(m->videoEncoder, m->videoStream, nullptr);
    }
    // Every track ends where the picture ends: silence fills what is missing, the rest is cut.
    const int64_t videoEnd = m->videoEndSample.load();
    for (auto& track : m->audio) {
        std::lock_guard lock(track->mutex);
        const int64_t queued = track->nextPts + av_audio_fifo_size(track->fifo);
        m->appendSilence(*track, videoEnd - queued);
        m->drainAudio(*track, videoEnd, true);
        av_audio_fifo_reset(track->fifo);
        m->encode(track->encoder, track->stream, nullptr);
    }
    std::lock_guard lock(m->muxMutex);
    avCheck(av_write_trailer(m->format), QStringLiteral("trailer"));
    m->file->close();
}

void SegmentWriter::waitForEncoder()
{
    std::unique_lock queue(m->queueMutex);
    m->queueChanged.wait(queue, [this] { return (m->pendingFrames.empty() && !m->encoding) || m->encoderError; });
}

int64_t SegmentWriter::framesWritten() const
{
    return m->framesWritten.load();
}

} // namespace vq::recording
