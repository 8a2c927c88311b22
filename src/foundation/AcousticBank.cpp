/*
 * Turns a table of pulse settings into finished WAV bytes. A request for an event's sound looks in
 * the cache first; on a miss the event's recipe is synthesised into doubles, faded, normalised,
 * quantised and put behind a 44-byte header. Everything up to the finished bytes is static and
 * depends on the recipe alone, so a cleared cache refills with identical data. The cache is the
 * only state and has no lock, so one bank must stay on one thread.
 */
#include "foundation/AcousticBank.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vq::foundation {

namespace {

constexpr double kDelta = 1.0 / AcousticBank::sampleRate;
// Keeps the buffer non-empty for a zero or tiny length, which front(), back() and the fade in
// render rely on.
constexpr qsizetype kMinimumSamples = 64;
constexpr double kPeakTarget = 0.84;
constexpr double kFullScale = 32'767.0;
constexpr double kChirpTimeConstant = 0.0035;
constexpr quint64 kNoiseSeed = 0x564F5251; // "VORQ", the first letter most significant

// Rounds to the nearest sample: 18 ms is 793.8, so 794 samples.
qsizetype samplesFor(double ms)
{
    return static_cast<qsizetype>(std::round(ms / 1000.0 * AcousticBank::sampleRate));
}

// WAV stores its numbers least significant byte first, whatever the host's order.
void appendLE32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLE16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

using P = AcousticBank::Pulse;

} // namespace

// The lookup result is used without a check, so an event added to the enum needs an entry here as
// well.
const AcousticBank::Recipe& AcousticBank::recipe(FeedbackEvent event)
{
    //                                      start  freq     tone  level ratio pLvl  pDecay noise nDecay cutoff attack
    //                                      chirp
    static const QHash<FeedbackEvent, Recipe> recipes{
        {FeedbackEvent::capture,
         {52,
          12,
          {P{0, 430, 4.8, 0.64, 3.9, 0.34, 2.6, 0.54, 2.2, 4200, 0.7, 0.022},
           P{18, 340, 6.2, 0.56, 3.65, 0.28, 3.4, 0.42, 2.8, 3000, 0.9, 0.02}}}},
        {FeedbackEvent::copy,
         {38,
          7,
          {P{0, 1174.66, 5.2, 0.62, 2.0, 0.18, 1.872, 0.14, 1.5, 2800, 1.0, 0.015},
           P{11, 1567.98, 8.4, 0.84, 1.5, 0.22, 3.024, 0.14, 1.6, 3000, 1.0, 0.015}}}},
        {FeedbackEvent::save,
         {68,
          8,
          {P{0, 659.25, 13.5, 0.66, 2.0, 0.2, 5.0, 0.12, 2.0, 1800, 1.5, 0.008},
           P{22, 987.77, 17.5, 0.86, 2.0, 0.22, 6.5, 0.12, 2.0, 2200, 1.5, 0.008}}}},
        {FeedbackEvent::discard, {44, 11, {P{0, 295, 10.5, 0.86, 1.49, 0.22, 4.4, 0.26, 4.2, 920, 1.8, 0.025}}}},
        {FeedbackEvent::undo,
         {34,
          9,
          {P{0, 780, 5.0, 0.7, 1.5, 0.16, 1.8, 0.14, 1.8, 1800, 1.2, 0.015},
           P{10, 550, 7.4, 0.82, 1.5, 0.14, 2.664, 0.1, 1.8, 1400, 1.3, 0.015}}}},
        {FeedbackEvent::redo,
         {34,
          10,
          {P{0, 590, 5.0, 0.68, 1.5, 0.16, 1.8, 0.12, 1.7, 1800, 1.2, 0.015},
           P{10, 840, 7.4, 0.84, 1.5, 0.2, 2.664, 0.15, 1.7, 2300, 1.2, 0.015}}}},
        {FeedbackEvent::commit, {42, 6, {P{0, 880, 10.5, 0.74, 1.5, 0.42, 6.2, 0.14, 1.9, 2400, 1.4, 0.01}}}},
        {FeedbackEvent::recordStart,
         {72,
          13,
          {P{0, 783.99, 14.5, 0.66, 2.0, 0.16, 5.0, 0.1, 1.8, 1900, 1.8, 0.006},
           P{24, 1046.5, 19.0, 0.86, 2.0, 0.18, 6.0, 0.1, 1.8, 2200, 1.8, 0.006}}}},
        {FeedbackEvent::recordStop,
         {72,
          14,
          {P{0, 987.77, 13.5, 0.7, 2.0, 0.15, 4.8, 0.1, 1.8, 2000, 1.8, 0.006},
           P{24, 739.99, 19.0, 0.84, 2.0, 0.14, 5.8, 0.09, 1.8, 1700, 1.8, 0.006}}}},
        {FeedbackEvent::toggleOn,
         {34,
          4,
          {P{0, 760, 4.6, 0.62, 2.0, 0.18, 1.656, 0.14, 1.6, 2000, 1.1, 0.015},
           P{10.5, 1080, 6.2, 0.88, 2.0, 0.22, 2.232, 0.16, 1.7, 2500, 1.1, 0.015}}}},
        {FeedbackEvent::toggleOff,
         {32,
          5,
          {P{0, 900, 4.4, 0.7, 2.0, 0.16, 1.584, 0.14, 1.6, 2000, 1.1, 0.015},
           P{10, 630, 5.8, 0.78, 2.0, 0.14, 2.088, 0.1, 1.6, 1600, 1.2, 0.015}}}},
        {FeedbackEvent::tap, {18, 1, {P{0, 1420, 4.2, 0.78, 2.0, 0.24, 1.7, 0.18, 1.8, 2500, 1.1, 0.014}}}},
        {FeedbackEvent::toolSelect, {24, 2, {P{0, 930, 6.2, 0.86, 1.58, 0.34, 2.4, 0.2, 2.1, 2100, 1.3, 0.018}}}},
        {FeedbackEvent::adjust, {15, 3, {P{0, 2160, 2.9, 0.76, 1.58, 0.2, 1.2, 0.16, 1.3, 3200, 0.85, 0.012}}}},
        {FeedbackEvent::failure,
         {64,
          15,
          {P{0, 240, 10.5, 0.8, 1.5, 0.2, 4.0, 0.16, 3.0, 850, 1.6, 0.02},
           P{24, 210, 12.5, 0.86, 1.5, 0.18, 4.5, 0.14, 3.0, 750, 1.6, 0.02}}}},
    };
    return recipes.find(event).value();
}

