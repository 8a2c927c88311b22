/*
 * Paints one prompt as shadow, filled capsule, thin rim and text row, in that order, leaving the
 * row's measuring and drawing to the prompt functions.
 */
#include "skin/OverlayPromptLayer.h"

#include "skin/OverlayPromptRenderer.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/SoftShadow.h"

#include <QPainter>

namespace vq::skin {

double OverlayPromptLayer::preferredWidth(double maximumWidth) const
{
    return prompt::preferredWidth(m_string, m_fontSize, maximumWidth);
}

void OverlayPromptLayer::paint(QPainter& painter, const QRectF& bounds)
{
    // Cleared before the early return, so a call that paints nothing also counts as a display.
    m_needsDisplay = false;
    if (m_string.isEmpty() || bounds.width() <= 4 || bounds.height() <= 4) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A height of 30 gives 15, fully round ends; from 34 up the radius stays 17.
    const double radius = std::min(17.0, bounds.height() * 0.5);
    const QPainterPath capsule = continuousRoundedRectPath(bounds, radius);
    drawSoftShadow(painter, capsule, 11, QPointF(0, 4), QColor::fromRgbF(0, 0, 0, 0.32f));
    painter.fillPath(capsule, m_dark ? rgbColor(0x14161B, 0.9) : rgbColor(0xFBFCFF, 0.96));
    // The 0.4 inset keeps the 0.75 wide stroke, 0.375 to each side, within the fill.
    painter.strokePath(continuousRoundedRectPath(bounds.adjusted(0.4, 0.4, -0.4, -0.4), std::max(radius - 0.4, 1.0)),
                       QPen(m_dark ? QColor::fromRgbF(1, 1, 1, 0.15f) : rgbColor(0x0F172A, 0.11), 0.75));
    prompt::draw(m_string, m_dark, painter, bounds, m_fontSize);
    painter.restore();
}

} // namespace vq::skin
