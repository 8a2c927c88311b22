/*
 * Turns a size factor, a label and the editing flag into the fonts, segment widths, rectangles and
 * hit zones of a two-segment capsule. Widths come from measured text, while heights, gaps and
 * fonts come from the factor with fixed lower limits. Nothing is cached, so results agree only
 * between calls made with the same factor, label and flag. The rectangles are fitted to the bounds
 * passed in and take their natural widths when those bounds are preferredSize().
 */
#include "annotations/NoteConfirmPillLayout.h"

#include "foundation/Localized.h"
#include "skin/Fonts.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vq::annotations {

namespace {

// To the nearest whole point, halves away from zero (as std::round does).
double wholePoint(double value)
{
    return std::round(value);
}

// To the nearest half point, halves away from zero.
double halfPointAway(double value)
{
    return std::round(2 * value) / 2;
}

} // namespace

double measureTextWidth(const QString& text, const QFont& font)
{
    if (text.isEmpty()) {
        return 0;
    }
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    // Text without ink, such as spaces, has an empty outline, so its width comes from the font's
    // advance below.
    if (!ink.isEmpty() && !ink.isNull()) {
        return std::ceil(ink.width());
    }
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

NoteConfirmPillLayout::NoteConfirmPillLayout(double scale, QString label, bool editing)
    : m_scale(scale), m_label(std::move(label)), m_editing(editing)
{
}

double NoteConfirmPillLayout::gap() const
{
    return std::max(halfPointAway(2.5 * m_scale), 2.0);
}

double NoteConfirmPillLayout::height() const
{
    return std::max(wholePoint(29 * m_scale), 20.0);
}

QFont NoteConfirmPillLayout::labelFont() const
{
    return skin::interfaceFont(std::max(halfPointAway(11 * m_scale), 8.5), QFont::DemiBold);
}

QFont NoteConfirmPillLayout::cancelFont() const
{
    return skin::interfaceFont(std::max(halfPointAway(11 * m_scale), 8.5), QFont::Medium);
}

double NoteConfirmPillLayout::checkSize() const
{
    return std::max(halfPointAway(9.4 * m_scale), 7.2);
}

double NoteConfirmPillLayout::crossSize() const
{
    return std::max(halfPointAway(8.8 * m_scale), 6.8);
}

double NoteConfirmPillLayout::confirmWidth() const
{
    const double labelWidth = measureTextWidth(m_label, labelFont());
    const double check = halfPointAway(9.4 * m_scale);
    // This is the room for the check. At factor 1, 9.4 rounds to 9.5 and gives ceil(9.975) = 10;
    // below 7.2 it stays at 8.
    const double allowance = check >= 7.2 ? std::ceil(1.05 * check) : 8;
    return std::ceil(std::max(50 * m_scale, allowance + labelWidth + 23 * m_scale));
}

double NoteConfirmPillLayout::secondaryWidth() const
{
    // The height left between the gaps makes the delete cross's segment square: at factor 1, 29 -
    // 2 * 2.5 = 24.
    const double inner = std::max(height() - 2 * gap(), 15.0);
    if (!m_editing) {
        return inner;
    }
    return std::ceil(
        std::max(inner, 15 * m_scale + measureTextWidth(foundation::localized(QStringLiteral("取消")), cancelFont())));
}

QSizeF NoteConfirmPillLayout::preferredSize() const
{
    return {confirmWidth() + 3 * gap() + secondaryWidth(), height()};
}

QRectF NoteConfirmPillLayout::confirmRect(QSizeF bounds) const
{
    const double g = gap();
    // The confirm segment may take all the width between the outer gaps, so in narrow bounds the
    // secondary segment shrinks first, down to 0.
    double w = bounds.width() - 2 * g;
    double h = bounds.height() - 2 * g;
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    return {g, g, std::min(confirmWidth(), w), h};
}

QRectF NoteConfirmPillLayout::secondaryRect(QSizeF bounds) const
{
    const double g = gap();
    const double x = std::min(confirmRect(bounds).right() + g, bounds.width() - g);
    return {x, g, std::max(bounds.width() - g - x, 0.0), std::max(bounds.height() - 2 * g, 1.0)};
}

NoteConfirmPillLayout::Segment NoteConfirmPillLayout::segmentAt(QPointF point, QSizeF bounds) const
{
    if (point.x() < 0 || point.y() < 0 || point.x() > bounds.width() || point.y() > bounds.height()) {
        return Segment::none;
    }
    // The border runs through the middle of the gap, and the outer margins count too, so a point
    // within the bounds always hits a segment.
    return point.x() <= confirmRect(bounds).right() + gap() / 2 ? Segment::confirm : Segment::secondary;
}

double NoteConfirmPillLayout::scaleFor(double reference, double availableWidth, double availableHeight, double current)
{
    // A reference of 72 gives 2^0.78, about 1.72, but 200 points of width cap it at 200 / 134,
    // rounded to 1.49.
    const double p = std::pow(std::max(reference / 36, 0.12), 0.78);
    // The outer max keeps the upper limit from falling below 0.64, which std::clamp requires; in a
    // very small room the factor therefore stays at 0.64.
    const double upper = std::max(0.64, std::min({1.9, availableWidth / 134, availableHeight / 68}));
    const double s = std::round(100 * std::clamp(p, 0.64, upper)) / 100;
    return std::abs(s - current) > 0.004 ? s : current;
}

} // namespace vq::annotations