// Adds the pulses into one buffer, each running from its start to the end of the sound, so later
// pulses overlap the tails of earlier ones.
std::vector<double> AcousticBank::synthesize(const Recipe& recipe)
{
    const qsizetype count = std::max(samplesFor(recipe.lengthMs), kMinimumSamples);
    std::vector<double> buffer(static_cast<size_t>(count), 0.0);
    // xorshift noise; its state runs on from one pulse to the next.
    quint64 x = (kNoiseSeed << 8) + recipe.noiseIndex;
    constexpr double twoPi = 2.0 * std::numbers::pi;
    for (const Pulse& pulse : recipe.pulses) {
        const qsizetype s0 = std::max<qsizetype>(samplesFor(pulse.startMs), 0);
        // A pulse that would start past the end adds nothing and draws no noise, so it leaves the
        // generator's state alone.
        if (s0 >= count) {
            continue;
        }
        // The lower bounds keep the exponentials below from dividing by zero when a decay is given
        // as 0.
        const double tau1 = std::max(pulse.toneDecayMs / 1000.0, 0.0005);
        const double tau2 = std::max(pulse.partialDecayMs / 1000.0, 0.0004);
        const double tau3 = std::max(pulse.noiseDecayMs / 1000.0, 0.0004);
        // Attack length in samples; at least 1, because the envelope divides by it.
        const double attack = std::max(pulse.attackMs / 1000.0 * sampleRate, 1.0);
        // Smoothing factor of a one-pole low-pass, dt / (RC + dt) with RC = 1 / (2 pi cutoff): a
        // cutoff of 2500 Hz gives about 0.26.
        const double alpha = kDelta / (1.0 / (twoPi * std::max(pulse.noiseCutoff, 120.0)) + kDelta);
        double phase1 = 0.0, phase2 = 0.0, p1 = 0.0, p2 = 0.0;
        for (qsizetype i = s0; i < count; ++i) {
            const double k = static_cast<double>(i - s0);
            const double t = k * kDelta;
            // A raised cosine from 0 to 1 over the attack, so a pulse entering over another one
            // makes no step.
            const double envelope = k < attack ? (1.0 - std::cos(std::numbers::pi * k / attack)) / 2.0 : 1.0;
            // The glide starts at frequency * (1 + chirp) and settles on frequency: 1420 Hz with
            // 0.014 begins near 1440 Hz.
            const double f = pulse.frequency * (1.0 + pulse.chirp * std::exp(-t / kChirpTimeConstant));
            // Phases are summed sample by sample because the frequency changes; multiplying the
            // current frequency by t would bend the pitch wrongly.
            phase2 += pulse.partialRatio * f * twoPi * kDelta;
            phase1 += f * twoPi * kDelta;
            const double tone =
                std::sin(phase1) * std::exp(-t / tau1) + pulse.partialLevel * std::sin(phase2) * std::exp(-t / tau2);
            x ^= x >> 12;
            x ^= x << 25;
            x ^= x >> 27;
            // Maps the low 16 bits from 0...65535 onto -1...1.
            const double white = static_cast<double>(x % 65536) / 32767.5 - 1.0;
            // Two equal low-pass stages in a row, the second fed by the first, for a steeper
            // roll-off than one gives.
            p1 += (white - p1) * alpha;
            p2 += (p1 - p2) * alpha;
            const double noise = pulse.noiseLevel * p2 * std::exp(-t / tau3);
            buffer[static_cast<size_t>(i)] += (tone + noise) * envelope * pulse.level;
        }
    }
    return buffer;
}

