/*
 * Turns raw audio samples into a meter level from 0 to 1. Both sample formats share one RMS loop,
 * whose result is mapped through decibels. Smoothing and age decay are separate stateless steps,
 * so the caller keeps the stored level.
 */
#include "recording/audio/AudioLevel.h"

#include <algorithm>
#include <cmath>

namespace vq::recording {

namespace {

template <typename Sample, typename Scale>
double levelOf(const Sample* samples, std::size_t count, std::size_t channels, Scale scale)
{
    if (!samples || count == 0 || channels == 0) {
        return 0.0;
    }
    // Only the first channel: interleaved frames step by the channel count.
    const std::size_t frames = count / channels;
    if (frames == 0) {
        return 0.0;
    }
    // Bounds the work to at most 511 frames: 1000 frames give stride 3 and 334 reads.
    const std::size_t stride = frames >= 256 ? frames / 256 : 1;
    double sum = 0.0;
    std::size_t used = 0;
    for (std::size_t frame = 0; frame < frames; frame += stride) {
        const double value = scale(samples[frame * channels]);
        // One NaN or infinity would spoil the whole sum.
        if (!std::isfinite(value)) {
            continue;
        }
        sum += value * value;
        ++used;
    }
    return used == 0 ? 0.0 : levelFromRMS(std::sqrt(sum / double(used)));
}

} // namespace

double levelFromRMS(double rms)
{
    if (!std::isfinite(rms) || !(rms > 0.000001)) {
        return 0.0;
    }
    // Maps -52 dB to 0 and -6 dB to 1; an RMS of 0.1 is -20 dB, about 0.70.
    return std::clamp((20.0 * std::log10(rms) + 52.0) / 46.0, 0.0, 1.0);
}

double audioLevel(const float* samples, std::size_t count, std::size_t channels)
{
    return levelOf(samples, count, channels, [](float s) { return double(s); });
}

double audioLevel(const std::int16_t* samples, std::size_t count, std::size_t channels)
{
    return levelOf(samples, count, channels, [](std::int16_t s) { return double(s) / 32768.0; });
}

double smoothAudioLevel(AudioLevelSource source, double stored, double x)
{
    const bool system = source == AudioLevelSource::system;
    const double rise = system ? 0.7 : 0.72;
    const double fall = system ? 0.26 : 0.28;
    // Rises faster than it falls: for system, 0 to 1 gives 0.7, then silence gives 0.518.
    const double weight = x > stored ? rise : fall;
    return weight * x + (1.0 - weight) * stored;
}

double audioLevelDecay(double age)
{
    const double a = std::max(age, 0.0);
    if (a < 0.12) {
        return 1.0;
    }
    // Fades linearly after the hold, reaching 0 at age 0.5; 0.31 gives 0.5.
    return std::max(0.0, 1.0 - (a - 0.12) / 0.38);
}

} // namespace vq::recording
