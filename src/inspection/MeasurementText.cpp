/*
 * Turns measured sizes into the texts that are shown or copied, and makes the cursor used while
 * measuring. Whole numbers all go through roundedPixels, and the texts decide between a box and a
 * line by the rounded sides, so a side shown as 0 never counts as one of a box. Distances keep one
 * decimal and take a separate path.
 */
#include "inspection/MeasurementText.h"

#include "foundation/Localized.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vq::inspection {

namespace {

const QString kSeparator = QStringLiteral("  ·  ");

QString distanceText(double distance)
{
    return QString::asprintf("%.1f", std::isfinite(distance) ? distance : 0.0);
}

QString count(double value)
{
    return QString::number(roundedPixels(value));
}

QPixmap crosshairPixmap(double ratio)
{
    // The pixmap is sized in device pixels, 42 a side at ratio 1.5; with the ratio set before
    // painting, the coordinates below stay on a 28 by 28 grid.
    QPixmap pixmap(qRound(28 * ratio), qRound(28 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath glyph;
    const auto piece = [&glyph](std::initializer_list<QPointF> points) {
        auto it = points.begin();
        glyph.moveTo(*it);
        for (++it; it != points.end(); ++it) {
            glyph.lineTo(*it);
        }
    };
    piece({{14, 3}, {14, 10.5}});
    piece({{14, 17.5}, {14, 25}});
    piece({{3, 14}, {10.5, 14}});
    piece({{17.5, 14}, {25, 14}});
    piece({{12.7, 8.5}, {8.5, 8.5}, {8.5, 12.7}});
    piece({{15.3, 8.5}, {19.5, 8.5}, {19.5, 12.7}});
    piece({{12.7, 19.5}, {8.5, 19.5}, {8.5, 15.3}});
    piece({{15.3, 19.5}, {19.5, 19.5}, {19.5, 15.3}});
    p.setBrush(Qt::NoBrush);
    // The same path is stroked twice: the wide dark stroke has to come first, so that the narrow
    // white one leaves a dark rim of about 0.8 on either side, visible on light pictures.
    p.setPen(QPen(QColor(0, 0, 0, qRound(255 * 0.75)), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(glyph);
    p.setPen(QPen(Qt::white, 1.35, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(glyph);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1.0f, 0.22f, 0.37f));
    p.drawEllipse(QRectF(12.3, 12.3, 3.4, 3.4));
    return pixmap;
}

} // namespace

long long roundedPixels(double value)
{
    // Halves away from zero; what cannot be a 64-bit count never comes from a screen or an image.
    if (!std::isfinite(value) || std::abs(value) > 9.0e18) {
        return 0;
    }
    // The range check above must come first, since converting a double that does not fit in a long
    // long is undefined. A value of -2.5 gives -3.
    return static_cast<long long>(std::round(value));
}

QString measurementSummaryText(double width, double height, double distance)
{
    return foundation::localized(QStringLiteral("宽 {0} px · 高 {1} px · 距离 {2} px"),
                                 {count(width), count(height), distanceText(distance)});
}

QString measurementClipboardText(double width, double height, double distance)
{
    return foundation::localized(QStringLiteral("宽度: {0} px\n高度: {1} px\n距离: {2} px"),
                                 {count(width), count(height), distanceText(distance)});
}

QString measurementLabelText(const QString& prefix, double scale, double width, double height, double distance)
{
    const QString head = prefix.isEmpty() ? QString() : prefix + kSeparator;
    // A scale that is not finite is replaced before the maximum is taken, because std::max would
    // hand back a NaN given as its first argument. The divisions below can then rely on s being at
    // least 1.
    const double s = std::max(std::isfinite(scale) ? scale : 1.0, 1.0);
    const long long w = roundedPixels(width);
    const long long h = roundedPixels(height);
    if (w != 0 && h != 0) {
        const QString size = QStringLiteral("%1 × %2 px").arg(w).arg(h);
        if (s > 1.01) {
            // Points come from the unrounded size: a width of 100.6 at scale 2 reads 101 px but 50
            // pt, where halving the rounded 101 would give 51.
            const QString points =
                QStringLiteral("%1 × %2 pt").arg(roundedPixels(width / s)).arg(roundedPixels(height / s));
            if (prefix.isEmpty()) {
                return size + kSeparator + points + QStringLiteral("  ·  ↗ ") + distanceText(distance);
            }
            return head + size + kSeparator + points;
        }
        if (prefix.isEmpty()) {
            return size + QStringLiteral("  ·  ↗ ") + distanceText(distance) + QStringLiteral(" px");
        }
        return head + size;
    }
    // At least one side rounds to 0 here. A measurement of 240 by 0.3 reads 240 px, and scale 2
    // adds 120 pt.
    QString text = head + QString::number(std::max(w, h)) + QStringLiteral(" px");
    if (s > 1.01) {
        text += kSeparator + QString::number(roundedPixels(std::max(width, height) / s)) + QStringLiteral(" pt");
    }
    return text;
}

ScreenRulerCopy screenRulerCopyText(double width, double height, double distance)
{
    const long long w = roundedPixels(width);
    const long long h = roundedPixels(height);
    if (w > 0 && h > 0) {
        return {QStringLiteral("%1 × %2 px").arg(w).arg(h), true};
    }
    const long long m = std::max(w, h);
    // With both sides at 0.3 and a distance of 0.42, the rounded sides are 0 and the text is 0.4
    // px.
    return {(m >= 1 ? QString::number(m) : distanceText(distance)) + QStringLiteral(" px"), false};
}

const QCursor& measurementCrosshairCursor()
{
    // Built on the first call, not at program start, because a QPixmap needs the QGuiApplication
    // to exist. The ratio of the primary screen at that moment is kept for good.
    static const QCursor cursor = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double ratio = screen ? std::max(screen->devicePixelRatio(), 1.0) : 1.0;
        return QCursor(crosshairPixmap(ratio), 14, 14);
    }();
    return cursor;
}

} // namespace vq::inspection
