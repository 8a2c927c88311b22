#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace vq::skin {

// The meaning a status text is marked with; stored as one byte.
enum class HUDLabelTone : std::uint8_t { neutral = 0, progress = 1, success = 2, undone = 3, failure = 4 };

// The tone a caller names by its number; any other number (5 by custom) leaves it to the text.
std::optional<HUDLabelTone> hudLabelToneOf(int tone);

// How long a status badge stays on show before it hides.
inline constexpr double kHUDBadgeSeconds = 2.5;

// Guesses the tone of a status text from keywords of every interface language. A set failure
// flag decides alone; the keywords never give failure.
HUDLabelTone classifyHUDLabelTone(const QString& text, bool failure);

// The colour of a tone's dot in the dark or light look.
QColor hudLabelToneColor(bool dark, HUDLabelTone tone);

} // namespace vq::skin
