/*
 * Works out where the overlay's labels, confirm pill and grips go, from the selection, the text
 * widths and the overlay size. The functions are pure and independent of one another, so the same
 * input gives the same place for painting and for hit tests. Each label has a preferred spot and
 * falls back towards or into the selection when the bounds leave no room.
 */
#include "capture/selection/SelectionLayout.h"

#include <algorithm>
#include <cmath>

namespace vq::capture {

namespace {
constexpr double kLabelHeight = 23.0;
} // namespace

double roundHalfAway(double value)
{
    return std::round(value); // std::round rounds halves away from zero
}

QString selectionSizeText(const QRectF& rect, double scale)
{
    const auto w = static_cast<long long>(roundHalfAway(rect.width() * scale));
    const auto h = static_cast<long long>(roundHalfAway(rect.height() * scale));
    return QStringLiteral("%1 × %2 px").arg(w).arg(h);
}

QRectF regionLabelRect(const QRectF& selection, double labelWidth, QSizeF bounds)
{
    const double right = bounds.width() - labelWidth - 4;
    const double left = std::min(std::max(selection.left(), 4.0), std::max(right, 4.0));
    // A 23 point label placed 26 above leaves a gap of 3. With the selection's top at 20 the
    // result would be -6, so it stays at 6 and overlaps the selection.
    const double top = std::max(selection.top() - 26, 6.0);
    return {left, top, labelWidth, kLabelHeight};
}

QRectF anchoredLabelRect(const QRectF& anchor, double labelWidth, QSizeF bounds)
{
    double top = anchor.top() >= 34 ? anchor.top() - 8 - kLabelHeight : anchor.top() + 7;
    top = std::min(top, bounds.height() - 6 - kLabelHeight);
    top = std::max(top, 5.0);
    const double right = std::max(bounds.width() - labelWidth - 6, 6.0);
    const double left = std::min(std::max(anchor.left(), 6.0), right);
    return {left, top, labelWidth, kLabelHeight};
}

RecordingLabelGroup placeRecordingGroup(const QRectF& selection, double labelWidth, double pillWidth,
                                        const QRectF& hintRect, QSizeF bounds)
{
    const double gap = pillWidth > 0 ? 6.0 : 0.0;
    const double group = std::min(labelWidth + gap + pillWidth, bounds.width() - 12);
    // In narrow bounds the label gives way before the pill, down to 88 points.
    const double label = std::max(group - gap - pillWidth, 88.0);
    auto clampLeft = [&](double left, double margin) {
        // The test for right below 6 must come first, as std::clamp needs its low limit not to
        // exceed its high one.
        const double right = bounds.width() - group - margin;
        return roundHalfAway(right < 6 ? 6 : std::clamp(left, 6.0, right));
    };
    double left = clampLeft(selection.right() - group, 6);
    double top = roundHalfAway(selection.bottom() + 10);
    if (top + kLabelHeight > bounds.height() - 8) {
        top = roundHalfAway(selection.top() - 33);
        const QRectF groupRect(left, top, group, kLabelHeight);
        const QRectF keepClear = hintRect.adjusted(-8, -6, 8, 6);
        if (top < 8 || groupRect.intersects(keepClear)) {
            top =
                roundHalfAway(std::max(std::min(bounds.height() - 31, selection.bottom() - 33), hintRect.bottom() + 8));
            left = clampLeft(selection.right() - 10 - group, 10);
        }
    }
    RecordingLabelGroup result;
    result.label = QRectF(left, top, label, kLabelHeight);
    if (pillWidth > 0) {
        result.pill = QRectF(left + label + 6, top, pillWidth, kLabelHeight);
    }
    return result;
}

QRectF measurementLabelRect(const QRectF& selection, double textWidth, QSizeF bounds)
{
    const double W = bounds.width(), H = bounds.height();
    constexpr double height = 25;
    const double width = std::min(std::max(std::ceil(textWidth) + 24, 118.0), W - 12);
    double left = std::max(selection.center().x() - width / 2, 6.0);
    left = W - width - 6 >= 6 ? std::min(left, W - width - 6) : 6.0;
    // Worked out bottom-up as the layer sees it, then turned back to top-down.
    double y = H - (selection.bottom() + 10) - height;
    // With H 800 and a 100 high selection ending at 790, y is -35; the inside spot gives y 20, so
    // the label covers 755 to 780, 10 above the selection's bottom.
    if (y < 8) {
        if (selection.height() >= 72) {
            y = H - selection.bottom() + 10;
        } else {
            y = std::min(std::max(H - selection.top() + 28, 8.0), H - 76);
        }
    }
    left = roundHalfAway(left);
    // Rounding happens in bottom-up terms: with H 800, y 20.5 becomes 21 and the top 754, where
    // rounding 754.5 directly would give 755.
    y = roundHalfAway(y);
    return {left, H - y - height, width, height};
}

QList<QPointF> recordingGripCentres(const QRectF& s)
{
    QList<QPointF> grips{s.topLeft(), s.topRight(), s.bottomRight(), s.bottomLeft()};
    if (s.width() >= 44) {
        grips << QPointF(s.center().x(), s.top()) << QPointF(s.center().x(), s.bottom());
    }
    if (s.height() >= 44) {
        grips << QPointF(s.right(), s.center().y()) << QPointF(s.left(), s.center().y());
    }
    return grips;
}

} // namespace vq::capture
