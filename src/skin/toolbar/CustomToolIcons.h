#pragma once

#include <QString>

class QPainter;

namespace vq {

// The tools whose icon the toolbar draws itself: "done", "mosaic", "manual", "redact", "arrow",
// "wmMargin" and "wmText".
bool hasCustomToolIcon(const QString& identifier);
// Draws the icon in white in an 18 x 18 point box with a top-left origin.
void drawCustomToolIcon(QPainter& painter, const QString& identifier);

} // namespace vq
