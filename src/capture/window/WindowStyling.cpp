/*
 * Rounds a window image's corners and, if asked, sets it on a larger transparent canvas over two
 * blurred shadows. All measurements are worked out first from image size and scale; the drawing
 * then follows them. The corner cut must succeed, while the shadow is optional: when its canvas is
 * too large or cannot be made, the shaped image is returned alone.
 */
#include "capture/window/WindowStyling.h"

#include "capture/CaptureLog.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "skin/RoundedRectPath.h"
#include "skin/SoftShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::capture {

namespace {

constexpr qint64 kMaxCanvasPixels = 100'000'000;

// One shadow; offset and blur are multiplied by the scale when drawn, so at scale 2 the outer
// layer is blurred by 38 and moved down by 14 pixels.
struct ShadowLayer {
    double alpha;
    double offset; // downwards, in units of the scale
    double blur;
};
constexpr ShadowLayer kOuterShadow{0.3, 7.0, 19.0};
constexpr ShadowLayer kContactShadow{0.16, 1.5, 3.5};

} // namespace

WindowStyleMetrics windowStyleMetrics(QSize imageSize, double scale)
{
    const double s = std::max(scale, 1.0);
    const double w = imageSize.width(), h = imageSize.height();
    const double shorter = std::min(w, h);
    WindowStyleMetrics m;
    // The first term limits the rounding of small windows: a shorter side of 30 pixels gives a
    // radius of 5.
    m.cornerRadius = std::min(shorter / 6.0, 11.5 * s);
    m.margin = int(std::ceil(28.0 * s));
    m.lift = int(std::round(4.0 * s)); // std::round rounds halves away from zero
    m.shadowInset = std::min(shorter * 0.125, 1.5 * s);
    m.shadowRadius = std::max(0.0, m.cornerRadius - m.shadowInset);
    // For 1200 x 800 at scale 2 the margin is 56 and the lift 8, so the canvas is 1312 x 912 and
    // the image lands at (56, 48).
    m.canvasSize = QSize(imageSize.width() + 2 * m.margin, imageSize.height() + 2 * m.margin);
    // The width is widened before multiplying, as the product of two ints could overflow.
    m.shadowFits = qint64(m.canvasSize.width()) * m.canvasSize.height() <= kMaxCanvasPixels;
    // The window sits `lift` pixels above the centre, so the shadow shows more below it.
    m.imageRect = QRectF(m.margin, m.margin - m.lift, w, h);
    return m;
}

QImage stylizeWindowImage(const QImage& image, bool withShadow, bool maskCorners, double scale)
{
    const double s = std::max(scale, 1.0);
    const WindowStyleMetrics metrics = windowStyleMetrics(image.size(), s);
    QImage shaped = image;
    if (maskCorners) {
        shaped = foundation::makeRGBABitmapContext(image.width(), image.height());
        {
            // The inner block ends this painter before the image is returned or drawn from.
            QPainter painter(&shaped);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipPath(
                skin::continuousRoundedRectPath(QRectF(QPointF(0, 0), QSizeF(image.size())), metrics.cornerRadius));
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(image.size())), image, QRectF(image.rect()));
        }
        if (shaped.isNull()) {
            throw foundation::PirkError(foundation::localized(QStringLiteral("图像处理失败")));
        }
    }
    if (!withShadow) {
        return shaped;
    }
    if (!metrics.shadowFits) {
        qCInfo(lcCapture) << "window canvas" << metrics.canvasSize << "too large for a shadow";
        return shaped;
    }
    QImage canvas;
    try {
        canvas = foundation::makeRGBABitmapContext(metrics.canvasSize.width(), metrics.canvasSize.height());
    } catch (const std::exception& e) {
        qCWarning(lcCapture) << "no canvas for the window shadow, delivered without it:" << e.what();
        return shaped;
    }
    const QRectF inner = metrics.imageRect.adjusted(metrics.shadowInset, metrics.shadowInset, -metrics.shadowInset,
                                                    -metrics.shadowInset);
    const QPainterPath shadowPath = skin::continuousRoundedRectPath(inner, metrics.shadowRadius);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ShadowLayer& layer : {kOuterShadow, kContactShadow}) {
        // Keeps painter state changed for one layer from reaching the next.
        painter.save();
        skin::drawSoftShadow(painter, shadowPath, layer.blur * s, QPointF(0, layer.offset * s),
                             QColor(0, 0, 0, qRound(layer.alpha * 255)));
        painter.restore();
    }
    // Only the shadow outside the window's shape remains under a window with clear corners.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(shadowPath, Qt::black);
    // Without switching back, drawing the window would clear its area instead of filling it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(metrics.imageRect, shaped, QRectF(shaped.rect()));
    // Painting has to be finished before the canvas is handed to the caller.
    painter.end();
    if (canvas.isNull()) {
        return shaped;
    }
    return canvas;
}

} // namespace vq::capture
