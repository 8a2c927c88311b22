#pragma once

#include "platform/Services.h"

#include <QByteArray>

#include <memory>

namespace vq::platform {

// One sound made from in-memory WAV data. Starting never blocks the caller.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Linear gain 0 to 1; set before start.
    virtual void setVolume(float volume) = 0;
    virtual void start() = 0;
    // True from start until the sound has finished, failed or been stopped.
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
};

// The sound device. Without a sound server the players stay silent (and report not playing
// soon after their start); that is not an error for the callers.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // A player for WAV data (16-bit PCM, mono or stereo); null when the data is not such WAV.
    virtual std::shared_ptr<SoundPlayer> createPlayer(const QByteArray& wav) = 0;
};

template <>
std::shared_ptr<SoundOutput> makeDefaultService<SoundOutput>();

} // namespace vq::platform
