#include "RecordingFixture.h"

#include "platform/PlatformError.h"
#include "recording/media/SegmentWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <sys/resource.h>

using namespace vq;
using namespace vq::recording;
using recording::SegmentWriter;
using recording::SegmentWriterSettings;

namespace {

SegmentWriterSettings smallSegment(const QString& path, int audioTracks)
{
    SegmentWriterSettings settings;
    settings.path = path;
    settings.width = 64;
    settings.height = 48;
    settings.framesPerSecond = 30;
    settings.audioTracks = audioTracks;
    settings.encoderThreads = 1;
    return settings;
}

// A frame of noise: it compresses badly, so fragments are large enough to fill a small limit.
void writeNoiseFrame(SegmentWriter& writer, int64_t index, uint32_t& seed)
{
    std::vector<uint8_t> pixels(64 * 48 * 4);
    for (uint8_t& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = uint8_t(seed >> 24);
    }
    writer.writeVideo(pixels.data(), 64 * 4, 64, 48, index);
}

// The first sample from `from` on whose magnitude passes the level.
double onsetSeconds(const std::vector<float>& samples, double from, float level)
{
    for (size_t i = size_t(from * 48000); i < samples.size(); ++i) {
        if (std::abs(samples[i]) > level) {
            return double(i) / 48000;
        }
    }
    return -1;
}

double peak(const std::vector<float>& samples, double from, double to)
{
    float most = 0;
    for (size_t i = size_t(from * 48000); i < std::min(samples.size(), size_t(to * 48000)); ++i) {
        most = std::max(most, std::abs(samples[i]));
    }
    return most;
}

} // namespace

TEST(SegmentWriter, SoundLandsWhereItWasCapturedAndEndsWithThePicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("segment_000.mp4");
    auto writer = SegmentWriter::open(smallSegment(path, 2));
    uint32_t seed = 1;
    for (int f = 0; f < 60; ++f) { // 2 s of picture
        writeNoiseFrame(*writer, f, seed);
    }
    // Track 0: captured from before the first frame (cut there), then a loud burst at 1 s.
    test::writeStampedTone(*writer, 0, -0.25, 0.5);
    test::writeStampedTone(*writer, 0, 1.0, 0.1, true);
    // Track 1: starts late and runs past the picture.
    test::writeStampedTone(*writer, 1, 0.5, 2.0);
    writer->finish();

    EXPECT_EQ(test::playErrors(path).toStdString(), "");
    const QJsonObject info = test::probe(path);
    const std::vector<float> first = test::decodedAudio(path, 0);
    const std::vector<float> second = test::decodedAudio(path, 1);
    // Every track ends where the picture ends (decoding adds the last packet's padding).
    EXPECT_NEAR(test::streamEnd(info, "video"), 2.0, 0.001);
    EXPECT_NEAR(test::streamEnd(info, "audio"), 2.0, 0.001);
    EXPECT_NEAR(first.size() / 48000.0, 2.0, 0.022);
    EXPECT_NEAR(second.size() / 48000.0, 2.0, 0.022);

    EXPECT_GT(peak(first, 0.01, 0.24), 0.2) << "the part captured after the first frame stays";
    EXPECT_LT(peak(first, 0.3, 0.95), 0.01) << "silence where nothing was captured";
    EXPECT_NEAR(onsetSeconds(first, 0.3, 0.5), 1.0, 0.003) << "the burst is where it was captured";
    EXPECT_LT(peak(second, 0.0, 0.45), 0.01);
    EXPECT_NEAR(onsetSeconds(second, 0.0, 0.1), 0.5, 0.003);
    EXPECT_GT(peak(second, 1.9, 1.99), 0.2) << "sound up to the picture's end";
}

TEST(SegmentWriter, AKilledRecordingPlaysUpToItsLastFragment)
{
    // The writer is dropped without finish(), as a kill would leave the file: every fragment that
    // was complete is in it and plays without an error.
    QTemporaryDir dir;
    const QString path = dir.filePath("segment_000.mp4");
    {
        auto writer = SegmentWriter::open(smallSegment(path, 1));
        uint32_t seed = 7;
        for (int f = 0; f < 95; ++f) {
            writeNoiseFrame(*writer, f, seed);
            test::writeStampedTone(*writer, 0, f / 30.0, 1 / 30.0);
        }
    }
    EXPECT_EQ(test::playErrors(path).toStdString(), "");
    const QJsonObject info = test::probe(path);
    EXPECT_NEAR(test::streamEnd(info, "video"), 3.0, 0.001) << "three whole one-second fragments";
    // Sound is muxed as it comes while the picture waits for its encoder, so the last fragment
    // holds sound up to where the picture was when the fragment closed: never less than the
    // picture, at most what was written.
    EXPECT_EQ(test::streamCount(info, "audio"), 1);
    EXPECT_GE(test::streamEnd(info, "audio"), 3.0 - 1024 / 48000.0);
    EXPECT_LE(test::streamEnd(info, "audio"), 95 / 30.0 + 1024 / 48000.0);

    // Killed a tenth of a second in: the first fragment is cut as soon as picture and sound have
    // their first packets, so even this plays.
    const QString early = dir.filePath("segment_001.mp4");
    {
        auto writer = SegmentWriter::open(smallSegment(early, 1));
        uint32_t seed = 9;
        for (int f = 0; f < 3; ++f) {
            writeNoiseFrame(*writer, f, seed);
        }
        test::writeStampedTone(*writer, 0, 0.0, 0.1);
    }
    EXPECT_EQ(test::playErrors(early).toStdString(), "");
    const QJsonObject earlyInfo = test::probe(early);
    EXPECT_EQ(test::streamCount(earlyInfo, "video"), 1);
    EXPECT_EQ(test::streamCount(earlyInfo, "audio"), 1);
    EXPECT_GT(test::probedDuration(earlyInfo), 0.0);
}

