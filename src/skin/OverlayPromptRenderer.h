#pragma once

#include "skin/OverlayPromptLayout.h"
#include "skin/OverlayPromptTokens.h"

#include <QRectF>

class QPainter;

namespace vq::skin::prompt {

// Draws the prompt row of text centred in rect, in the dark or light look, without the
// capsule: key caps, text runs, "/" separators and the divider after the first part. A row
// too wide even in compact form is scaled down (never below 72 %) and clipped 4 points
// inside the rect's sides.
void draw(const QString& text, bool dark, QPainter& painter, const QRectF& rect, double fontSize);

} // namespace vq::skin::prompt
