/*
 * Works out where the parts of a card lie and what its texts say, from the record and sizes alone
 * and without painting. cardThumbnailFit comes first: it gives the size of the picture and of the
 * film frame around it, which cardThumbnailRect places in the card and cardImageRect uses to
 * centre the picture. The hover frame, remove button and hanging tilt then start from such rects.
 * Sizes are in points; record dimensions are pixels and are divided by the display scale.
 */
#include "shelf/views/CardGeometry.h"

#include "foundation/Localized.h"
#include "shelf/views/ShelfRounding.h"

#include <algorithm>
#include <cmath>

namespace vq::shelf {
namespace {

bool isFolder(const FilmRecord& record)
{
    return record.mediaKind == QStringLiteral("folder");
}

double atLeastOne(double value)
{
    // Written as a comparison so that a NaN also becomes 1, which std::max with the value first
    // would let through.
    return value >= 1.0 ? value : 1.0;
}

} // namespace

CardFit cardThumbnailFit(const FilmRecord& record, std::optional<QSizeF> thumbnailSize, double displayScale,
                         double boxWidth, double boxHeight)
{
    // Three points stay free on each side of the film; the floor of 1 keeps the divisions below
    // meaningful in a very narrow box.
    const double aw = std::max(boxWidth - 6.0, 1.0);
    const double bh = boxHeight;
    // Files and folders show an icon or page that fills the box, enlarged if need be, and have no
    // paper around it, so picture and frame are equal. Without a thumbnail a shape of 240 by 168
    // stands in.
    if (isFolder(record) || record.isFileOrFolder()) {
        QSizeF size;
        if (!thumbnailSize) {
            const double s = std::min(aw / 240.0, bh / 168.0);
            size = {240.0 * s, 168.0 * s};
        } else {
            const double tw = thumbnailSize->width();
            const double th = thumbnailSize->height();
            // A side under one point is not divided by, which avoids a zero divisor or a huge
            // factor.
            const double sx = tw >= 1.0 ? aw / tw : aw;
            const double sy = th >= 1.0 ? bh / th : bh;
            const double s = std::min(sx, sy);
            size = {s * tw, s * th};
        }
        size = {std::max(size.width(), 1.0), std::max(size.height(), 1.0)};
        return {size, size};
    }
    const double k = std::max(displayScale, 1.0);
    double pw = 1.0;
    double ph = 1.0;
    // The record's own size is preferred; the thumbnail's serves when that is missing, and 1 by 1
    // is the last resort.
    if (record.width >= 1 && record.height >= 1) {
        pw = static_cast<double>(record.width);
        ph = static_cast<double>(record.height);
    } else if (thumbnailSize && thumbnailSize->width() >= 1.0 && thumbnailSize->height() >= 1.0) {
        pw = thumbnailSize->width();
        ph = thumbnailSize->height();
    }
    const double dw = pw / k;
    double dh = ph / k;
    if (!record.isVideo() && ph > 1.9 * pw) {
        dh = 0.8 * dw; // a tall screenshot shows its top part
    }
    // The factor is capped at 1, so pictures shrink but are not enlarged. A 1000 by 3000
    // screenshot at scale 2 counts as 500 by 400 here; in a box 114 wide after the margin and 100
    // high, s = min(1, 0.228, 0.25) = 0.228.
    const double s = std::min({1.0, aw / atLeastOne(dw), bh / atLeastOne(dh)});
    const QSizeF image(std::max(roundHalfPoint(dw * s), 1.0), std::max(roundHalfPoint(dh * s), 1.0));
    QSizeF frame = image;
    // Only a picture shown at full size gets paper around it: 40 by 20 becomes a frame of 76 by
    // 52. The second step keeps the frame inside the box.
    if (s >= 0.999 && (image.width() < 68.0 || image.height() < 46.0)) {
        frame = {std::max(image.width() + 16.0, 76.0), std::max(image.height() + 14.0, 52.0)};
        frame = {std::min(frame.width(), aw), std::min(frame.height(), bh)};
    }
    return {image, frame};
}

QRectF cardThumbnailRect(const FilmRecord& record, std::optional<QSizeF> thumbnailSize, double displayScale,
                         const QSizeF& bounds, bool hovered)
{
    const double w = bounds.width();
    double h = kCardBoxHeight;
    // Hovering may enlarge the box to the card's height less 8, but never below the resting
    // height.
    if (hovered && bounds.height() > 44.0) {
        h = std::max(bounds.height() - 8.0, kCardBoxHeight);
    }
    const CardFit fit = cardThumbnailFit(record, thumbnailSize, displayScale, w, h);
    return {(w - fit.frameSize.width()) / 2.0, kCardPictureTop, fit.frameSize.width(), fit.frameSize.height()};
}

QRectF cardImageRect(const QRectF& thumbnailRect, const QSizeF& imageSize)
{
    const QPointF centre = thumbnailRect.center();
    return {roundHalfPoint(centre.x() - imageSize.width() / 2.0), roundHalfPoint(centre.y() - imageSize.height() / 2.0),
            imageSize.width(), imageSize.height()};
}

QRectF cardTargetFrame(const QRectF& resting, bool hot, bool selectMode, bool reducedMotion)
{
    if (!hot || selectMode || reducedMotion) {
        return resting;
    }
    const double w = kCardHoverGrowth * resting.width();
    const double h = kCardHoverGrowth * resting.height();
    // The bottom edge and the horizontal centre stay put, so the film grows upwards and to both
    // sides.
    return {resting.center().x() - w / 2.0, resting.bottom() - h, w, h};
}

QRectF cardRemoveButtonFrame(const QRectF& r, const QRectF& b, bool selectMode)
{
    if (selectMode) {
        const double x = std::max(b.left(), std::min(r.right() - 25.0, b.right() - 20.0));
        return {x, r.top() + 5.0, 20.0, 20.0};
    }
    const double inset = std::min(r.width() / 3.0, 28.0);
    // On a film 100 wide the inset is 28 and the 24 pt button ends 4 pt before the right edge. On
    // one 30 wide the inset is 10, so the button hangs 14 pt over, as far as the card's right
    // bound allows. The left bound wins if both cannot hold.
    const double x = std::max(b.left(), std::min(r.right() - inset, b.right() - 24.0));
    return {x, r.top() + 4.0, 24.0, 24.0};
}

QTransform cardHangTransform(const CardHangInputs& in)
{
    QPointF pivot;
    double angle = 0;
    double bob = 0;
    if (in.selectMode) {
        // Tilts too small to see give the identity, so a card at rest is drawn untransformed.
        if (std::abs(in.jiggleAngle) < 0.0002 && std::abs(in.jiggleBobY) < 0.005) {
            return {};
        }
        pivot = in.thumbnailRect.center();
        angle = in.jiggleAngle;
        bob = in.jiggleBobY;
    } else {
        if (std::abs(in.windAngle) < 0.0004) {
            return {};
        }
        // Wind swings the card about a point 21 pt above the film, like a print on a hanger,
        // whereas the jiggle turns it about its own centre.
        pivot = QPointF(in.thumbnailRect.center().x(), in.thumbnailRect.top() - 21);
        angle = in.windAngle;
    }
    QTransform transform;
    // Qt applies the last call first: the pivot moves to the origin, the rotation follows, then
    // the move back with the bob added.
    transform.translate(pivot.x(), pivot.y() + bob);
    transform.rotateRadians(angle);
    transform.translate(-pivot.x(), -pivot.y());
    return transform;
}

QString cardTitle(const FilmRecord& record, int position)
{
    QString word;
    QString detail;
    const QString size = QStringLiteral("%1 × %2").arg(record.width).arg(record.height);
    if (isFolder(record)) {
        word = foundation::localized(QStringLiteral("文件夹"));
        detail = record.originalFileName.value_or(word);
    } else if (record.isFileOrFolder()) {
        word = foundation::localized(QStringLiteral("文件"));
        // A file without a stored name repeats the kind word, so the text after the dot is not
        // left empty.
        detail = record.originalFileName.value_or(word);
    } else if (record.isVideo()) {
        word = foundation::localized(record.imported.value_or(false) ? QStringLiteral("视频") : QStringLiteral("录屏"));
        detail = size;
    } else {
        word = foundation::localized(QStringLiteral("胶片"));
        detail = size;
    }
    return word + u' ' + QString::number(position) + QStringLiteral(" · ") + detail;
}

QString cardHelp(const FilmRecord& record)
{
    // Tested before isFileOrFolder, so a folder gets its own wording whatever that answers.
    if (isFolder(record)) {
        return foundation::localized(QStringLiteral("双击打开 · 单击复制 · 拖出使用"));
    }
    if (record.isFileOrFolder()) {
        return foundation::localized(QStringLiteral("双击打开 · 单击复制文件 · 拖出使用"));
    }
    if (record.isVideo()) {
        return foundation::localized(QStringLiteral("双击播放 · 单击复制文件 · 拖出使用"));
    }
    return foundation::localized(QStringLiteral("双击预览 · 单击复制 · 长按多选"));
}

QString cardIdentifier(const FilmRecord& record)
{
    // Built from the id alone, so it does not change with position or language as the title does.
    return QStringLiteral("pirk-film-") + record.idText();
}

} // namespace vq::shelf
