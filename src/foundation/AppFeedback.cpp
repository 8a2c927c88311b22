/*
 * Decides for each feedback event whether it may be heard and felt, then hands it to the
 * platform's sound output and haptics. A play request is moved to the object's thread, counted,
 * checked against the throttle times, recorded there, and only then split into sound and haptic,
 * each behind its own switch. The throttle times, the player list and the silent holds are plain
 * members without a lock, which is why the work has to happen on that one thread.
 */
#include "foundation/AppFeedback.h"

#include "foundation/FeedbackSettings.h"
#include "foundation/MemoryRelief.h"
#include "foundation/StandardDefaults.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/SoundOutput.h"

#include <QCoreApplication>
#include <QThread>

namespace vq::foundation {

namespace {

// This and the other intervals here are in seconds, as the clock's uptime is.
constexpr double kFailureMute = 0.12;
constexpr double kTapAfterSound = 0.1;
constexpr double kLightHapticInterval = 0.04;
constexpr std::size_t kMaximumPlayers = 4;

constexpr double kNormalInterval = 0.12;
constexpr double kLightInterval = 0.045;

double uptime()
{
    return platform::service<platform::Clock>().uptime();
}

} // namespace

// Light events do not move the time that holds back a menu tap; normal ones do. A value outside
// the enum gets volume 0 and no haptic.
AppFeedback::EventTraits AppFeedback::traits(Event event)
{
    using H = platform::HapticPattern;
    const auto normal = [](float volume, std::optional<H> haptic) {
        return EventTraits{false, kNormalInterval, volume, haptic};
    };
    const auto light = [](float volume, std::optional<H> haptic) {
        return EventTraits{true, kLightInterval, volume, haptic};
    };
    switch (event) {
    case Event::capture:
        return normal(0.30f, H::generic);
    case Event::copy:
        return normal(0.26f, H::alignment);
    case Event::save:
        return normal(0.28f, H::levelChange);
    case Event::discard:
        return normal(0.26f, H::levelChange);
    case Event::undo:
        return normal(0.23f, H::alignment);
    case Event::redo:
        return normal(0.23f, H::alignment);
    case Event::commit:
        return normal(0.24f, H::alignment);
    case Event::recordStart:
        return normal(0.28f, H::generic);
    case Event::recordStop:
        return normal(0.26f, H::levelChange);
    case Event::toggleOn:
        return light(0.25f, H::alignment);
    case Event::toggleOff:
        return light(0.22f, H::alignment);
    case Event::tap:
        return light(0.24f, std::nullopt);
    case Event::toolSelect:
        return light(0.26f, H::alignment);
    case Event::adjust:
        return light(0.22f, H::alignment);
    case Event::failure:
        return normal(0.26f, H::generic);
    }
    return normal(0.0f, std::nullopt);
}

AppFeedback::AppFeedback(QObject* parent) : QObject(parent) {}

// The relief handler captures a bare pointer to this object, so it must be gone before the object
// is. 0 means none was registered, as for an instance not made by shared().
AppFeedback::~AppFeedback()
{
    if (m_reliefHandler != 0) {
        removeMemoryReliefHandler(m_reliefHandler);
    }
}

// The static's initialiser runs once even when several threads ask together, so the handler is
// registered once.
AppFeedback& AppFeedback::shared()
{
    static AppFeedback* instance = [] {
        auto* feedback = new AppFeedback; // lives for the process
        // Its state belongs to the main thread, whichever thread asked first.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            feedback->moveToThread(app->thread());
        }
        feedback->m_reliefHandler =
            addMemoryReliefHandler(MemoryReliefStage::feedback, [feedback] { feedback->releaseResources(); });
        return feedback;
    }();
    return *instance;
}

bool AppFeedback::soundEnabled() const
{
    return platform::readSetting(standardDefaults(), FeedbackSettings::soundEnabled);
}

bool AppFeedback::hapticsEnabled() const
{
    return platform::readSetting(standardDefaults(), FeedbackSettings::hapticsEnabled);
}

