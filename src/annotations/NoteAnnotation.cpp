/*
 * Measures, places and draws a note from its fields and the image size. bubbleSize wraps the text
 * to find the bubble, bodyRect clamps that bubble into the image, and the leader and text
 * rectangles are both derived from bodyRect, so the parts agree as long as callers pass the same
 * image size. Nothing is cached: each call lays the text out again.
 */
#include "annotations/NoteAnnotation.h"

#include "annotations/ArrowPath.h"
#include "annotations/NoteTextLayout.h"
#include "foundation/HexColor.h"
#include "foundation/Localized.h"
#include "skin/RoundedRectPath.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::annotations {

namespace {

double padding(double fontSize)
{
    return std::max(0.45 * fontSize, 4.0);
}

} // namespace

QString notePlaceholderText()
{
    return foundation::localized(QStringLiteral("输入说明…"));
}

// Unlike QRectF::contains, which counts the right and bottom edges in, this gives a point on the
// shared edge of two adjoining rectangles to just one of them.
bool containsHalfOpen(const QRectF& rect, QPointF point)
{
    return !rect.isEmpty() && point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

// Coordinates are compared one by one because QPointF's own operator== is fuzzy and would take a
// tiny move for no change.
bool NoteAnnotation::operator==(const NoteAnnotation& other) const
{
    const bool tipsEqual = tip.has_value() == other.tip.has_value()
        && (!tip || (tip->x() == other.tip->x() && tip->y() == other.tip->y()));
    return id == other.id && text == other.text && origin.x() == other.origin.x() && origin.y() == other.origin.y()
        && fontSize == other.fontSize && leaderColor == other.leaderColor && textColor == other.textColor && tipsEqual;
}

QSizeF NoteAnnotation::bubbleSize(double availableWidth) const
{
    const double s = fontSize;
    const bool empty = text.isEmpty();
    const QString measured = empty ? notePlaceholderText() : text;
    const double minimumContent = empty ? 3 * s : 1;
    // With fontSize 20 and 300 pixels available this is min(440, 288) = 288; the padding of 9 on
    // both sides leaves 270 for the text. The floor of 1 keeps the width positive on tiny images.
    const double maximumWidth = std::max(std::min(22 * s, availableWidth - 12), 1.0);
    const double p = padding(s);
    const QFont font = noteFont(s);

    const auto wide = NoteTextLayout::layout(measured, font, textColor, std::max(maximumWidth - 2 * p, 1.0));
    const double content = std::max(minimumContent, std::ceil(wide->used().right()) + 1);
    const double width = std::min(content + 2 * p, maximumWidth);
    // The bubble may have shrunk to its content, so the text is laid out again at the final width
    // to get the height that belongs to it.
    const auto fitted = NoteTextLayout::layout(measured, font, textColor, std::max(width - 2 * p, 1.0));
    const double height = std::max(1.3 * s, std::ceil(fitted->used().bottom())) + 2 * p;
    return {width, height};
}

QRectF NoteAnnotation::bodyRect(QSizeF imageSize) const
{
    const double W = imageSize.width();
    const double H = imageSize.height();
    const QSizeF bubble = bubbleSize(W);
    const double w = std::min(std::max(bubble.width(), 1.0), W);
    const double h = std::min(std::max(bubble.height(), 1.0), H);
    // The margin shrinks when room is short: a bubble 194 wide in an image 200 wide gets 3 pixels,
    // and one that fills the image gets 0. It never exceeds half the free space, so the clamps
    // below cannot cross.
    const double margin = std::min(std::max(std::min(W - w, H - h) / 2, 0.0), 6.0);
    const double x = std::max(margin, std::min(origin.x(), W - w - margin));
    const double y = std::max(margin, std::min(origin.y(), H - h - margin));
    return {x, y, w, h};
}

std::optional<QPointF> NoteAnnotation::leaderStart(QSizeF imageSize) const
{
    if (!tip) {
        return std::nullopt;
    }
    const QRectF body = bodyRect(imageSize);
    if (containsHalfOpen(body, *tip)) {
        return std::nullopt;
    }
    const QPointF centre = body.center();
    const QPointF d = *tip - centre;
    // Scales the ray to the edge it meets first. For a body of 100 x 40 and a tip 200 right and 20
    // down of the centre, k is min(0.25, 1) and the start lies 50 right and 5 down. The 0.001
    // avoids dividing by zero for a tip straight above or beside the centre.
    const double k = std::min((body.width() / 2) / std::max(std::abs(d.x()), 0.001),
                              (body.height() / 2) / std::max(std::abs(d.y()), 0.001));
    return centre + k * d;
}

std::optional<QPainterPath> NoteAnnotation::leaderPath(QSizeF imageSize) const
{
    const auto start = leaderStart(imageSize);
    if (!start) {
        return std::nullopt;
    }
    return arrowPath(*start, *tip, imageSize.width(), imageSize.height(), 1.0);
}

void NoteAnnotation::draw(QPainter& painter, QSizeF imageSize) const
{
    drawShapes(painter, imageSize);
    drawText(painter, imageSize);
}

void NoteAnnotation::drawShapes(QPainter& painter, QSizeF imageSize) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (const auto leader = leaderPath(imageSize)) {
        painter.fillPath(*leader, leaderColor);
    }

    const QRectF body = bodyRect(imageSize);
    const double radius = 0.35 * fontSize;
    const bool dark = foundation::isDarkColor(textColor);
    painter.fillPath(skin::continuousRoundedRectPath(body, radius),
                     dark ? QColor::fromRgbF(250 / 255.f, 251 / 255.f, 253 / 255.f, 0.96f)
                          : QColor::fromRgbF(29 / 255.f, 32 / 255.f, 39 / 255.f, 0.95f));
    QPen outline(dark ? QColor::fromRgbF(0, 0, 0, 0.14f) : QColor::fromRgbF(1, 1, 1, 0.18f), 0.75);
    // The inset of 0.4 is just over half the 0.75 pen, which keeps the stroke within the bubble.
    painter.strokePath(
        skin::continuousRoundedRectPath(body.adjusted(0.4, 0.4, -0.4, -0.4), std::max(radius - 0.4, 1.0)), outline);
    painter.restore();
}

QRectF NoteAnnotation::textRect(QSizeF imageSize) const
{
    const QRectF body = bodyRect(imageSize);
    const double p = padding(fontSize);
    // Gives up padding before text room: a body 10 high with a padding of 9 is inset by only 4.5,
    // leaving 1 pixel.
    const double dx = std::min(std::max((body.width() - 1) / 2, 0.0), p);
    const double dy = std::min(std::max((body.height() - 1) / 2, 0.0), p);
    return body.adjusted(dx, dy, -dx, -dy);
}

void NoteAnnotation::drawText(QPainter& painter, QSizeF imageSize) const
{
    if (text.isEmpty()) {
        return;
    }
    const QRectF inner = textRect(imageSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    NoteTextLayout::layout(text, noteFont(fontSize), textColor, std::max(inner.width(), 1.0))
        ->draw(painter, inner.topLeft());
    painter.restore();
}

} // namespace vq::annotations
