/*
 * Paints a round button from a RoundButtonLook and works out two small values for the button's
 * effects. drawRoundActionButton() goes from back to front: disc, landing flash and rim, undo
 * ring, pulse or picker ring, glyph. The compact minus style takes its own route and skips those
 * layers. The one thing kept between frames here is the undo ring's image; snapFxScale() and
 * pulseAlphaAt() draw nothing and hold no state.
 */
#include "shelf/views/RoundActionButton.h"

#include "shelf/views/ShadowCache.h"
#include "shelf/views/ShelfPaint.h"
#include "shelf/views/ShelfSymbols.h"
#include "skin/Palette.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

void drawCompactMinus(QPainter& painter, const RoundButtonLook& look, const QRectF& bounds)
{
    const bool active = look.hot || look.highlighted;
    const QRectF disc = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    drawCachedShadow(painter, {ShadowShape::Kind::oval, disc.size(), 0}, disc.topLeft(), 3.5, QPointF(0, 0.8),
                     blackAlpha(look.dark ? 0.34 : 0.18));
    const QColor fill = active ? srgb(232, 84, 74, 0.94) : look.dark ? srgb(36, 40, 48, 0.86) : whiteAlpha(0.88);
    painter.fillPath(ovalPath(disc), fill);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(active ? whiteAlpha(0.42) : look.dark ? whiteAlpha(0.28) : srgb(160, 174, 196, 0.48), 0.7));
    // Inset by half the 0.7 pen, so the rim's outer edge meets the disc's edge instead of spilling
    // over the shadow.
    painter.drawEllipse(disc.adjusted(0.35, 0.35, -0.35, -0.35));
    const QPointF c = bounds.center();
    painter.setPen(QPen(active          ? Qt::white
                            : look.dark ? whiteAlpha(0.92)
                                        : srgb(42, 48, 60, 0.88),
                        1.55, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(c.x() - 3.4, c.y()), QPointF(c.x() + 3.4, c.y()));
}

QColor discFill(const RoundButtonLook& look)
{
    const bool active = look.hot || look.highlighted;
    // A plus with a backing blend ignores hot and pressed; at 0.001 or less it falls through to
    // the ordinary fills below.
    if (look.symbol == QLatin1String("plus") && look.plusBackingBlend > 0.001) {
        const QColor base = look.dark ? srgb(43, 45, 50) : Qt::white;
        QColor mixed =
            mixColor(base, look.dark ? skin::paletteAubergine() : skin::paletteCream(), look.plusBackingBlend);
        mixed.setAlphaF(1);
        return mixed;
    }
    if (look.symbol == QLatin1String("ellipsis") && look.highlightUndo) {
        return look.dark ? (active ? srgb(65, 67, 73) : srgb(43, 45, 50)) : Qt::white;
    }
    if (look.dark) {
        return active ? srgb(65, 67, 73) : srgb(43, 45, 50, 0.97);
    }
    return whiteAlpha(active ? 0.98 : 0.88);
}

