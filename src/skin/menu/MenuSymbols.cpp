#include "skin/menu/MenuSymbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace vq {

namespace {

// Paths on a 16 x 16 grid, stroked.
using PathMaker = std::function<QPainterPath()>;

QPainterPath checkmark()
{
    QPainterPath p;
    p.moveTo(2.5, 8.5);
    p.lineTo(6.2, 12.5);
    p.lineTo(13.5, 3.5);
    return p;
}

QPainterPath counterclockwiseArrow()
{
    QPainterPath p;
    p.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 150);
    p.arcTo(QRectF(2.5, 2.5, 11, 11), 150, -300);
    // The head at the start of the arc, pointing back along it.
    const QPointF tip = QRectF(2.5, 2.5, 11, 11).center() + QPointF(-5.5 * 0.866, -5.5 * 0.5);
    p.moveTo(tip + QPointF(-0.2, -3.6));
    p.lineTo(tip);
    p.lineTo(tip + QPointF(3.4, 0.6));
    return p;
}

QPainterPath trash()
{
    QPainterPath p;
    p.moveTo(2.5, 4);
    p.lineTo(13.5, 4);
    p.moveTo(6, 4);
    p.lineTo(6.5, 2);
    p.lineTo(9.5, 2);
    p.lineTo(10, 4);
    p.moveTo(3.8, 4);
    p.lineTo(4.6, 14);
    p.lineTo(11.4, 14);
    p.lineTo(12.2, 4);
    p.moveTo(6.8, 6.5);
    p.lineTo(7, 11.5);
    p.moveTo(9.2, 6.5);
    p.lineTo(9, 11.5);
    return p;
}

QPainterPath copy()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(5.5, 5.5, 8, 9), 1.5, 1.5);
    p.moveTo(3.5, 11);
    p.lineTo(2.5, 11);
    p.lineTo(2.5, 1.5);
    p.lineTo(10.5, 1.5);
    p.lineTo(10.5, 3);
    return p;
}

QPainterPath camera()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
    p.addEllipse(QPointF(8, 9), 2.6, 2.6);
    p.moveTo(5.5, 4.5);
    p.lineTo(6.5, 2.5);
    p.lineTo(9.5, 2.5);
    p.lineTo(10.5, 4.5);
    return p;
}

QPainterPath save()
{
    QPainterPath p;
    p.moveTo(8, 1.5);
    p.lineTo(8, 10);
    p.moveTo(4.5, 6.8);
    p.lineTo(8, 10.3);
    p.lineTo(11.5, 6.8);
    p.moveTo(2.5, 10);
    p.lineTo(2.5, 14.5);
    p.lineTo(13.5, 14.5);
    p.lineTo(13.5, 10);
    return p;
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
        p.moveTo(t.map(QPointF(0, -5.3)));
        p.lineTo(t.map(QPointF(0, -7.3)));
    }
    return p;
}

QPainterPath crop()
{
    QPainterPath p;
    p.moveTo(4, 1.5);
    p.lineTo(4, 12);
    p.lineTo(14.5, 12);
    p.moveTo(1.5, 4);
    p.lineTo(12, 4);
    p.lineTo(12, 14.5);
    return p;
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
