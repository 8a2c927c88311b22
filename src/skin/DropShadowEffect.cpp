/*
 * Draws the view with its shadow at one extra opacity: nothing at 0, the plain base drawing at 1,
 * and in between the painter's own opacity multiplied by it, then restored.
 */
#include "skin/DropShadowEffect.h"

#include <QPainter>

#include <algorithm>

namespace vq::skin {

DropShadowEffect::DropShadowEffect(QObject* parent) : QGraphicsDropShadowEffect(parent) {}

void DropShadowEffect::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity) {
        return;
    }
    m_opacity = opacity;
    update();
}

void DropShadowEffect::draw(QPainter* painter)
{
    if (m_opacity <= 0.0) {
        return;
    }
    if (m_opacity >= 1.0) {
        QGraphicsDropShadowEffect::draw(painter);
        return;
    }
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    QGraphicsDropShadowEffect::draw(painter);
    painter->restore();
}

} // namespace vq::skin
