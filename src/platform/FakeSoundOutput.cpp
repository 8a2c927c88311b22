/*
 * Hands out silent players for data that parseWav accepts, and shares ownership of each one so the
 * test can inspect or finish it later.
 */
#include "platform/FakeSoundOutput.h"

#include "platform/WavData.h"

namespace vq::platform {

std::shared_ptr<SoundPlayer> FakeSoundOutput::createPlayer(const QByteArray& wav)
{
    if (m_refuse || !parseWav(wav)) {
        return nullptr;
    }
    auto player = std::make_shared<Player>(wav);
    m_players.append(player);
    return player;
}

int FakeSoundOutput::playingCount() const
{
    return static_cast<int>(
        std::count_if(m_players.begin(), m_players.end(), [](const auto& p) { return p->isPlaying(); }));
}

void FakeSoundOutput::finishAll()
{
    for (const auto& player : std::as_const(m_players)) {
        // Ends playback without setting the flag that stop() sets.
        player->finish();
    }
}

} // namespace vq::platform