// With a failure at 10.00 s, a copy at 10.10 is dropped and one at 10.13 passes. A failure skips
// both cross-event checks and answers only to its own repeat interval.
bool AppFeedback::isThrottled(Event event, double now) const
{
    const auto sinceLast = [&](Event e) {
        const auto it = m_lastPlayTimes.constFind(e);
        // An event not played yet counts as infinitely long ago, so its first play passes.
        return it == m_lastPlayTimes.constEnd() ? std::numeric_limits<double>::infinity() : now - it.value();
    };
    if (event != Event::failure) {
        // A failure mutes everything else for a moment, so it is not drowned.
        if (sinceLast(Event::failure) < kFailureMute) {
            return true;
        }
        // A menu tap does not follow a real sound too closely.
        if (event == Event::tap && now - m_lastNonLightTime < kTapAfterSound) {
            return true;
        }
    }
    // Dropped requests do not renew the stored time, so a steady stream thins out instead of
    // falling silent: adjust every 20 ms plays at 0, 60 and 120 ms.
    return sinceLast(event) < traits(event).repeatInterval;
}

void AppFeedback::play(Event event)
{
    // Queued, so the caller does not wait; the count and the throttle time are taken when the
    // event loop delivers the call.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, event] { play(event); }, Qt::QueuedConnection);
        return;
    }
    ++m_playRequestCount;
    const double now = uptime();
    if (isThrottled(event, now)) {
        return;
    }
    // Throttle state moves on even when both switches are off.
    m_lastPlayTimes.insert(event, now);
    const EventTraits t = traits(event);
    if (!t.light) {
        m_lastNonLightTime = now;
    }
    if (soundEnabled() && m_silentHolds == 0) {
        playSound(event);
    }
    if (t.haptic && hapticsEnabled()) {
        platform::service<platform::Haptics>().perform(*t.haptic);
    }
}

void AppFeedback::playSound(Event event)
{
    // Finished players go first, so that only sounding ones count towards the limit and the oldest
    // is cut off only when four really play.
    std::erase_if(m_activePlayers, [](const auto& player) { return !player->isPlaying(); });
    if (m_activePlayers.size() >= kMaximumPlayers) {
        m_activePlayers.front()->stop();
        m_activePlayers.pop_front();
    }
    auto player = platform::service<platform::SoundOutput>().createPlayer(m_bank.soundData(event));
    if (!player) {
        return;
    }
    // Set before the start, so the sound does not begin at another volume.
    player->setVolume(traits(event).volume);
    m_activePlayers.push_back(player);
    player->start();
}

// Only the first hold has anything to stop, since playSound is not reached while one is taken. Two
// holds need two releases.
void AppFeedback::holdSoundsSilent()
{
    if (m_silentHolds++ == 0) {
        stopAllSounds();
    }
}

void AppFeedback::releaseSilentHold()
{
    // A surplus release is ignored; a negative count would make the next hold miss its stop.
    if (m_silentHolds > 0) {
        --m_silentHolds;
    }
}

void AppFeedback::lightHapticTick()
{
    // Unlike play, a call from another thread is dropped, not forwarded: a late tick would no
    // longer match the gesture.
    if (QThread::currentThread() != thread() || !hapticsEnabled()) {
        return;
    }
    const double now = uptime();
    if (now - m_lastLightHapticTime < kLightHapticInterval) {
        return;
    }
    m_lastLightHapticTime = now;
    platform::service<platform::Haptics>().perform(platform::HapticPattern::alignment);
}

// Sounds still playing are kept. Clearing the times also ends a failure's mute, while the gap that
// holds back a tap stays.
void AppFeedback::releaseResources()
{
    std::erase_if(m_activePlayers, [](const auto& player) { return !player->isPlaying(); });
    m_bank.clear();
    m_lastPlayTimes.clear();
}

void AppFeedback::stopAllSounds()
{
    for (const auto& player : m_activePlayers) {
        player->stop();
    }
    m_activePlayers.clear();
}

// Asks each player, because finished ones stay in the list until the next sound or release prunes
// them.
bool AppFeedback::isSounding() const
{
    return std::any_of(m_activePlayers.begin(), m_activePlayers.end(),
                       [](const auto& player) { return player->isPlaying(); });
}

void lightHapticTick()
{
    AppFeedback::shared().lightHapticTick();
}

} // namespace vq::foundation