// The 60 arcs of the undo ring at rest, drawn once per radius and scale: a frame turns and
// fades the finished ring instead of stroking every arc again.
QImage undoRingImage(double radius, double scale)
{
    // Entries are kept for the life of the process and the hash has no lock, so painting has to
    // stay on one thread.
    static QHash<QString, QImage> rings;
    const QString key = QStringLiteral("%1|%2").arg(radius).arg(scale);
    if (const auto it = rings.constFind(key); it != rings.constEnd()) {
        return *it;
    }
    // Two points of margin on each side leave room for the pen, which reaches 0.65 beyond the
    // radius. A radius of 11.35 gives a side of 26.7, or 54 pixels at scale 2.
    const double side = 2 * radius + 4;
    QImage image(QSize(int(std::ceil(side * scale)), int(std::ceil(side * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(QPointF(2, 2), QSizeF(2 * radius, 2 * radius));
    const QList<QColor>& colours = skin::actionRingColors();
    for (int i = 0; i < 60; ++i) {
        // Qt's arcs turn counter-clockwise for positive angles on screen; the ring runs clockwise.
        const double start = i * 6;
        QPainterPath arc;
        arc.arcMoveTo(circle, -start);
        // Each arc runs 1.08 degrees into the next, so the flat ends leave no gaps; the last one,
        // from 354 to 361.08, covers the start of the first.
        arc.arcTo(circle, -start, -(6 + 1.08));
        p.setPen(QPen(ringColorAt(colours, i / 60.0), 1.3, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(arc);
    }
    p.end();
    rings.insert(key, image);
    return image;
}

void drawUndoRing(QPainter& painter, const RoundButtonLook& look, const QRectF& bounds)
{
    // A 26 point button gets 13 - 1.65 = 11.35; below 11.3 points across, the radius stays at 4.
    const double radius = std::max(std::min(bounds.width(), bounds.height()) / 2 - 1.65, 4.0);
    const QImage ring = undoRingImage(radius, paintScale(painter));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * std::max(look.manageUndoBreath, 0.8));
    painter.translate(bounds.center());
    // The rotation comes in radians, QPainter wants degrees. The origin is already at the button's
    // centre, and the image is then placed so that its own centre falls there.
    painter.rotate(look.manageUndoRotation * 180 / M_PI);
    painter.drawImage(QPointF(-radius - 2, -radius - 2), ring);
    painter.restore();
}

void drawGlyph(QPainter& painter, const RoundButtonLook& look, const QRectF& bounds)
{
    const QPointF c = bounds.center();
    const QColor glyph = look.dark ? srgb(241, 242, 245, 0.92) : srgb(55, 66, 82, 0.92);
    if (look.symbol == QLatin1String("plus")) {
        QColor colour = glyph;
        if (look.plusTintBlend > 0.001) {
            colour =
                mixColor(glyph, look.dark ? skin::paletteLightAmber() : skin::paletteDeepOrange(), look.plusTintBlend);
        }
        painter.save();
        painter.translate(c);
        if (look.plusRotateBlend > 0.001) {
            // A full blend is a quarter turn, which brings the plus back to the same shape: the
            // turn shows only in between.
            painter.rotate(look.plusRotateBlend * 90);
        }
        const double half = 3.45 + 0.5 * look.plusTintBlend;
        painter.setPen(QPen(colour, 1.15 + 0.25 * look.plusTintBlend, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(-half, 0), QPointF(half, 0));
        painter.drawLine(QPointF(0, -half), QPointF(0, half));
        painter.restore();
        return;
    }
    if (look.symbol == QLatin1String("ellipsis")) {
        for (double dx : {-3.45, 0.0, 3.45}) {
            painter.fillPath(ovalPath(QRectF(c.x() + dx - 1.02, c.y() - 1.02, 2.04, 2.04)), glyph);
        }
        return;
    }
    // Opaque here because the 0.92 is applied as painter opacity below; together they match the
    // alpha of the hand-drawn glyphs. A symbol that gives a null image leaves the disc without a
    // glyph.
    const QColor tint = look.dark ? srgb(241, 242, 245) : srgb(55, 66, 82);
    const QImage image = shelfSymbol(look.symbol, 12, tint, paintScale(painter));
    if (!image.isNull()) {
        painter.save();
        painter.setOpacity(painter.opacity() * 0.92);
        painter.drawImage(QRectF(c - QPointF(6, 6), QSizeF(12, 12)), image);
        painter.restore();
    }
}

} // namespace

void drawRoundActionButton(QPainter& painter, const RoundButtonLook& look, const QSizeF& size)
{
    const QRectF bounds(QPointF(), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.compactMinusStyle) {
        drawCompactMinus(painter, look, bounds);
        painter.restore();
        return;
    }
    const QRectF disc = bounds.adjusted(1, 1, -1, -1);
    painter.fillPath(ovalPath(disc), discFill(look));
    const bool plus = look.symbol == QLatin1String("plus");
    if (plus && look.plusLandFlashAlpha > 0.005) {
        painter.fillPath(ovalPath(disc),
                         foundation::withAlphaScaled(look.dark ? skin::paletteAmber() : skin::paletteOrange(),
                                                     look.plusLandFlashAlpha));
    }
    if (plus && look.plusLandRimAlpha > 0.005) {
        fillStrokeWithGradient(painter, ovalPath(bounds.adjusted(1.35, 1.35, -1.35, -1.35)), 1.85, bounds, 315,
                               warmActionGradient(look.plusLandRimAlpha));
    }
    if (look.symbol == QLatin1String("ellipsis") && look.highlightUndo) {
        drawUndoRing(painter, look, bounds);
    }
    // One ring serves the pulse and the picker, and the stronger wins rather than adding up: on an
    // open picker's button a pulse starting at 0.95 fades to 0.9 and stays there.
    double ring = look.pulseAlpha;
    if (look.pickerActive) {
        ring = std::max(ring, 0.9);
    } else if (look.pickerOptionStyle && (look.hot || look.highlighted)) {
        ring = std::max(ring, 0.72);
    }
    if (ring > 0.01) {
        fillStrokeWithGradient(painter, ovalPath(bounds.adjusted(1.7, 1.7, -1.7, -1.7)), 1.65, bounds, 330,
                               brandStops(ring));
    }
    drawGlyph(painter, look, bounds);
    painter.restore();
}

std::optional<double> snapFxScale(double current, double requested)
{
    if (std::abs(requested - 1) < 0.0005) {
        requested = 1;
    }
    // The exception matters when current is 1.0003 and 1 is asked for: the step is under 0.0004,
    // but dropping it would leave the scale just off 1, and ShelfActionButton compares with 1.0
    // exactly to tell rest from scaling.
    if (std::abs(current - requested) <= 0.0004 && !(requested == 1 && current != 1)) {
        return std::nullopt;
    }
    return requested;
}

// Fades in a straight line from 0.95: at 0.275 seconds, half the duration, it gives 0.475.
double pulseAlphaAt(double elapsed)
{
    if (elapsed >= kPulseDuration) {
        return 0;
    }
    return 0.95 * std::max(1 - elapsed / kPulseDuration, 0.0);
}

} // namespace vq::shelf
