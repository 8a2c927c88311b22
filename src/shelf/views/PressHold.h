#pragma once

#include "platform/Pointer.h"

#include <QtGlobal>

namespace vq::shelf {

// Whether a press lasted long enough to be a long press, told by the times the window system
// gave the press and its release rather than by when the main thread gets round to them. A busy
// main thread can run the hold timer after the button is already up, or read a quick release
// only once the hold time has passed on its own clock; both would turn a click into a hold.
class PressHold {
public:
    explicit PressHold(double holdDelay) : m_delayMs(qRound(holdDelay * 1000.0)) {}

    // A press that may become a hold; timestamp is the press event's (milliseconds).
    void press(quint64 timestamp)
    {
        m_pressTime = timestamp;
        m_state = State::armed;
    }
    // The press can no longer become a hold (a drag, a move away, another press).
    void cancel() { m_state = State::idle; }
    bool armed() const { return m_state != State::idle; }

    // The hold time has passed on the main thread's clock. True when the hold stands: the button
    // is still down as far as the desktop knows (or it cannot be asked). False when the desktop
    // has already seen the release: that release, still on its way, decides.
    bool holdTimeReached(const platform::Pointer::State& pointer)
    {
        if (m_state != State::armed) {
            return false;
        }
        if (pointer.buttonsKnown && !pointer.leftDown) {
            m_state = State::awaitingRelease;
            return false;
        }
        m_state = State::idle;
        return true;
    }

    // The release of a press still armed (its hold not yet acted on): true when it came at least
    // the hold time after the press, so the press was a hold after all.
    bool releaseCompletesHold(quint64 timestamp)
    {
        if (m_state == State::idle) {
            return false;
        }
        m_state = State::idle;
        // Window-system times are 32-bit milliseconds that wrap; a release is never before its press.
        const auto held = qint32(quint32(timestamp) - quint32(m_pressTime));
        return held >= m_delayMs;
    }

private:
    enum class State { idle, armed, awaitingRelease };
    int m_delayMs;
    quint64 m_pressTime = 0;
    State m_state = State::idle;
};

} // namespace vq::shelf
