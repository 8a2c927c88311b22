#include "stitching/StitchRendering.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "stitching/StitchingLog.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

#include <numeric>

namespace vq {

namespace {

QList<QSizeF> pixelSizes(const QList<QImage>& images)
{
    QList<QSizeF> sizes;
    sizes.reserve(images.size());
    for (const QImage& image : images) {
        sizes.append(QSizeF(image.size()));
    }
    return sizes;
}

QImage resampled(const QImage& image, const ShelfImageStitcher::PixelSize& size)
{
    if (image.width() == size.width && image.height() == size.height) {
        return image;
    }
    try {
        QImage target = makeRGBABitmapContext(int(size.width), int(size.height));
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, double(size.width), double(size.height)), image);
        return target;
    } catch (const PirkError& error) {
        qCWarning(lcStitching) << "a stitch source keeps its size:" << error.message();
        return image;
    }
}

} // namespace

QList<QImage> alignStitchSources(const QList<QImage>& images, ShelfImageStitcher::Direction direction)
{
    if (images.size() < 2) {
        return images;
    }
    ShelfImageStitcher::LayoutPlan plan;
    try {
        plan = ShelfImageStitcher::layoutPlan(pixelSizes(images), direction, 0, 0);
    } catch (const PirkError& error) {
        qCInfo(lcStitching) << "stitch sources not aligned:" << error.message();
        return images;
    }
    // Each source is resampled on its own: they share nothing, so they go side by side.
    QList<int> indices(images.size());
    std::iota(indices.begin(), indices.end(), 0);
    return QtConcurrent::blockingMapped<QList<QImage>>(
        indices, [&images, &plan](int i) { return resampled(images[i], plan.sizes[i]); });
}

StitchRendering renderStitchImage(const QList<QImage>& images, const QList<QImage>& aligned,
                                  ShelfImageStitcher::Direction direction, qint64 gap, qint64 border,
                                  const StitchBackgroundColor& background)
{
    const ShelfImageStitcher::LayoutPlan plan = ShelfImageStitcher::layoutPlan(pixelSizes(images), direction, gap, border);
    bool useAligned = aligned.size() == images.size();
    for (qsizetype i = 0; useAligned && i < aligned.size(); ++i) {
        useAligned = aligned[i].width() == plan.sizes[i].width && aligned[i].height() == plan.sizes[i].height;
    }
    const QList<QImage>& drawn = useAligned ? aligned : images;
    if (!isBitmapSizeAllowed(plan.canvasWidth, plan.canvasHeight)) {
        throw PirkError(localized(QStringLiteral("图片过大或无法分配内存")));
    }
    QImage canvas = makeRGBABitmapContext(int(plan.canvasWidth), int(plan.canvasHeight));
    if (background.alpha != 0) {
        canvas.fill(background.color());
    }
    QPainter painter(&canvas);
    if (!painter.isActive()) {
        throw PirkError(localized(QStringLiteral("拼图生成失败")));
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!useAligned) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    // Frames are top-left based in both directions, so the pixels land exactly where the frames
    // say (the reorder overlay and hit tests use the frames).
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        const QRectF& frame = plan.itemFrames[i];
        if (useAligned) {
            painter.drawImage(frame.topLeft(), drawn[i]);
        } else {
            painter.drawImage(frame, drawn[i]);
        }
    }
    painter.end();
    return {canvas, plan.itemFrames};
}

} // namespace vq
