#include "stitching/StitchRendering.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/png/ParallelFor.h"
#include "foundation/RGBABitmap.h"
#include "stitching/StitchingLog.h"

#include <QPainter>
#include <QRegion>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace vq::stitching {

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

QImage resampled(const QImage& image, const PixelSize& size)
{
    if (image.width() == size.width && image.height() == size.height) {
        return image;
    }
    try {
        QImage target = foundation::makeUnclearedRGBABitmap(int(size.width), int(size.height));
        // An opaque source stays opaque: the copy is composed 1:1 and can be viewed in the result.
        const bool opaque = !image.hasAlphaChannel();
        if (opaque) {
            target.reinterpretAsFormat(QImage::Format_RGBX8888);
        }
        target.fill(opaque ? QColor(Qt::black) : QColor(Qt::transparent));
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, double(size.width), double(size.height)), image);
        return target;
    } catch (const foundation::PirkError& error) {
        qCWarning(lcStitching) << "a stitch source keeps its size:" << error.message();
        return image;
    }
}

// Rows per band of a composition, and at most this many bands.
constexpr int kBandRows = 256;
constexpr int kMaxBands = 64;

// Writes rows (the result's rows from top on): the background where no opaque item lies, then
// the items over it. Frames are top-left based in both directions, so the pixels land exactly
// where the frames say (the reorder overlay and hit tests use the frames).
bool composeBand(QImage& rows, int top, const QList<QImage>& drawn, const QList<QRectF>& frames, bool aligned,
                 const skin::StitchBackgroundColor& background)
{
    QPainter painter(&rows);
    if (!painter.isActive()) {
        return false;
    }
    // Drawn in the band's own coordinates, which stay small however tall the result is.
    const QRect band(0, top, rows.width(), rows.height());
    QRegion uncovered(band);
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        if (aligned && !drawn[i].hasAlphaChannel()) {
            uncovered -= frames[i].toRect();
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QColor fill = background.alpha != 0 ? background.color() : QColor(Qt::transparent);
    for (const QRect& r : uncovered) {
        painter.fillRect(r.translated(0, -top), fill);
    }
    if (!aligned) {
        // One band, the whole result: scaled drawing samples across any band edge.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            painter.drawImage(frames[i], drawn[i]);
        }
        return true;
    }
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        const QRect frame = frames[i].toRect();
        const QRect part = frame & band;
        if (part.isEmpty()) {
            continue;
        }
        // An opaque item replaces what is under it; one with alpha lies over the background.
        painter.setCompositionMode(drawn[i].hasAlphaChannel() ? QPainter::CompositionMode_SourceOver
                                                              : QPainter::CompositionMode_Source);
        painter.drawImage(part.topLeft() - QPoint(0, top), drawn[i], part.translated(-frame.topLeft()));
    }
    return true;
}

// An item's pixels as they lie in canvas (frame inside it, 4 bytes a pixel): read-only, so a
// write detaches a copy and never reaches canvas, and holding a reference to canvas's memory.
// Opaque items only: their alpha bytes in canvas are all 255, which RGBX8888 takes as given.
QImage itemView(const QImage& canvas, const QRect& frame)
{
    auto* held = new QImage(canvas);
    const uchar* first = held->constBits() + qsizetype(frame.y()) * held->bytesPerLine() + qsizetype(frame.x()) * 4;
    QImage view(
        first, frame.width(), frame.height(), held->bytesPerLine(), QImage::Format_RGBX8888,
        [](void* info) { delete static_cast<QImage*>(info); }, held);
    if (view.isNull()) {
        delete held; // not adopted by a view that was never made
    }
    return view;
}

} // namespace

QList<QImage> alignStitchSources(const QList<QImage>& images, Direction direction)
{
    if (images.size() < 2) {
        return images;
    }
    LayoutPlan plan;
    try {
        plan = layoutPlan(pixelSizes(images), direction, 0, 0);
    } catch (const foundation::PirkError& error) {
        qCInfo(lcStitching) << "stitch sources not aligned:" << error.message();
        return images;
    }
    // Each source is resampled on its own: they share nothing, so they go side by side.
    QList<int> indices(images.size());
    std::iota(indices.begin(), indices.end(), 0);
    return QtConcurrent::blockingMapped<QList<QImage>>(
        indices, [&images, &plan](int i) { return resampled(images[i], plan.sizes[i]); });
}

StitchRendering renderStitchImage(const QList<QImage>& images, const QList<QImage>& aligned, Direction direction,
                                  qint64 gap, qint64 border, const skin::StitchBackgroundColor& background)
{
    const LayoutPlan plan = layoutPlan(pixelSizes(images), direction, gap, border);
    bool useAligned = aligned.size() == images.size();
    for (qsizetype i = 0; useAligned && i < aligned.size(); ++i) {
        useAligned = aligned[i].width() == plan.sizes[i].width && aligned[i].height() == plan.sizes[i].height;
    }
    const QList<QImage>& drawn = useAligned ? aligned : images;
    if (!foundation::isBitmapSizeAllowed(plan.canvasWidth, plan.canvasHeight)) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
    }
    // Every pixel is written once below, band by band: the result's fresh memory is touched
    // where it is drawn, by several threads, instead of cleared, filled and then drawn over.
    QImage canvas = foundation::makeUnclearedRGBABitmap(int(plan.canvasWidth), int(plan.canvasHeight));
    // Scaled drawing samples across band edges: it keeps to one band.
    const int bands = useAligned ? std::clamp(canvas.height() / kBandRows, 1, kMaxBands) : 1;
    uchar* const bits = canvas.bits(); // taken once: bits() is no call for several threads
    std::atomic<bool> failed = false;
    foundation::png::parallelFor(bands, [&](int band) {
        const int top = int(qint64(canvas.height()) * band / bands);
        const int bottom = int(qint64(canvas.height()) * (band + 1) / bands);
        // A view of the band's rows in the result's own memory (no copy, nothing shared).
        QImage rows(bits + qsizetype(top) * canvas.bytesPerLine(), canvas.width(), bottom - top, canvas.bytesPerLine(),
                    canvas.format());
        if (!composeBand(rows, top, drawn, plan.itemFrames, useAligned, background)) {
            failed = true;
        }
    });
    if (failed) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("拼图生成失败")));
    }
    QList<QImage> views(drawn.size());
    // Copied 1:1 with the Source mode (composeBand): the frame holds exactly the item's pixels.
    for (qsizetype i = 0; useAligned && i < drawn.size(); ++i) {
        if (!drawn[i].hasAlphaChannel()) {
            views[i] = itemView(canvas, plan.itemFrames[i].toRect());
        }
    }
    return {canvas, plan.itemFrames, views};
}

void adoptStitchItemViews(QList<QImage>& images, QList<QImage>& aligned, const QList<QImage>& views)
{
    if (images.size() != aligned.size() || views.size() != aligned.size()) {
        return;
    }
    int sources = 0;
    int copies = 0;
    for (qsizetype i = 0; i < views.size(); ++i) {
        if (views[i].isNull() || views[i].size() != aligned[i].size()) {
            continue;
        }
        if (images[i].cacheKey() == aligned[i].cacheKey()) {
            images[i] = views[i];
            ++sources;
        } else {
            ++copies;
        }
        aligned[i] = views[i];
    }
    qCInfo(lcStitching) << "stitch sources held in the result:" << sources << "of" << images.size()
                        << "and aligned copies:" << copies;
}

} // namespace vq::stitching
