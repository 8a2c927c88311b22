#include "platform/GlobalCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace vq::platform {

GlobalCoordinates GlobalCoordinates::current()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return GlobalCoordinates(primary ? QRectF(primary->geometry()) : QRectF());
}

// A Qt point at row y lies (bottom - y) above the primary display's bottom edge.
QPointF GlobalCoordinates::pointFromQt(const QPointF& p) const
{
    return {p.x() - m_primary.left(), m_primary.top() + m_primary.height() - p.y()};
}

QPointF GlobalCoordinates::pointToQt(const QPointF& p) const
{
    return {p.x() + m_primary.left(), m_primary.top() + m_primary.height() - p.y()};
}

// A rectangle's y-up origin is its bottom edge.
QRectF GlobalCoordinates::rectFromQt(const QRectF& r) const
{
    const QPointF bottomLeft = pointFromQt({r.left(), r.top() + r.height()});
    return {bottomLeft, r.size()};
}

QRectF GlobalCoordinates::rectToQt(const QRectF& r) const
{
    const QPointF topLeft = pointToQt({r.left(), r.top() + r.height()});
    return {topLeft, r.size()};
}

} // namespace vq::platform
