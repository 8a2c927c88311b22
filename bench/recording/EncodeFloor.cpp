// The floor of a recording's CPU: a segment's own encoders alone, set up as a segment sets them up
// (setUpVideoEncoder, setUpSoundEncoder), fed at the recording's pace, their output dropped.
// Prints the CPU seconds the process spent from the first frame to the flush.
//   vq-encode-floor video FRAMES.yuv WIDTHxHEIGHT FPS SECONDS [--back-to-back] [--gop=N] [--threads=N]
//   vq-encode-floor sound TRACKS SECONDS
// FRAMES.yuv holds raw I420 frames (ffmpeg -f rawvideo -pix_fmt yuv420p), grabbed from the screen
// being recorded; they are encoded in a loop for SECONDS. --gop and --threads replace the segment's
// keyframe interval and encoder threads, to measure what each costs. sound encodes TRACKS tracks
// of a 440 Hz tone, each on its own thread as a recording's tracks are.
#include "recording/media/SegmentWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// Measures what encoding alone costs. main picks video or sound by the first argument; each reads
// cpuSeconds and the wall clock, pushes paced frames through encode, flushes, and reads both
// again, so the delayed output a flush brings out is in the figures. video loops over frames
// mapped from a file, while sound starts one thread per track running soundTrack. Both print their
// figures even after an encoder failure, and return 0 on success, 1 on failure and 2 on bad
// arguments.
double cpuSeconds()
{
    rusage usage{};
    // RUSAGE_SELF covers the whole process, so the encoder's worker threads and the sound tracks'
    // threads count too.
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Sends a frame (nullptr flushes) and drops what comes out; the bytes made are counted.
bool encode(AVCodecContext* encoder, AVFrame* frame, AVPacket* packet, long long& bytes)
{
    if (avcodec_send_frame(encoder, frame) < 0) {
        return false;
    }
    for (;;) {
        const int result = avcodec_receive_packet(encoder, packet);
        // EAGAIN means the encoder wants more input and EOF that a flush is complete. Reading
        // until one of them comes leaves room for the next send, whose refusal would count as a
        // failure above.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return false;
        }
        bytes += packet->size;
        av_packet_unref(packet);
    }
}

// Free callback for the buffer around the mapping. It does nothing because video unmaps the pixels
// itself; passing no callback would make libavutil call its own free on mapped memory.
void keepMapping(void*, uint8_t*) {}

