#pragma once

#include "platform/SoundOutput.h"

#include <QList>

namespace vq::platform {

// Players that play until the test finishes them. Keeps every player it made, in order.
class FakeSoundOutput final : public SoundOutput {
public:
    class Player final : public SoundPlayer {
    public:
        explicit Player(QByteArray wav) : m_wav(std::move(wav)) {}
        void setVolume(float volume) override { m_volume = volume; }
        void start() override { m_playing = m_started = true; }
        bool isPlaying() const override { return m_playing; }
        void stop() override
        {
            m_playing = false;
            m_stopped = true;
        }

        void finish() { m_playing = false; }
        const QByteArray& wav() const { return m_wav; }
        float volume() const { return m_volume; }
        bool started() const { return m_started; }
        bool wasStopped() const { return m_stopped; }

    private:
        QByteArray m_wav;
        float m_volume = 1.0f;
        bool m_playing = false;
        bool m_started = false;
        bool m_stopped = false;
    };

    std::shared_ptr<SoundPlayer> createPlayer(const QByteArray& wav) override;

    // Makes createPlayer fail, as it does for data the device cannot take.
    void setRefuseData(bool refuse) { m_refuse = refuse; }
    const QList<std::shared_ptr<Player>>& players() const { return m_players; }
    int playingCount() const;
    void finishAll();

private:
    QList<std::shared_ptr<Player>> m_players;
    bool m_refuse = false;
};

} // namespace vq::platform