TEST(SegmentWriter, SoundThatComesLateNeitherHoldsTheFirstFragmentNorLosesItsPlace)
{
    // An idle sound server hands out its first sound a second late or more. The picture must not
    // wait for it: the first fragment reaches the disk as soon as there is a quarter of a second of
    // picture, and the late sound still lands where it was captured.
    QTemporaryDir dir;
    const QString path = dir.filePath("segment_000.mp4");
    auto writer = SegmentWriter::open(smallSegment(path, 2));
    uint32_t seed = 5;
    for (int f = 0; f < 20; ++f) { // two thirds of a second, no sound on either track
        writeNoiseFrame(*writer, f, seed);
    }
    // The input: the sound source stays silent for a while as the picture goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writeNoiseFrame(*writer, 20, seed);
    writer->waitForEncoder();

    // What a kill now would leave: both sound tracks and the picture, playing cleanly.
    const QString killed = dir.filePath("killed.mp4");
    ASSERT_TRUE(QFile::copy(path, killed));
    EXPECT_EQ(test::playErrors(killed).toStdString(), "");
    const QJsonObject killedInfo = test::probe(killed);
    EXPECT_EQ(test::streamCount(killedInfo, "video"), 1);
    EXPECT_EQ(test::streamCount(killedInfo, "audio"), 2);
    EXPECT_GE(test::streamEnd(killedInfo, "video"), 0.25);

    test::writeStampedTone(*writer, 0, 0.5, 0.1, true); // the late sound, captured at 0.5 s
    for (int f = 21; f < 30; ++f) {
        writeNoiseFrame(*writer, f, seed);
    }
    writer->finish();
    EXPECT_EQ(test::playErrors(path).toStdString(), "");
    const std::vector<float> first = test::decodedAudio(path, 0);
    const std::vector<float> second = test::decodedAudio(path, 1);
    EXPECT_LT(peak(first, 0.0, 0.49), 0.01);
    EXPECT_NEAR(onsetSeconds(first, 0.0, 0.5), 0.5, 0.003) << "the late sound is where it was captured";
    EXPECT_LT(peak(second, 0.0, 1.0), 0.01) << "a track that never had sound is silent throughout";
    EXPECT_NEAR(second.size() / 48000.0, 1.0, 0.022);
}

TEST(SegmentWriter, AFullDiskIsReportedWithinAFragmentAndKeepsTheWholeOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("segment_000.mp4");
    auto writer = SegmentWriter::open(smallSegment(path, 1));

    // The file may not grow past the limit: writes beyond it fail (EFBIG) as on a full disk.
    constexpr rlim_t kLimit = 400 * 1024;
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = kLimit;
    setrlimit(RLIMIT_FSIZE, &limited);
    std::optional<platform::PlatformError> failure;
    int64_t frames = 0;
    uint32_t seed = 3;
    for (; frames < 30 * 60 && !failure; ++frames) {
        try {
            writeNoiseFrame(*writer, frames, seed);
            if (frames % 3 == 0) {
                test::writeStampedTone(*writer, 0, frames / 30.0, 0.1);
            }
        } catch (const platform::PlatformError& error) {
            failure = error;
        }
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    ASSERT_TRUE(failure.has_value()) << "the limit was never reached";
    EXPECT_EQ(failure->domain(), platform::kFileErrorDomain);
    EXPECT_EQ(failure->code(), EFBIG) << failure->description().toStdString();
    EXPECT_THROW(writer->finish(), platform::PlatformError);
    writer.reset();

    EXPECT_LE(QFileInfo(path).size(), qint64(kLimit));
    EXPECT_EQ(test::playErrors(path).toStdString(), "") << "cut back to its last whole fragment";
    const double kept = test::probedDuration(test::probe(path));
    EXPECT_GE(kept, 1.0);
    // Reported at the end of the fragment that did not fit, give or take the frames queued for
    // the encoder (half a second).
    EXPECT_LE(frames / 30.0 - kept, 1.0 + 0.5 + 0.1) << frames << " frames given, " << kept << " s kept";
}

// Only a positive count overrides the encoder's threads: an empty or unreadable value leaves the
// choice by pixel rate, as if the variable were not set.
TEST(SegmentWriter, EncoderThreadsFollowAPositiveOverrideOnly)
{
    const QByteArray kept = qgetenv("VORQUELL_ENCODER_THREADS");
    const auto restore = qScopeGuard([&] { qputenv("VORQUELL_ENCODER_THREADS", kept); });
    qunsetenv("VORQUELL_ENCODER_THREADS");
    const int chosen = encoderThreadsFor(2560, 1440, 60);
    for (const char* value : {"", "0", "-3", "four"}) {
        qputenv("VORQUELL_ENCODER_THREADS", value);
        EXPECT_EQ(encoderThreadsFor(2560, 1440, 60), chosen) << value;
    }
    qputenv("VORQUELL_ENCODER_THREADS", "3");
    EXPECT_EQ(encoderThreadsFor(2560, 1440, 60), 3);
    EXPECT_EQ(defaultEncoderThreads(), 3);
}
