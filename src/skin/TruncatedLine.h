#pragma once

#include "skin/StyledText.h"

#include <Qt>

#include <optional>

class QPainter;

namespace vq::skin {

// The text as one line no wider than width: whole when it fits, otherwise cut at its end and
// closed by "…" in the style of its first character. nullopt when not even "…" fits.
std::optional<StyledText> truncatedLine(const StyledText& text, double width);

// Draws one tail-truncated line into rect, clipped to it, centred vertically on its visible
// glyphs and placed horizontally on them: right alignment puts the ink's right edge on the
// rect's, left its left edge, anything else centres it. Draws nothing for an empty rect or text.
void drawTruncatedLine(QPainter& painter, const StyledText& text, Qt::Alignment alignment, const QRectF& rect);

} // namespace vq::skin
