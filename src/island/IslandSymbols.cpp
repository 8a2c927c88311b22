#include "island/IslandSymbols.h"

#include "skin/menu/MenuSymbols.h"
#include "skin/toolbar/SymbolRegistry.h"

#include <QPainter>
#include <QPainterPath>

namespace vq::island {
namespace {

// Both are drawn on a 16 x 16 grid, stroked like the menu's symbols.
QPen strokePen(const QColor& colour)
{
    return QPen(colour, 1.35, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A warning: a rounded triangle with a bar and a dot.
void warningTriangle(QPainter& p, const QColor& colour)
{
    p.scale(skin::kSymbolBox / 16, skin::kSymbolBox / 16);
    p.setPen(strokePen(colour));
    p.setBrush(Qt::NoBrush);
    QPainterPath triangle(QPointF(8, 1.8));
    triangle.lineTo(14.8, 13.8);
    triangle.lineTo(1.2, 13.8);
    triangle.closeSubpath();
    p.drawPath(triangle);
    p.drawLine(QPointF(8, 6), QPointF(8, 9.4));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(8, 11.6), 0.85, 0.85);
}

// A disk that went away: a drive with its light, and a cross in a badge cut out of its corner.
void driveGone(QPainter& p, const QColor& colour)
{
    p.scale(skin::kSymbolBox / 16, skin::kSymbolBox / 16);
    p.setPen(strokePen(colour));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.2, 5.2, 10.6, 6.6), 1.6, 1.6);
    p.drawLine(QPointF(3.6, 8.5), QPointF(6.4, 8.5));
    const QPointF badge(12.4, 11.6);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(badge, 4.1, 4.1);
    p.restore();
    p.drawEllipse(badge, 3.2, 3.2);
    p.drawLine(badge + QPointF(-1.3, -1.3), badge + QPointF(1.3, 1.3));
    p.drawLine(badge + QPointF(1.3, -1.3), badge + QPointF(-1.3, 1.3));
}

} // namespace

void registerIslandSymbols()
{
    static const bool registered = [] {
        skin::registerMenuSymbols();
        if (!skin::hasSymbol(QStringLiteral("exclamationmark.triangle"))) {
            skin::registerSymbol(QStringLiteral("exclamationmark.triangle"), warningTriangle);
        }
        if (!skin::hasSymbol(QStringLiteral("externaldrive.badge.xmark"))) {
            skin::registerSymbol(QStringLiteral("externaldrive.badge.xmark"), driveGone);
        }
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace vq::island
