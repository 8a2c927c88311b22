#pragma once

#include <functional>

namespace vq {

// The feedback events the shortcut editor ends its steps with (named as the program's
// feedback events are). They leave the editor through one player function, which the
// application points at its feedback service.
enum class ShortcutFeedback { tap, toggleOn, toggleOff, discard, undo, failure };

using ShortcutFeedbackPlayer = std::function<void(ShortcutFeedback)>;

} // namespace vq
