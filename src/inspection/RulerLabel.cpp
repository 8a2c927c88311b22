/*
 * Places and paints the pill labels of the pixel rulers. drawRulerLabel takes its rectangle from
 * rulerLabelRect, so asking for the rectangle alone with the same arguments gives the one that is
 * painted. Both share one table of metrics and one font, so the measured width and the painted
 * text agree.
 */
#include "inspection/RulerLabel.h"

#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"
#include "skin/SoftShadow.h"
#include "skin/TruncatedLine.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::inspection {

namespace {

struct Metrics {
    double inset, height, radius, blur, shadowAlpha;
};

Metrics metrics(RulerLabelSize size)
{
    switch (size) {
    case RulerLabelSize::small:
        return {6, 18, 5.5, 4, 0.24};
    case RulerLabelSize::compact:
        return {7, 20, 6, 4, 0.32};
    case RulerLabelSize::regular:
        break;
    }
    return {10, 24, 7.5, 8, 0.32};
}

QFont labelFont(RulerLabelSize size)
{
    return skin::interfaceFont(rulerLabelFontSize(size), QFont::DemiBold);
}

double clampedOrigin(double centre, double size, double span)
{
    // The lower limit is applied last, so it wins in a tiny view. With a size of 40 in a span of
    // 100, a centre at 95 asks for 75 and gets 54; in a span of 30, a size of 22 gives 2 and then
    // 6.
    return std::round(std::max(std::min(centre - size / 2, span - size - 6), 6.0));
}

} // namespace

double rulerLabelFontSize(RulerLabelSize size)
{
    return size == RulerLabelSize::small ? 10.5 : size == RulerLabelSize::compact ? 11 : 11.5;
}

QRectF rulerLabelRect(const QString& text, RulerLabelSize size, QPointF centre, QSizeF bounds)
{
    const Metrics m = metrics(size);
    const double textWidth = QFontMetricsF(labelFont(size)).horizontalAdvance(text);
    // Compact text 40.3 wide needs 41 + 14 = 55; a view 60 wide caps the pill at 48.
    const double width = std::min(std::ceil(textWidth) + 2 * m.inset, std::max(bounds.width() - 12, 22.0));
    return {clampedOrigin(centre.x(), width, bounds.width()), clampedOrigin(centre.y(), m.height, bounds.height()),
            width, m.height};
}

void drawRulerLabel(QPainter& p, const QString& text, const std::optional<QColor>& fill, RulerLabelSize size,
                    QPointF centre, QSizeF bounds)
{
    const Metrics m = metrics(size);
    const QRectF pill = rulerLabelRect(text, size, centre, bounds);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = skin::continuousRoundedRectPath(pill, m.radius);
    skin::drawSoftShadow(p, shape, m.blur, QPointF(0, 1.5), QColor(0, 0, 0, qRound(255 * m.shadowAlpha)));
    p.fillPath(shape, fill ? *fill : QColor::fromRgbF(0.08f, 0.09f, 0.12f, 0.92f));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, qRound(255 * (fill ? 0.28 : 0.16))), 0.75));
    // The inset of 0.4 keeps the 0.75 wide stroke inside the fill, and the radius shrinks with it
    // so the corners stay parallel.
    p.drawPath(skin::continuousRoundedRectPath(pill.adjusted(0.4, 0.4, -0.4, -0.4), std::max(m.radius - 0.4, 1.0)));
    // A regular pill capped at 22 leaves 22 - 20 = 2 for the text, which the floor raises to 4.
    const QRectF textRect(pill.left() + m.inset, pill.top(), std::max(pill.width() - 2 * m.inset, 4.0), pill.height());
    skin::drawTruncatedLine(p, skin::StyledText(text, labelFont(size), Qt::white), Qt::AlignHCenter, textRect);
    p.restore();
}

} // namespace vq::inspection
