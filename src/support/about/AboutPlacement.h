#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vq::support {

// Where the About window's frame goes on a screen's visible area (top-left coordinates): centred
// horizontally, centred vertically unless its top would come closer to the top of the area than
// min(220, free height - 24), and never closer than 12 to the bottom.
QPointF aboutWindowOrigin(const QRectF& visible, const QSizeF& frame);

} // namespace vq::support
