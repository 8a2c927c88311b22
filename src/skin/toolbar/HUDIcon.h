#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace vq {

// The icon of a tool identifier: its own drawing, else its symbol, in white on a transparent
// 18 x 18 point image; nullopt when it has no glyph. Made once per identifier and kept in
// hudIconCache (emptied by memory relief, refilled on the next use). Main thread.
std::optional<QImage> hudIcon(const QString& identifier);

// Draws an icon fitted into box (aspect kept), centred, at the opacity, smoothly scaled.
void drawHUDIcon(QPainter& painter, const QImage& icon, const QRectF& box, double opacity);

} // namespace vq
