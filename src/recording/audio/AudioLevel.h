#pragma once

#include <cstddef>
#include <cstdint>

namespace vq::recording {

// Levels run from 0 to 1: -52 dBFS and below read 0, about -6 dBFS and above read 1.
double levelFromRMS(double rms);

// The level of a block of samples in -1...1, from at most about 256 of them spread over the
// block (every n/256-th one), so an audio callback stays short; non-finite samples are skipped.
double audioLevel(const float* samples, std::size_t count, std::size_t channels = 1);
// The same for 16-bit samples (scaled by 1/32768).
double audioLevel(const std::int16_t* samples, std::size_t count, std::size_t channels = 1);

enum class AudioLevelSource { system, microphone };

// A new level x against the stored v: rises quickly, falls more slowly.
double smoothAudioLevel(AudioLevelSource source, double stored, double x);

// How much of a level counts after age seconds without an update: all of it up to 0.12 s, then
// linearly less until nothing at 0.5 s.
double audioLevelDecay(double age);

} // namespace vq::recording
