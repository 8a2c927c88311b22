#include "shelf/views/Cord.h"

#include "shelf/views/PictureCache.h"
#include "shelf/views/PolylineFill.h"
#include "shelf/views/ShadowCache.h"
#include "shelf/views/ShelfPaint.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace vq::shelf {
namespace {

constexpr double kEnd = 18;

double sagParameter(double x, double width)
{
    const double span = std::max(width - kEnd, 19.0) - kEnd;
    return std::clamp((x - kEnd) / span, 0.0, 1.0);
}

struct SnapSample {
    QPointF anchor;
    QPointF tip;
    QPointF rest;
    double elapsed = 0;
    double progress = 0;
    double swing = 1;
};

// Adds the hanger strings of the snaps to path and returns the overlay samples of this frame.
QList<SnapSample> addSnaps(QPainterPath& path, const CordLook& look, double right)
{
    QList<SnapSample> samples;
    const double midX = look.width / 2;
    for (const ActiveHangerSnap& snap : look.snaps) {
        const HangerSnap& s = snap.shape;
        const double x = std::clamp(midX + s.clipOffsetX, 22.0, std::max(right - 4, 22.0));
        const double yc = cordY(x, look.width, look.topOffset, look.pluck);
        const double h = std::max(s.endY - yc, 18.0);
        const double e = look.now - snap.startedAt - snap.delay;
        if (e < 0) {
            path.moveTo(x, yc);
            path.lineTo(x + s.endOffsetX, yc + h);
        } else if (e < kSnapMoment) {
            const double p = e / kSnapMoment;
            path.moveTo(x, yc);
            path.lineTo(x + s.endOffsetX * (1 - 0.3 * p), yc + h + 9.5 * p * (2 - p));
        } else if (e < kSnapEnd) {
            const double u = e - kSnapMoment;
            const double q = std::clamp(u / 0.425, 0.0, 1.0);
            const double length = h + 9.5;
            const double drop =
                std::max(0.0, std::pow(1 - q, 1.45) * length * (0.58 + 0.42 * std::exp(-14 * u) * std::cos(34 * u)));
            const double energy = (1 - q * q) * std::exp(-5.8 * u);
            const double o = std::exp(-18 * u) * 0.7 * s.endOffsetX + 10.5 * s.swing * energy * std::sin(28 * u);
            const QPointF tip(x + o, yc + drop);
            if (drop > 0.6) {
                const double c = std::min(u / 0.025, 1.0) * (-5.2 * s.swing * energy * std::sin(28 * u - 0.85));
                path.moveTo(x, yc);
                path.cubicTo(QPointF(x + c, yc + 0.36 * drop), QPointF(x + 0.72 * o - 0.25 * c, yc + 0.74 * drop), tip);
            }
            const double sv = sagParameter(x, look.width);
            const QPointF rest(x + 0.7 * s.endOffsetX, look.topOffset + 18 + 12 * sv * (1 - sv) + length);
            samples.append({QPointF(x, yc), tip, rest, u, q, s.swing});
        }
    }
    return samples;
}

void drawSnapOverlays(QPainter& painter, const QList<SnapSample>& samples, bool dark)
{
    for (const SnapSample& sample : samples) {
        if (sample.elapsed < 0.24) {
            const double a = sample.elapsed / 0.24;
            const double b = 1 - a;
            const double g = 1 - std::pow(b, 2.2);
            const double m = std::pow(b, 1.5);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(
                QPen(dark ? srgb(192, 210, 255, 0.52 * m) : srgb(118, 148, 238, 0.46 * m), std::max(1.15 * b, 0.45)));
            const double ring = 2 + 9.5 * g;
            painter.drawEllipse(sample.rest, ring, ring);
            const double bases[] = {-0.92, -0.42, 0.06 * sample.swing, 0.46, 0.94};
            for (int j = 0; j < 5; ++j) {
                const double theta = bases[j] + M_PI / 2;
                const double ro = 3.2 + (j % 2 ? 2.4 : 0) + 11.5 * g;
                const double ri = std::max(ro - 3.4 * b, 0.8);
                const QPointF dir(std::cos(theta), std::sin(theta));
                const QColor colour = j % 2 == 0
                    ? whiteAlpha((dark ? 0.78 : 0.9) * m)
                    : (dark ? srgb(164, 190, 255, 0.72 * m) : srgb(96, 132, 242, 0.68 * m));
                painter.setPen(QPen(colour, std::max(1.45 * (1 - 0.65 * a), 0.7), Qt::SolidLine, Qt::RoundCap));
                painter.drawLine(sample.rest + dir * ri, sample.rest + dir * ro);
            }
        }
        painter.setPen(Qt::NoPen);
        if (sample.progress < 0.88) {
            const double k = 1 - sample.progress / 0.88;
            painter.setBrush(dark ? srgb(220, 230, 252, 0.75 * k) : whiteAlpha(0.92 * k));
            painter.drawEllipse(sample.tip, 1.45, 1.45);
        }
        if (sample.progress > 0.52) {
            const double sv = std::sin(M_PI * (sample.progress - 0.52) / 0.48);
            painter.setBrush(dark ? srgb(176, 194, 236, 0.48 * sv) : whiteAlpha(0.78 * sv));
            const double radius = 1.2 + 1.6 * sv;
            painter.drawEllipse(sample.anchor, radius, radius);
        }
    }
}

} // namespace

