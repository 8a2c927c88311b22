/*
 * Checks how sound blocks become a meter level from 0 to 1, first in separate steps and then
 * through the meter. RMS scaling, block reading, smoothing and decay are tested alone, and the
 * meter tests expect products of the same figures. Scoped guards install the fake clock and
 * capture backend before a meter uses them, and the tests move the time themselves.
 */
#include "platform/FakeClock.h"
#include "recording/audio/AudioLevel.h"
#include "recording/audio/RecordingAudioMeter.h"
#include "recording/capture/FakeCaptureBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vq;
using namespace vq::recording;

namespace {

// A block whose RMS is rms: a square wave of that amplitude.
std::vector<float> squareBlock(std::size_t count, float rms)
{
    // Every square is rms * rms, so the RMS is the same even when only every fourth sample, always
    // -rms, is read.
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = i % 2 ? rms : -rms;
    }
    return samples;
}

} // namespace

TEST(AudioLevel, ScaleFromRMS)
{
    struct Case {
        double rms, level;
    };
    // The expected levels lie on a straight line in decibels, from 0 at about -52 dB to 1 at about
    // -6 dB, and are clamped beyond it. An RMS of 0.1 is -20 dB: (52 - 20) / 46 = 0.6957.
    for (const Case& c : {Case{0.0, 0.0}, Case{0.000001, 0.0}, Case{NAN, 0.0}, Case{INFINITY, 0.0}, Case{0.01, 0.2609},
                          Case{0.1, 0.6957}, Case{0.5012, 1.0}, Case{1.0, 1.0}, Case{0.0025, 0.0}}) {
        EXPECT_NEAR(levelFromRMS(c.rms), c.level, 0.0005) << "rms " << c.rms;
    }
}

TEST(AudioLevel, BlocksReadAtMostAboutTwoHundredFiftySixSamplesOfTheFirstChannel)
{
    // 1024 floats: every fourth is read. Loud samples only between those positions do not count.
    std::vector<float> sparse(1024, 0.0f);
    for (std::size_t i = 0; i < sparse.size(); ++i) {
        sparse[i] = i % 4 ? 1.0f : 0.1f;
    }
    EXPECT_NEAR(audioLevel(sparse.data(), sparse.size()), 0.6957, 0.0005);
    // 256 16-bit samples: every one is read.
    std::vector<std::int16_t> full(256, 3277); // 0.1
    EXPECT_NEAR(audioLevel(full.data(), full.size()), 0.6957, 0.001);
    // Interleaved stereo: the right channel is not read.
    std::vector<std::int16_t> stereo(512);
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        stereo[i] = i % 2 ? 32767 : 0;
    }
    EXPECT_EQ(audioLevel(stereo.data(), stereo.size(), 2), 0.0);
    // Non-finite samples are skipped; nothing usable reads 0.
    std::vector<float> broken{NAN, INFINITY, NAN};
    EXPECT_EQ(audioLevel(broken.data(), broken.size()), 0.0);
    EXPECT_EQ(audioLevel(static_cast<const float*>(nullptr), 0), 0.0);
}

TEST(AudioLevel, SmoothingRisesFastAndFallsSlowly)
{
    struct Case {
        AudioLevelSource source;
        double stored, x, expected;
    };
    // Each step covers a fixed share of the distance from stored to x: system 0.7 up and 0.26
    // down, microphone 0.72 up and 0.28 down.
    for (const Case& c :
         {Case{AudioLevelSource::system, 0, 1, 0.7}, Case{AudioLevelSource::system, 1, 0, 0.74},
          Case{AudioLevelSource::microphone, 0, 1, 0.72}, Case{AudioLevelSource::microphone, 1, 0, 0.72},
          Case{AudioLevelSource::system, 0.5, 0.5, 0.5}}) {
        EXPECT_NEAR(smoothAudioLevel(c.source, c.stored, c.x), c.expected, 1e-9);
    }
}

TEST(AudioLevel, DecayAfterTheLastUpdate)
{
    struct Case {
        double age, factor;
    };
    // The factor stays 1 up to 0.12 s, then falls linearly to 0 at 0.5 s: at 0.3 s it is (0.5 -
    // 0.3) / 0.38 = 0.5263.
    for (const Case& c :
         {Case{-1, 1}, Case{0, 1}, Case{0.119, 1}, Case{0.12, 1}, Case{0.3, 0.5263}, Case{0.5, 0}, Case{2, 0}}) {
        EXPECT_NEAR(audioLevelDecay(c.age), c.factor, 0.0005) << "age " << c.age;
    }
}

TEST(RecordingAudioMeter, LevelsDecayOnTheClock)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    RecordingAudioMeter meter;
    EXPECT_EQ(meter.levels(), std::make_pair(0.0, 0.0));
    meter.ingestSystemLevel(1.0);
    meter.ingestMicrophoneLevel(1.0);
    EXPECT_NEAR(meter.levels().first, 0.7, 1e-9);
    EXPECT_NEAR(meter.levels().second, 0.72, 1e-9);
    clock->advance(0.3);
    EXPECT_NEAR(meter.levels().first, 0.7 * 0.5263, 0.001);
    // The age is now 0.5 s, where the factor reaches 0.
    clock->advance(0.2);
    EXPECT_EQ(meter.levels(), std::make_pair(0.0, 0.0));
}

TEST(RecordingAudioMeter, MicrophonePreviewFeedsTheLevelUntilStopped)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    auto backend = std::make_shared<recording::FakeCaptureBackend>();
    platform::ScopedService<platform::CaptureBackend> backendGuard(backend);
    const std::vector<float> tone = squareBlock(1024, 0.1f);

    RecordingAudioMeter meter;
    meter.startMicrophonePreview();
    // A second start must not open another tap.
    meter.startMicrophonePreview();
    EXPECT_EQ(backend->openTaps(), 1);
    backend->feedMicrophone(tone.data(), tone.size());
    // RMS 0.1 scales to 0.6957, and the first rise from 0 covers 0.72 of that.
    EXPECT_NEAR(meter.levels().second, 0.72 * 0.6957, 0.001);
    // Stopping drops the level at once, and later blocks reach nothing.
    meter.stopMicrophonePreview();
    EXPECT_EQ(backend->openTaps(), 0);
    backend->feedMicrophone(tone.data(), tone.size());
    // The clock has not been advanced, so this 0 comes from stopping, not from decay.
    EXPECT_EQ(meter.levels().second, 0.0);

    // No microphone, or a launch argument beginning with "--": no preview.
    RecordingAudioMeter traced({QStringLiteral("vorquell"), QStringLiteral("--trace")});
    traced.startMicrophonePreview();
    EXPECT_FALSE(traced.microphonePreviewRunning());
    backend->setMicrophoneAvailable(false);
    meter.startMicrophonePreview();
    EXPECT_FALSE(meter.microphonePreviewRunning());
}
