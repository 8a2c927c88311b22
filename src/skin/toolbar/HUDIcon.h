#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace vq::skin {

// The icon of a tool identifier: its own drawing, else its symbol, in white on a transparent
// 18 x 18 point image; nullopt when it has no glyph. Made once per identifier and kept in
// hudIconCache (emptied by memory relief, refilled on the next use). Main thread.
std::optional<QImage> hudIcon(const QString& identifier);

// Draws the icon of an identifier fitted into box (aspect kept), centred, at the opacity. The
// icon is scaled once for each size and device scale it is drawn at, and kept with the others,
// so drawing again only composites it. False when the identifier has no icon.
bool drawHUDIcon(QPainter& painter, const QString& identifier, const QRectF& box, double opacity);

} // namespace vq::skin