double cordRestY(double x, double width, double topOffset)
{
    const double s = sagParameter(x, width);
    return topOffset + 18 + 12 * s * (1 - s);
}

double cordY(double x, double width, double topOffset, const CordPluck& pluck)
{
    double y = cordRestY(x, width, topOffset);
    if (std::abs(pluck.displacement) > 0.02) {
        const double span = std::max(width - kEnd, 19.0) - kEnd;
        const double s = sagParameter(x, width);
        const double w = std::clamp(0.34 * span, 84.0, 210.0);
        const double v = (x - pluck.x) / w;
        y += pluck.displacement * std::min(6 * s * (1 - s), 1.0) * std::exp(-v * v);
    }
    return y;
}

double pluckDisplacementAt(double amplitude, double t)
{
    if (t >= kPluckDuration) {
        return 0;
    }
    return amplitude * std::exp(-7.2 * t) * std::cos(6.5 * M_PI * t);
}

namespace {

struct CordPaths {
    QPainterPath cord;
    QPainterPath hangers;
    std::optional<std::pair<QPointF, QPointF>> pin;
    QList<SnapSample> samples;
};

CordPaths cordPaths(const CordLook& look, double right)
{
    const double W = look.width;
    const double top = look.topOffset;
    CordPaths paths;
    if (std::abs(look.pluck.displacement) > 0.02 && right > 26) {
        paths.cord.moveTo(kEnd, cordY(kEnd, W, top, look.pluck));
        for (double x = 24; x < right; x += 6) {
            paths.cord.lineTo(x, cordY(x, W, top, look.pluck));
        }
        paths.cord.lineTo(right, cordY(right, W, top, look.pluck));
    } else {
        paths.cord.moveTo(kEnd, top + 18);
        paths.cord.cubicTo(QPointF((right - kEnd) / 3 + kEnd, top + 22),
                           QPointF(2 * (right - kEnd) / 3 + kEnd, top + 22), QPointF(right, top + 18));
    }
    for (qsizetype i = 0; i < look.cardFrames.size(); ++i) {
        const QRectF& frame = look.cardFrames[i];
        const double a = i < look.windAngles.size() ? look.windAngles[i] : 0;
        const double x0 = frame.center().x();
        const double pivotY = frame.top() - 21;
        const double length = look.unclippedIndices.contains(int(i)) ? 19.5 : 22;
        paths.hangers.moveTo(x0, cordY(x0, W, top, look.pluck));
        paths.hangers.lineTo(x0 - length * std::sin(a), pivotY + length * std::cos(a));
    }
    if (look.incomingDropSlot) {
        const double x = look.incomingDropSlot->center().x();
        if (x > 26 && x < right - 8) {
            const double y0 = cordY(x, W, top, look.pluck);
            const double y1 = std::max(y0 + 8, look.incomingDropSlot->top() + 1.5);
            paths.hangers.moveTo(x, y0);
            paths.hangers.lineTo(x, y1);
            paths.pin = std::pair{QPointF(x, y0), QPointF(x, y1)};
        }
    }
    paths.samples = addSnaps(paths.hangers, look, right);
    return paths;
}

constexpr double kShadowBlur = 2;

// The band of the view the cord's layer covers: the strokes with room for their shadow.
QRectF cordLayerArea(const CordLook& look, const CordPaths& paths)
{
    const double room = 2 * kShadowBlur + 3;
    const QRectF strokes = paths.cord.boundingRect().united(paths.hangers.boundingRect());
    const QRectF band = strokes.adjusted(-room, -room, room, room + 1)
                            .intersected(QRectF(0, 0, look.width, std::max(look.height, strokes.bottom() + room + 1)));
    // Whole points, so the shadow image lands on whole device pixels.
    return QRectF(QPointF(std::floor(band.left()), std::floor(band.top())),
                  QPointF(std::ceil(band.right()), std::ceil(band.bottom())));
}

// Whether the shadow image holds the layer's pixels px in blocks of step x step (1 or 2).
bool shadowFits(const QRect& px, double step, const QImage& shadow)
{
    const int n = int(step);
    return (n == 1 || n == 2) && n == step && (px.width() + n - 1) / n == shadow.width()
        && (px.height() + n - 1) / n == shadow.height();
}

// The shadow of what is drawn in the layer's pixels px: their alpha times alpha, averaged over
// each step x step block (shadowFits).
void coverageShadow(const QImage& layer, const QRect& px, double step, double alpha, QImage& shadow)
{
    const int n = int(step);
    const int weight = int(std::lround(alpha * 65536)) / (n * n);
    for (int y = 0; y < shadow.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        const int top = px.top() + y * n;
        const int rows = std::min(n, px.bottom() + 1 - top);
        for (int x = 0; x < shadow.width(); ++x) {
            const int left = px.left() + x * n;
            const int columns = std::min(n, px.right() + 1 - left);
            int sum = 0;
            for (int r = 0; r < rows; ++r) {
                const auto* in = reinterpret_cast<const QRgb*>(layer.constScanLine(top + r)) + left;
                for (int c = 0; c < columns; ++c) {
                    sum += qAlpha(in[c]);
                }
            }
            out[x] = QRgb(std::min(255, (sum * weight + 32768) >> 16)) << 24;
        }
    }
}

// The cord, the strings and the highlight, their ends faded and the controls cut out, drawn on
// a clear surface of their own (the fade and the cut-outs must not touch what lies beneath).
void drawCordLayer(QPainter& p, const CordLook& look, const CordPaths& paths, const QRectF& area, double scale)
{
    const double right = std::max(look.width - kEnd, kEnd);
    const bool ic = look.increaseContrast;
    const QColor ink = look.dark ? srgb(45, 48, 55, ic ? 1.0 : 0.96) : srgb(242, 246, 252, ic ? 1.0 : 0.94);
    const double cordWidth = ic ? 2.3 : 2.0;
    const double hangerWidth = ic ? 2.0 : 1.7;
    p.setRenderHint(QPainter::Antialiasing);
    // The strokes' outlines, made once for the shadow and the ink; the plucked cord's is filled
    // piece by piece (fillStrokedPolyline). The plucked cord is a polyline of nearly straight
    // joins: mitred, they look the same as round ones at a fraction of the cost.
    const bool plucked = paths.cord.elementCount() > 4;
    QPainterPathStroker cordStroker;
    cordStroker.setCapStyle(Qt::RoundCap);
    cordStroker.setJoinStyle(plucked ? Qt::MiterJoin : Qt::RoundJoin);
    cordStroker.setWidth(cordWidth);
    const QPainterPath cordOutline = plucked ? QPainterPath() : cordStroker.createStroke(paths.cord);
    QPainterPathStroker hangerStroker;
    hangerStroker.setCapStyle(Qt::RoundCap);
    hangerStroker.setJoinStyle(Qt::RoundJoin);
    hangerStroker.setWidth(hangerWidth);
    const QPainterPath hangerOutline = hangerStroker.createStroke(paths.hangers);
    const auto fillCord = [&](QPainter& q, const QColor& colour) {
        if (plucked) {
            fillStrokedPolyline(q, paths.cord, cordStroker, colour);
        } else {
            q.fillPath(cordOutline, colour);
        }
    };
    const auto fillAll = [&](QPainter& q, const QColor& colour) {
        fillCord(q, colour);
        q.fillPath(hangerOutline, colour);
    };

    // The strokes cast a soft shadow one point down: their own coverage, blurred, in black.
    // Blurred this wide, half the device's resolution loses nothing and costs a quarter.
    const double shadowScale = std::max(1.0, scale / 2);
    const double shadowAlpha = look.dark ? 0.28 : 0.26;
    QImage shadow(QSize(int(std::ceil(area.width() * shadowScale)), int(std::ceil(area.height() * shadowScale))),
                  QImage::Format_ARGB32_Premultiplied);
    // The ink goes onto the clear layer first and the shadow beneath it, taken from the ink's own
    // coverage: the strokes are filled once a frame, not twice, while the cord moves.
    const QRect inked = p.deviceTransform().mapRect(area).toAlignedRect();
    auto* layer = dynamic_cast<QImage*>(p.device());
    const bool fromInk = layer && p.deviceTransform().type() <= QTransform::TxScale && layer->rect().contains(inked)
        && layer->format() == QImage::Format_ARGB32_Premultiplied && shadowFits(inked, scale / shadowScale, shadow);
    if (fromInk) {
        // On the clear layer, writing the cord's pixels gives what blending them would (its
        // pieces cover columns of their own), and Qt blends a translucent colour's spans on its
        // thread pool, a hand-over for every few dozen spans.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        fillCord(p, ink);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillPath(hangerOutline, ink);
        coverageShadow(*layer, inked, scale / shadowScale, shadowAlpha, shadow);
    } else {
        shadow.fill(Qt::transparent);
        QPainter m(&shadow);
        m.setRenderHint(QPainter::Antialiasing);
        m.scale(shadowScale, shadowScale);
        m.translate(-area.topLeft());
        fillAll(m, blackAlpha(shadowAlpha * ink.alphaF()));
    }
    blurShadowMask(shadow, kShadowBlur, shadowScale);
    shadow.setDevicePixelRatio(shadowScale);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (fromInk) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    }
    p.drawImage(area.topLeft() + QPointF(0, 1), shadow);
    p.restore();

