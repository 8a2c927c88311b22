#pragma once

#include <array>

namespace vq::foundation {

// What an action's feedback says about it; each has a sound, a volume and a haptic pattern.
enum class FeedbackEvent {
    capture,
    copy,
    save,
    discard,
    undo,
    redo,
    commit,
    recordStart,
    recordStop,
    toggleOn,
    toggleOff,
    tap,
    toolSelect,
    adjust,
    failure,
};

inline constexpr std::array<FeedbackEvent, 15> allFeedbackEvents{
    FeedbackEvent::capture,    FeedbackEvent::copy,     FeedbackEvent::save,      FeedbackEvent::discard,
    FeedbackEvent::undo,       FeedbackEvent::redo,     FeedbackEvent::commit,    FeedbackEvent::recordStart,
    FeedbackEvent::recordStop, FeedbackEvent::toggleOn, FeedbackEvent::toggleOff, FeedbackEvent::tap,
    FeedbackEvent::toolSelect, FeedbackEvent::adjust,   FeedbackEvent::failure,
};

} // namespace vq::foundation
