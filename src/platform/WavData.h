#pragma once

#include <QByteArray>

#include <optional>

namespace vq::platform {

// The samples of a 16-bit PCM WAV file.
struct WavData {
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples; // interleaved signed 16-bit little-endian
};

// Reads the "fmt " and "data" chunks; nullopt for anything that is not 16-bit PCM with one or
// two channels, or whose chunks run past the end.
std::optional<WavData> parseWav(const QByteArray& wav);

} // namespace vq::platform
