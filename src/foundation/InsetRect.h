#pragma once

#include <QRectF>

namespace vq::foundation {

// The rectangle shrunk by dx on the left and right and dy at the bottom and top (negative insets
// grow it). No clamping: an inset beyond half the size gives a negative width or height.
inline QRectF insetRect(double dx, double dy, const QRectF& rect)
{
    return {rect.x() + dx, rect.y() + dy, rect.width() - 2.0 * dx, rect.height() - 2.0 * dy};
}

} // namespace vq::foundation