int video(const QStringList& arguments)
{
    // A missing part reads as an empty string and then as 0, so "1920" without a height ends in
    // the size check below.
    const QStringList size = arguments.value(1).split(QLatin1Char('x'));
    vq::recording::SegmentWriterSettings settings;
    settings.width = size.value(0).toInt();
    settings.height = size.value(1).toInt();
    settings.framesPerSecond = arguments.value(2).toInt();
    const double seconds = arguments.value(3).toDouble();
    // I420 has a full luma plane and two chroma planes of a quarter each: 1920x1080 gives 3110400
    // bytes. Both sides must be even for the chroma planes to halve exactly.
    const size_t frameBytes = size_t(settings.width) * settings.height * 3 / 2;
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2
        || settings.framesPerSecond <= 0 || seconds <= 0) {
        std::fprintf(stderr, "vq-encode-floor video: bad size, rate or length\n");
        return 2;
    }
    const int descriptor = open(QFile::encodeName(arguments.value(0)).constData(), O_RDONLY);
    struct stat status {};
    // At least one whole frame is required, which keeps the later i % frames from dividing by
    // zero.
    if (descriptor < 0 || fstat(descriptor, &status) < 0 || size_t(status.st_size) < frameBytes) {
        std::fprintf(stderr, "vq-encode-floor video: no frames in %s\n", qPrintable(arguments.value(0)));
        return 1;
    }
    // A partial frame at the end of the file is left out.
    const int frames = int(size_t(status.st_size) / frameBytes);
    // Mapped and read in before the clock starts: the encoder finds its input as it finds a
    // converted frame in a recording.
    auto* pixels = static_cast<uint8_t*>(
        mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0));
    // The mapping stays valid after its descriptor is closed.
    close(descriptor);
    if (pixels == MAP_FAILED) {
        std::perror("vq-encode-floor video: mmap");
        return 1;
    }
    bool paced = true;
    int gop = 0;
    int threads = 0;
    // Unknown options are passed over, and a count that does not parse becomes 0, which keeps the
    // segment's own value.
    for (const QString& option : arguments.mid(4)) {
        if (option == QLatin1String("--back-to-back")) {
            paced = false;
        } else if (option.startsWith(QLatin1String("--gop="))) {
            gop = option.mid(6).toInt();
        } else if (option.startsWith(QLatin1String("--threads="))) {
            threads = option.mid(10).toInt();
        }
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!encoder) {
        std::fprintf(stderr, "vq-encode-floor video: libx264 is missing\n");
        return 1;
    }
    vq::recording::setUpVideoEncoder(encoder, settings);
    // Overrides go in after the segment's setup, so that they win, and before avcodec_open2, which
    // reads them.
    if (gop > 0) {
        encoder->gop_size = gop;
    }
    if (threads > 0) {
        encoder->thread_count = threads;
    }
    if (avcodec_open2(encoder, codec, nullptr) < 0) {
        std::fprintf(stderr, "vq-encode-floor video: the encoder does not open\n");
        return 1;
    }
    // One counted buffer spans the whole file. The read-only flag tells libavutil that the data
    // may not be changed in place, as the pages are mapped for reading only.
    AVBufferRef* mapping =
        av_buffer_create(pixels, size_t(status.st_size), keepMapping, nullptr, AV_BUFFER_FLAG_READONLY);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // For example, 10 s at 30 a second makes 300 frames; a file of 90 is then gone through three
    // and a third times.
    const int total = int(std::lround(seconds * settings.framesPerSecond));
    long long bytes = 0;
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    bool ok = true;
    for (int i = 0; i < total && ok; ++i) {
        if (paced) {
            // Deadlines count from the start, not from the previous frame, so delays don't add up:
            // frame 15 at 30 a second is due at 0.5 s. A late frame goes out at once.
            std::this_thread::sleep_until(start + std::chrono::duration<double>(double(i) / settings.framesPerSecond));
        }
        // A frame of the mapping by reference, as a recording hands over its pool frames: no copy.
        uint8_t* luma = pixels + size_t(i % frames) * frameBytes;
        // At 1920x1080 the planes start at 0, 2073600 and 2592000 within the frame. Rows have no
        // padding, so the line sizes are the plane widths.
        const size_t lumaBytes = size_t(settings.width) * settings.height;
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = settings.width;
        frame->height = settings.height;
        // Each frame takes its own reference, since the encoder may hold a frame after the unref
        // below.
        frame->buf[0] = av_buffer_ref(mapping);
        frame->data[0] = luma;
        frame->data[1] = luma + lumaBytes;
        frame->data[2] = luma + lumaBytes + lumaBytes / 4;
        frame->linesize[0] = settings.width;
        frame->linesize[1] = frame->linesize[2] = settings.width / 2;
        // Timestamps follow i rather than the position in the file, so they keep rising when the
        // frames start over.
        frame->pts = i;
        ok = encode(encoder, frame, packet, bytes);
        av_frame_unref(frame);
    }
    ok = ok && encode(encoder, nullptr, packet, bytes);
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("video %dx%d@%d threads %d gop %d: cpu %.2f s wall %.2f s frames %d of %d grabbed, %.1f MB\n",
                settings.width, settings.height, settings.framesPerSecond, encoder->thread_count, encoder->gop_size,
                cpu, wall, total, frames, double(bytes) / 1048576.0);
    av_packet_free(&packet);
    av_frame_free(&frame);
    av_buffer_unref(&mapping);
    avcodec_free_context(&encoder);
    // Unmapping comes last: the encoder and the frame may refer to these pixels until they are
    // freed.
    munmap(pixels, size_t(status.st_size));
    return ok ? 0 : 1;
}