// The steps depend on their order: the peak is measured after the fade, so the gain fits what is
// really written.
QByteArray AcousticBank::render(const Recipe& recipe)
{
    std::vector<double> buffer = synthesize(recipe);
    const qsizetype count = static_cast<qsizetype>(buffer.size());
    const qsizetype nominal = samplesFor(recipe.lengthMs);

    // Fade the tail to exactly zero on the last sample.
    const qsizetype fade = nominal > 530 ? 176 : count / 3;
    // The factor reaches 0 at j = fade - 1, where the cosine is -1. At 530 samples a third is also
    // 176, so the two fade lengths meet without a jump.
    for (qsizetype j = 0; j < fade; ++j) {
        buffer[static_cast<size_t>(count - fade + j)] *=
            (1.0 + std::cos(std::numbers::pi * double(j + 1) / double(fade))) / 2.0;
    }
    buffer.front() = 0.0;
    buffer.back() = 0.0;

    double peak = 0.0;
    for (double v : buffer) {
        peak = std::max(peak, std::abs(v));
    }
    // Every audible sound peaks at 0.84 of full scale, so a pulse's level only weighs it against
    // the others in its recipe; loudness between events comes from the player's volume. A
    // near-silent buffer keeps gain 1 rather than dividing by almost nothing.
    const double gain = peak > 0.0001 ? kPeakTarget / peak : 1.0;

    QByteArray wav;
    const quint32 dataSize = static_cast<quint32>(2 * count);
    wav.reserve(44 + dataSize);
    wav.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 794 samples make 1588 data bytes, 1624 here
    // and 1632 in total.
    appendLE32(wav, 36 + dataSize);
    wav.append("WAVE");
    wav.append("fmt ");
    appendLE32(wav, 16);
    appendLE16(wav, 1); // PCM
    appendLE16(wav, 1); // mono
    appendLE32(wav, sampleRate);
    // Bytes per second, then bytes per sample frame and bits per sample; all three must change
    // together with the sample format.
    appendLE32(wav, sampleRate * 2);
    appendLE16(wav, 2);
    appendLE16(wav, 16);
    wav.append("data");
    appendLE32(wav, dataSize);
    for (double sample : buffer) {
        const double v = sample * gain;
        // The scale is symmetric, so -1 becomes -32767. The cast goes through qint16 first to keep
        // the sign's bit pattern.
        const double quantised = v >= 1.0 ? kFullScale : std::round(std::max(v, -1.0) * kFullScale);
        appendLE16(wav, static_cast<quint16>(static_cast<qint16>(quantised)));
    }
    return wav;
}

// The returned QByteArray shares its data with the cache and stays valid after clear().
QByteArray AcousticBank::soundData(FeedbackEvent event)
{
    auto it = m_cache.find(event);
    if (it == m_cache.end()) {
        it = m_cache.insert(event, render(recipe(event)));
    }
    return it.value();
}

} // namespace vq::foundation
