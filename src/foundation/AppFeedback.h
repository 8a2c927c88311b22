#pragma once

#include "foundation/AcousticBank.h"
#include "foundation/FeedbackEvent.h"
#include "platform/Haptics.h"

#include <QHash>
#include <QObject>

#include <deque>
#include <limits>
#include <memory>

namespace vq::platform {
class SoundPlayer;
} // namespace vq::platform

namespace vq::foundation {

// Turns a feedback event into a short sound and a haptic pattern. Throttles repeats per event,
// lets a failure mute the rest for a moment, keeps at most four sounds playing and honours the
// sound and haptics switches. State belongs to the main thread; calls from other threads are
// moved there. Uses the clock, preferences, sound output and haptics services at each call.
class AppFeedback : public QObject {
    Q_OBJECT
public:
    using Event = FeedbackEvent;

    struct EventTraits {
        bool light;
        double repeatInterval; // seconds
        float volume;
        std::optional<platform::HapticPattern> haptic;
    };
    static EventTraits traits(Event event);

    explicit AppFeedback(QObject* parent = nullptr);
    ~AppFeedback() override;

    // The program's instance; it also registers its release with the shared memory relief.
    static AppFeedback& shared();

    // Safe from any thread.
    void play(Event event);
    // Every play that reached the main thread, throttled or not. A caller that wants a fallback
    // sound reads it before an action and plays the fallback when it is unchanged afterwards.
    quint64 playRequestCount() const { return m_playRequestCount; }

    bool soundEnabled() const;
    bool hapticsEnabled() const;

    // The rate-limited light click of continuous gestures: at most one per 0.04 s, shared by all.
    void lightHapticTick();
    // Drops finished players, the rendered sounds and the throttle times (memory relief).
    void releaseResources();
    // Stops every sound at once (the sound switch was turned off).
    void stopAllSounds();
    // While any hold is taken, sounds stay silent (haptics still play): a recording of the
    // system's sound output would otherwise pick them up. Main thread; holds nest.
    void holdSoundsSilent();
    void releaseSilentHold();
    bool soundsHeldSilent() const { return m_silentHolds > 0; }

    qsizetype activePlayerCount() const { return static_cast<qsizetype>(m_activePlayers.size()); }
    // True while a sound started here is still playing.
    bool isSounding() const;
    const AcousticBank& acousticBank() const { return m_bank; }

private:
    bool isThrottled(Event event, double now) const;
    void playSound(Event event);

    quint64 m_playRequestCount = 0;
    QHash<Event, double> m_lastPlayTimes;
    double m_lastNonLightTime = -std::numeric_limits<double>::infinity();
    double m_lastLightHapticTime = -std::numeric_limits<double>::infinity();
    std::deque<std::shared_ptr<platform::SoundPlayer>> m_activePlayers; // oldest first
    AcousticBank m_bank;
    quint64 m_reliefHandler = 0;
    int m_silentHolds = 0;
};

// AppFeedback::shared().lightHapticTick().
void lightHapticTick();

} // namespace vq::foundation
