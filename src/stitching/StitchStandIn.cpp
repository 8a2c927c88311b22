/*
 * Paints a reduced preview of a stitch from the source sizes and whatever pictures are at hand. It
 * uses the same layoutPlan as renderStitchImage, so the returned canvas size and frames are in
 * full-size pixels; only the picture is shrunk.
 */
#include "stitching/StitchStandIn.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::stitching {

StitchStandIn stitchStandIn(const QList<QSize>& sizes, const QList<QImage>& pictures, Direction direction, qint64 gap,
                            qint64 border, const skin::StitchBackgroundColor& background, int longestSide)
{
    QList<QSizeF> pixelSizes;
    for (const QSize& size : sizes) {
        pixelSizes.append(QSizeF(size));
    }
    const LayoutPlan plan = layoutPlan(pixelSizes, direction, gap, border);
    // Refused here as the composition would refuse it, before any window opens on it.
    if (!foundation::isBitmapSizeAllowed(plan.canvasWidth, plan.canvasHeight)) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
    }
    // Never enlarges. A canvas of 1000 x 20000 with longestSide 1000 gives 0.05 and a picture of
    // 50 x 1000.
    const double scale =
        std::min(1.0, double(std::max(longestSide, 1)) / double(std::max(plan.canvasWidth, plan.canvasHeight)));
    QImage picture = foundation::makeRGBABitmapContext(std::max(1, int(std::lround(plan.canvasWidth * scale))),
                                                       std::max(1, int(std::lround(plan.canvasHeight * scale))));
    picture.fill(background.alpha != 0 ? background.color() : QColor(Qt::transparent));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Taken from the rounded picture size per axis, so the canvas fills the picture exactly and
    // frames can be drawn in full-size coordinates.
    painter.scale(double(picture.width()) / double(plan.canvasWidth),
                  double(picture.height()) / double(plan.canvasHeight));
    for (qsizetype i = 0; i < plan.itemFrames.size(); ++i) {
        // pictures may be shorter than sizes or hold null images; those items show as translucent
        // grey.
        const QImage shown = i < pictures.size() ? pictures[i] : QImage();
        if (shown.isNull()) {
            painter.fillRect(plan.itemFrames[i], QColor(128, 128, 128, 96));
        } else {
            painter.drawImage(plan.itemFrames[i], shown);
        }
    }
    // Copying a QImage that is still being painted on makes a deep copy, so painting ends before
    // the return.
    painter.end();
    return {picture, QSize(int(plan.canvasWidth), int(plan.canvasHeight)), plan.itemFrames};
}

} // namespace vq::stitching