    if (!fromInk) {
        fillAll(p, ink);
    }
    p.setPen(QPen(look.dark ? srgb(140, 152, 172, 0.14) : whiteAlpha(0.68), 0.5, Qt::SolidLine, Qt::RoundCap,
                  paths.cord.elementCount() > 4 ? Qt::MiterJoin : Qt::RoundJoin));
    p.drawPath(paths.cord.translated(0, -0.45));

    // Fade both ends, then cut the controls out.
    const double f = ic ? 0.035 : 0.07;
    QLinearGradient fade(QPointF(kEnd, 0), QPointF(right, 0));
    fade.setColorAt(0, blackAlpha(0));
    fade.setColorAt(f, blackAlpha(1));
    fade.setColorAt(1 - f, blackAlpha(1));
    fade.setColorAt(1, blackAlpha(0));
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // Between the fades the gradient is opaque and leaves the layer as it is.
    const double fadeIn = kEnd + f * (right - kEnd);
    const double fadeOut = right - f * (right - kEnd);
    p.fillRect(
        QRectF(QPointF(area.left(), area.top()), QPointF(std::min(std::ceil(fadeIn), area.right()), area.bottom())),
        QBrush(fade));
    p.fillRect(QRectF(QPointF(std::max(std::floor(fadeOut), area.left()), area.top()), area.bottomRight()),
               QBrush(fade));
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    for (const QPainterPath& outline : look.controlOutlines) {
        p.fillPath(outline, Qt::black);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QByteArray restingCordKey(const CordLook& look)
{
    PictureKey key;
    key << look.width << look.height << look.topOffset << look.dark << look.increaseContrast << look.incomingDropSlot
        << look.incomingDropTargeted << int(look.cardFrames.size());
    for (const QRectF& frame : look.cardFrames) {
        key << frame;
    }
    for (double angle : look.windAngles) {
        key << angle;
    }
    QList<int> unclipped(look.unclippedIndices.begin(), look.unclippedIndices.end());
    std::sort(unclipped.begin(), unclipped.end());
    for (int index : unclipped) {
        key << index;
    }
    key << int(look.controlOutlines.size());
    for (const QPainterPath& outline : look.controlOutlines) {
        key << outline;
    }
    return key.bytes();
}

} // namespace

void drawCord(QPainter& painter, const CordLook& look, CachedPicture* restingLayer)
{
    const double W = look.width;
    const double R = std::max(W - kEnd, kEnd);
    if (W <= 0) {
        return;
    }
    const CordPaths paths = cordPaths(look, R);
    const QRectF area = cordLayerArea(look, paths);
    const double scale = paintScale(painter);
    // A cord at rest looks the same frame after frame: its layer, shadow blur included, is kept
    // while the cards, their lean, the drop slot and the controls stay where they are.
    const bool resting = std::abs(look.pluck.displacement) <= 0.02 && look.snaps.isEmpty();
    CachedPicture once;
    CachedPicture& layer = resting && restingLayer ? *restingLayer : once;
    layer.paint(painter, area, resting ? restingCordKey(look) : QByteArray("moving"),
                [&](QPainter& p) { drawCordLayer(p, look, paths, area, scale); });

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (paths.pin) {
        const auto& pin = paths.pin;
        const bool t = look.incomingDropTargeted;
        const QColor pinInk = look.dark ? srgb(142, 174, 255, t ? 0.86 : 0.42) : srgb(88, 128, 246, t ? 0.86 : 0.42);
        painter.setPen(QPen(pinInk, t ? 1.55 : 1.15, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(pin->first, pin->second);
        painter.setPen(Qt::NoPen);
        if (t) {
            painter.setBrush(look.dark ? srgb(142, 174, 255, 0.24) : srgb(96, 134, 250, 0.2));
            painter.drawEllipse(pin->second, 5.2, 5.2);
        }
        painter.setBrush(look.dark ? srgb(226, 236, 255, t ? 0.96 : 0.72) : whiteAlpha(t ? 0.96 : 0.82));
        const double dot = t ? 2.4 : 1.8;
        painter.drawEllipse(pin->second, dot, dot);
    }
    drawSnapOverlays(painter, paths.samples, look.dark);
    painter.restore();
}

} // namespace vq::shelf
