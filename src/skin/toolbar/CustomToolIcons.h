#pragma once

#include <QString>

class QPainter;

namespace vq::skin {

// The icons the toolbar draws itself: of the buttons "done", "manual", "redact", "wmMargin" and
// "wmText", and the glyphs "hud.mask" and "hud.arrow" a described button may name as its symbol.
bool hasCustomToolIcon(const QString& identifier);
// Draws the icon in white in an 18 x 18 point box with a top-left origin.
void drawCustomToolIcon(QPainter& painter, const QString& identifier);

} // namespace vq::skin
