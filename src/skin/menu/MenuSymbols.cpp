#include "skin/menu/MenuSymbols.h"

#include "skin/toolbar/SymbolRegistry.h"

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

QPainterPath camera()
{
    QPainterPath p = strokes({{{5.5, 4.5}, {6.5, 2.5}, {9.5, 2.5}, {10.5, 4.5}}});
    p.addRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
    p.addEllipse(QPointF(8, 9), 2.6, 2.6);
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
        p.addPath(strokes({{t.map(QPointF(0, -5.3)), t.map(QPointF(0, -7.3))}}));
    }
    return p;
}

QPainterPath crop()
{
    return strokes({{{4, 1.5}, {4, 12}, {14.5, 12}}, {{1.5, 4}, {12, 4}, {12, 14.5}}});
}

} // namespace

void registerMenuSymbols()
{
    static const bool registered = [] {
        const std::pair<const char*, PathMaker> table[] = {
            {"checkmark", checkmark},   {"arrow.counterclockwise", counterclockwiseArrow},
            {"trash", trash},           {"camera", camera},
            {"gearshape", gear},        {"crop", crop},
        };
        for (const auto& [name, maker] : table) {
            if (hasSymbol(QString::fromLatin1(name))) {
                continue;
            }
            // A checkmark stands alone at the row's edge and reads better a little heavier.
            const double width = QByteArray(name) == "checkmark" ? 1.9 : 1.35;
            registerSymbol(QString::fromLatin1(name), [maker, width](QPainter& painter, const QColor& colour) {
                painter.scale(kSymbolBox / 16, kSymbolBox / 16);
                painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(maker());
            });
        }
        return true;
    }();
    Q_UNUSED(registered);
}

bool drawMenuSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour)
{
    registerMenuSymbols();
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = symbolImage(name, std::min(box.width(), box.height()), colour, scale);
    if (image.isNull()) {
        return false;
    }
    painter.drawImage(box.topLeft(), image);
    return true;
}

} // namespace vq
