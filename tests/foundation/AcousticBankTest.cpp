/*
 * Checks the WAV data of the feedback sounds and the cache in front of it. A recipe goes through
 * AcousticBank::render() into a byte array with a 44-byte header and 16-bit samples, which the
 * helpers here read back as little-endian numbers. Pulse timing is checked on the doubles that
 * synthesize() returns. Rendering needs no object and gives repeatable bytes, so whole arrays can
 * be compared; an AcousticBank object adds the cache per event.
 */
#include "foundation/AcousticBank.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vq::foundation::AcousticBank;
using vq::foundation::FeedbackEvent;

// Reads without a bounds check, so the caller must know that four bytes exist at the offset.
quint32 u32(const QByteArray& wav, int offset)
{
    return qFromLittleEndian<quint32>(wav.constData() + offset);
}

quint16 u16(const QByteArray& wav, int offset)
{
    return qFromLittleEndian<quint16>(wav.constData() + offset);
}

QList<qint16> samplesOf(const QByteArray& wav)
{
    QList<qint16> samples;
    // Samples start after the 44 header bytes; testing i + 1 keeps the two-byte read inside an
    // array of odd size.
    for (qsizetype i = 44; i + 1 < wav.size(); i += 2) {
        samples.append(qFromLittleEndian<qint16>(wav.constData() + i));
    }
    return samples;
}

TEST(AcousticBank, EverySoundIsAWellFormedNormalisedMonoWav)
{
    const struct {
        FeedbackEvent event;
        int samples; // round(length / 1000 x 44,100)
    } cases[] = {
        {FeedbackEvent::capture, 2293},    {FeedbackEvent::copy, 1676},        {FeedbackEvent::save, 2999},
        {FeedbackEvent::discard, 1940},    {FeedbackEvent::undo, 1499},        {FeedbackEvent::redo, 1499},
        {FeedbackEvent::commit, 1852},     {FeedbackEvent::recordStart, 3175}, {FeedbackEvent::recordStop, 3175},
        {FeedbackEvent::toggleOn, 1499},   {FeedbackEvent::toggleOff, 1411},   {FeedbackEvent::tap, 794},
        {FeedbackEvent::toolSelect, 1058}, {FeedbackEvent::adjust, 662},       {FeedbackEvent::failure, 2822},
    };
    // Ties the table to the list of events: an event added there without a row here stops the
    // test.
    ASSERT_EQ(std::size(cases), vq::foundation::allFeedbackEvents.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        const QByteArray wav = AcousticBank::render(AcousticBank::recipe(c.event));
        // Has to stop on a wrong size, because the reads below assume a full header and at least
        // one sample. Capture gives 44 + 2 x 2,293 = 4,630 bytes.
        ASSERT_EQ(wav.size(), 44 + 2 * c.samples);
        EXPECT_EQ(wav.left(4), "RIFF");
        EXPECT_EQ(u32(wav, 4), 36u + 2 * c.samples);
        EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32(wav, 16), 16u);
        EXPECT_EQ(u16(wav, 20), 1); // PCM
        EXPECT_EQ(u16(wav, 22), 1); // mono
        EXPECT_EQ(u32(wav, 24), 44'100u);
        EXPECT_EQ(u32(wav, 28), 88'200u);
        EXPECT_EQ(u16(wav, 32), 2);
        EXPECT_EQ(u16(wav, 34), 16);
        EXPECT_EQ(wav.mid(36, 4), "data");
        EXPECT_EQ(u32(wav, 40), 2u * c.samples);

        const QList<qint16> samples = samplesOf(wav);
        // Both ends rest at zero, so that playback starts and stops without a jump that would be
        // heard as a click.
        EXPECT_EQ(samples.first(), 0);
        EXPECT_EQ(samples.last(), 0);
        int peak = 0;
        for (qint16 s : samples) {
            peak = std::max(peak, std::abs(int(s)));
            EXPECT_GE(s, -32'767);
        }
        // 32,767 x 0.84 = 27,524.28, stored as 27,524.
        EXPECT_EQ(peak, 27'524); // 0.84 of full scale
        // The same seed gives the same bytes on every render.
        EXPECT_EQ(AcousticBank::render(AcousticBank::recipe(c.event)), wav);
    }
}

TEST(AcousticBank, AdjustIsTheShortestSound)
{
    const QByteArray wav = AcousticBank::render(AcousticBank::recipe(FeedbackEvent::adjust));
    // 662 samples of 2 bytes make 1,324; the RIFF size adds the 36 header bytes that follow its
    // own field.
    EXPECT_EQ(wav.size(), 44 + 1'324);
    EXPECT_EQ(u32(wav, 40), 1'324u);
    EXPECT_EQ(u32(wav, 4), 1'360u);
}

TEST(AcousticBank, TheSecondPulseOfCaptureStartsAtSample794)
{
    const AcousticBank::Recipe& full = AcousticBank::recipe(FeedbackEvent::capture);
    // A copy, because recipe() hands out a const reference.
    AcousticBank::Recipe firstOnly = full;
    firstOnly.pulses.removeLast();
    const std::vector<double> both = AcousticBank::synthesize(full);
    const std::vector<double> first = AcousticBank::synthesize(firstOnly);
    ASSERT_EQ(both.size(), first.size());
    for (size_t i = 0; i <= 794; ++i) { // at its first sample the attack envelope is still 0
        ASSERT_EQ(both[i], first[i]) << i;
    }
    EXPECT_NE(both[795], first[795]);
}

TEST(AcousticBank, ShortAndSilentRecipesKeepTheMinimumBufferAndNoGain)
{
    // 1 ms would be 44 samples: the buffer still holds 64, faded over a third of them.
    const AcousticBank::Recipe silent{1, 0, {}};
    // 64 samples x 2 bytes = 128. Without pulses the peak is 0, so there is nothing to scale and
    // each sample stays 0.
    const QByteArray wav = AcousticBank::render(silent);
    EXPECT_EQ(u32(wav, 40), 128u);
    for (qint16 s : samplesOf(wav)) {
        EXPECT_EQ(s, 0);
    }
    // A pulse that starts after the end contributes nothing.
    const AcousticBank::Recipe late{10, 0, {{20, 440, 5, 1, 2, 0.2, 2, 0.1, 1, 2000, 1, 0.01}}};
    for (double v : AcousticBank::synthesize(late)) {
        EXPECT_EQ(v, 0.0);
    }
}

TEST(AcousticBank, CachesEachEventUntilCleared)
{
    AcousticBank bank;
    const QByteArray first = bank.soundData(FeedbackEvent::copy);
    // The repeated request must not add an entry: copy and tap make 2.
    bank.soundData(FeedbackEvent::copy);
    bank.soundData(FeedbackEvent::tap);
    EXPECT_EQ(bank.cachedCount(), 2);
    bank.clear();
    EXPECT_EQ(bank.cachedCount(), 0);
    EXPECT_EQ(bank.soundData(FeedbackEvent::copy), first);
}

} // namespace