// One track: a tone in the encoder's own frames, at their pace.
bool soundTrack(double seconds, long long& bytes)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!encoder) {
        return false;
    }
    vq::recording::setUpSoundEncoder(encoder);
    if (avcodec_open2(encoder, codec, nullptr) < 0) {
        avcodec_free_context(&encoder);
        return false;
    }
    // A frame_size of 0 means that the encoder takes any length; 1024 samples is then used.
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Counted in samples per channel. The last frame is sent whole, so 10 s at 48000 Hz takes 469
    // frames of 1024, slightly more than asked.
    const int64_t total = int64_t(seconds * encoder->sample_rate);
    const auto start = Clock::now();
    bool ok = true;
    for (int64_t at = 0; at < total && ok; at += frameSize) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(double(at) / encoder->sample_rate));
        // The unref at the end of each pass clears these fields, so they are set anew.
        // av_frame_get_buffer sizes the planes from them and must come after.
        frame->nb_samples = frameSize;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int channel = 0; ok && channel < encoder->ch_layout.nb_channels; ++channel) {
            // The fill expects planar floats, one plane per channel; another sample format needs
            // another fill.
            auto* samples = reinterpret_cast<float*>(frame->data[channel]);
            for (int i = 0; i < frameSize; ++i) {
                // The phase comes from the sample's position in the track, so the tone runs on
                // without a jump between frames.
                samples[i] = 0.125f * std::sin(2.0 * M_PI * 440.0 * double(at + i) / encoder->sample_rate);
            }
        }
        // Timestamps count samples: 0, 1024, 2048 and so on for frames of 1024.
        frame->pts = at;
        ok = ok && encode(encoder, frame, packet, bytes);
        av_frame_unref(frame);
    }
    ok = ok && encode(encoder, nullptr, packet, bytes);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    return ok;
}

int sound(const QStringList& arguments)
{
    const int tracks = arguments.value(0).toInt();
    const double seconds = arguments.value(1).toDouble();
    if (tracks <= 0 || seconds <= 0) {
        std::fprintf(stderr, "vq-encode-floor sound: bad track count or length\n");
        return 2;
    }
    std::vector<long long> bytes(size_t(tracks), 0);
    // char rather than bool, because vector<bool> packs its elements into shared bits and the
    // threads write neighbouring ones at the same time. Neither vector may be resized while the
    // threads hold references into it.
    std::vector<char> ok(size_t(tracks), 0);
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < tracks; ++t) {
        // t is captured by value, as the loop changes it while the threads run.
        threads.emplace_back([t, seconds, &bytes, &ok] { ok[size_t(t)] = soundTrack(seconds, bytes[size_t(t)]); });
    }
    for (std::thread& thread : threads) {
        // All tracks must be joined before the clocks, bytes and results are read.
        thread.join();
    }
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    long long all = 0;
    for (long long b : bytes) {
        all += b;
    }
    std::printf("sound %d tracks: cpu %.2f s wall %.2f s, %.1f MB\n", tracks, cpu, wall, double(all) / 1048576.0);
    for (char good : ok) {
        if (!good) {
            std::fprintf(stderr, "vq-encode-floor sound: the encoder failed\n");
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vq::recording::quietLibraries();
    const QStringList arguments = app.arguments().mid(1);
    // The mode and its four required values make five arguments; options follow them.
    if (arguments.value(0) == QLatin1String("video") && arguments.size() >= 5) {
        return video(arguments.mid(1));
    }
    if (arguments.value(0) == QLatin1String("sound") && arguments.size() >= 3) {
        return sound(arguments.mid(1));
    }
    std::fprintf(stderr,
                 "usage: vq-encode-floor video FRAMES.yuv WIDTHxHEIGHT FPS SECONDS [--back-to-back] "
                 "[--gop=N] [--threads=N]\n       vq-encode-floor sound TRACKS SECONDS\n");
    return 2;
}
