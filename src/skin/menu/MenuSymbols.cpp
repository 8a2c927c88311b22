#include "skin/menu/MenuSymbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace vq {

namespace {

// Paths on a 16 x 16 grid, stroked.
using PathMaker = std::function<QPainterPath()>;

// Open strokes, each through its points.
QPainterPath strokes(std::initializer_list<std::initializer_list<QPointF>> lines)
{
    QPainterPath p;
    for (const auto& line : lines) {
        bool first = true;
        for (const QPointF& point : line) {
            first ? p.moveTo(point) : p.lineTo(point);
            first = false;
        }
    }
    return p;
}

QPainterPath checkmark()
{
    return strokes({{{2.5, 8.5}, {6.2, 12.5}, {13.5, 3.5}}});
}

QPainterPath counterclockwiseArrow()
{
    const QRectF circle(2.5, 2.5, 11, 11);
    QPainterPath p;
    p.arcMoveTo(circle, 150);
    p.arcTo(circle, 150, -300);
    // The head at the start of the arc, pointing back along it.
    const QPointF tip = circle.center() + QPointF(-5.5 * 0.866, -5.5 * 0.5);
    p.addPath(strokes({{tip + QPointF(-0.2, -3.6), tip, tip + QPointF(3.4, 0.6)}}));
    return p;
}

QPainterPath trash()
{
    return strokes({{{2.5, 4}, {13.5, 4}},
                    {{6, 4}, {6.5, 2}, {9.5, 2}, {10, 4}},
                    {{3.8, 4}, {4.6, 14}, {11.4, 14}, {12.2, 4}},
                    {{6.8, 6.5}, {7, 11.5}},
                    {{9.2, 6.5}, {9, 11.5}}});
}

QPainterPath copy()
{
    QPainterPath p = strokes({{{3.5, 11}, {2.5, 11}, {2.5, 1.5}, {10.5, 1.5}, {10.5, 3}}});
    p.addRoundedRect(QRectF(5.5, 5.5, 8, 9), 1.5, 1.5);
    return p;
}

QPainterPath camera()
{
    QPainterPath p = strokes({{{5.5, 4.5}, {6.5, 2.5}, {9.5, 2.5}, {10.5, 4.5}}});
    p.addRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
    p.addEllipse(QPointF(8, 9), 2.6, 2.6);
    return p;
}

QPainterPath save()
{
    return strokes({{{8, 1.5}, {8, 10}}, {{4.5, 6.8}, {8, 10.3}, {11.5, 6.8}}, {{2.5, 10}, {2.5, 14.5}, {13.5, 14.5}, {13.5, 10}}});
}

QPainterPath gear()
{
    QPainterPath p;
    p.addEllipse(QPointF(8, 8), 2.2, 2.2);
    p.addEllipse(QPointF(8, 8), 5.3, 5.3);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(8, 8);
        t.rotate(45 * i);
        p.addPath(strokes({{t.map(QPointF(0, -5.3)), t.map(QPointF(0, -7.3))}}));
    }
    return p;
}

QPainterPath crop()
{
    return strokes({{{4, 1.5}, {4, 12}, {14.5, 12}}, {{1.5, 4}, {12, 4}, {12, 14.5}}});
}

const QHash<QString, PathMaker>& symbols()
{
    static const QHash<QString, PathMaker> table{
        {QStringLiteral("checkmark"), checkmark},
        {QStringLiteral("arrow.counterclockwise"), counterclockwiseArrow},
        {QStringLiteral("trash"), trash},
        {QStringLiteral("doc.on.doc"), copy},
        {QStringLiteral("camera"), camera},
        {QStringLiteral("square.and.arrow.down"), save},
        {QStringLiteral("gearshape"), gear},
        {QStringLiteral("crop"), crop},
    };
    return table;
}

} // namespace

bool hasMenuSymbol(const QString& name)
{
    return symbols().contains(name);
}

bool drawMenuSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour, bool semibold)
{
    const auto found = symbols().constFind(name);
    if (found == symbols().constEnd() || box.isEmpty()) {
        return false;
    }
    const double scale = std::min(box.width(), box.height()) / 16.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-8, -8);
    QPen pen(colour, (semibold ? 1.9 : 1.35), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath((*found)());
    painter.restore();
    return true;
}

} // namespace vq
