#pragma once

#include "platform/SoundOutput.h"

namespace vq::platform {

class PulseEngine;

// Sound through PulseAudio's asynchronous API. The connection and every stream live on
// PulseAudio's own thread; the caller only takes its lock for a moment and never waits for the
// server. Without a server (none is ever spawned) sounds end silently, and a later sound tries
// to connect again.
class PulseSoundOutput final : public SoundOutput {
public:
    PulseSoundOutput();
    ~PulseSoundOutput() override;

    std::shared_ptr<SoundPlayer> createPlayer(const QByteArray& wav) override;

private:
    std::shared_ptr<PulseEngine> m_engine;
};

} // namespace vq::platform
