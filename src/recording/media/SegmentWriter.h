#pragma once

#include "platform/CaptureStream.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct AVCodecContext;
struct AVFrame;

namespace vq::recording {

struct SegmentWriterSettings {
    QString path;
    int width = 0; // encoded size, even
    int height = 0;
    int framesPerSecond = 30;
    platform::VideoCodec codec = platform::VideoCodec::h264;
    int audioTracks = 0; // 0, 1 or 2: each is 48 kHz stereo
    // Encoder threads; 0 picks them by the pixel rate (encoderThreadsFor).
    int encoderThreads = 0;
};

// The writer settings a capture configuration asks for.
SegmentWriterSettings segmentWriterSettings(const platform::CaptureStreamConfiguration& configuration);

// Sets an allocated, unopened libx264 or libx265 context up as a segment's video encoder: size,
// rate, keyframe interval, threads, preset and quality (the encoding benchmark uses it too).
void setUpVideoEncoder(AVCodecContext* video, const SegmentWriterSettings& settings);
// Sets an allocated, unopened AAC context up as a segment's sound encoder (48 kHz stereo).
void setUpSoundEncoder(AVCodecContext* sound);

// Encodes one segment into a fragmented MP4: a keyframe every second starts a fragment, and each
// fragment reaches the file as soon as it is complete, so a killed process leaves a file that
// plays up to its last fragment, and a full disk is reported within about a second with the file
// cut back to its last whole fragment. Video and audio may be written from different threads.
// Frame indexes and sound stamps count from the segment's first frame on one clock; every sound
// track ends exactly where the picture ends.
class SegmentWriter {
public:
    // Opens the file and the encoders; throws PlatformError.
    static std::unique_ptr<SegmentWriter> open(const SegmentWriterSettings& settings);
    ~SegmentWriter();
    SegmentWriter(const SegmentWriter&) = delete;
    SegmentWriter& operator=(const SegmentWriter&) = delete;

    // One frame of 32-bit BGRX pixels, converted and scaled to the encoded size here and encoded
    // on the writer's own thread; frameIndex counts frame periods since the start (gaps are
    // dropped frames). A frame that finds all the encoder's frames taken waits for one, until
    // dropAfter when given: then it is dropped (false). Throws PlatformError.
    bool writeVideo(const uint8_t* bgrx, int stride, int width, int height, int64_t frameIndex,
                    std::optional<std::chrono::steady_clock::time_point> dropAfter = std::nullopt);
    // Interleaved signed 16-bit stereo samples at 48 kHz, in order. capturedAt: when the first of
    // them was captured, in seconds after the first frame (negative: before it, and cut); without
    // it they follow the track's previous samples. Throws PlatformError.
    void writeAudio(int track, const int16_t* samples, int frames, std::optional<double> capturedAt = std::nullopt);
    // Waits until the encoder has taken every frame given so far (it may hold a few back itself).
    void waitForEncoder();
    // Flushes the encoders and closes the file; throws PlatformError. Called once.
    void finish();

    int64_t framesWritten() const;

private:
    // Scales and converts with libswscale (capture and encoded sizes differ).
    void scale(const uint8_t* bgrx, int stride, int width, int height, AVFrame* frame);

    struct Impl;
    explicit SegmentWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

// FFmpeg reports only errors (its progress lines would flood the log).
void quietLibraries();

// Converted frames that may wait for the encoder: about half a second, within 96 MiB, at least 3.
int framePoolSize(int width, int height, int framesPerSecond);

// Encoder threads when not set: one per hardware thread, 1 to 16 (VORQUELL_ENCODER_THREADS
// overrides). On a busy machine fewer frame threads fall behind at 2560x1440 and 60 a second.
int defaultEncoderThreads();

// A video encoder's threads when not set: as many as its pixel rate needs (at least 2), at most
// defaultEncoderThreads(); VORQUELL_ENCODER_THREADS sets them all.
int encoderThreadsFor(int width, int height, int framesPerSecond);

} // namespace vq::recording
