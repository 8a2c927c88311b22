/*
 * Renders the picture shown while films are dragged: up to three small cards on a transparent
 * bitmap, the first item in front. renderStackDragImage asks an item for its full image, cuts that
 * with stackCardPicture, falls back to the thumbnail, and takes the card's size from
 * stackCardSize. The cards are painted from the back forward, each in its own shifted and turned
 * coordinates. Lengths are in points; the bitmap's device pixel ratio turns them into pixels.
 */
#include "shelf/views/StackDragImage.h"

#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/views/CardDrawing.h"
#include "shelf/views/ShadowCache.h"
#include "shelf/views/ShelfPaint.h"
#include "skin/RoundedRectPath.h"

#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

struct Placement {
    // Radians, turning clockwise when positive; 0.12 is about 6.9 degrees.
    double angle;
    QPointF offset;
};

// One list per card count, with index 0 for the front card. Counts above three share the list for
// three, so an index must stay below 3.
const QList<Placement>& placements(int m)
{
    static const QList<Placement> one = {{0, {0, 0}}};
    static const QList<Placement> two = {{0.06, {4, -2}}, {-0.09, {-8, 4}}};
    static const QList<Placement> three = {{0.05, {6, -3}}, {-0.07, {-2, 1}}, {0.12, {-11, 5}}};
    return m >= 3 ? three : m == 2 ? two : one;
}

double mainScreenScale()
{
    if (const auto main = platform::service<platform::Screens>().mainScreen()) {
        return main->backingScaleFactor;
    }
    return 2;
}

} // namespace

QSizeF stackCardSize(std::optional<QSizeF> picture)
{
    if (!picture) {
        return {112, 84};
    }
    const double w = picture->width(), h = picture->height();
    // Raising one side to its least size can change the proportions: 4000 x 200 fits as 112 x 5.6
    // and becomes 112 x 24.
    const auto atLeast = [](QSizeF size) {
        return QSizeF(std::max(size.width(), 28.0), std::max(size.height(), 24.0));
    };
    if (w >= 1 && h >= 1) {
        const double f = std::min(112 / w, 86 / h);
        return atLeast({w * f, h * f});
    }
    // From here on, a side shorter than 1 counts as 1 in choosing the factor, so nothing is
    // divided by zero: 0 x 0 gets 86, the smaller of 112 and 86.
    if (w >= 1) {
        const double f = 112 / w;
        return f > 86 ? atLeast({w * 86, h * 86}) : atLeast({w * f, h * f});
    }
    if (h >= 1) {
        const double f = 86 / h;
        return 112 > f ? atLeast({w * f, h * f}) : atLeast({w * 112, h * 112});
    }
    return atLeast({w * 86, h * 86});
}

QImage stackCardPicture(const QImage& image)
{
    if (image.isNull() || image.height() <= 1.9 * image.width()) {
        return image;
    }
    // A 1000 x 3000 image keeps its top 800 rows. The lower bound matters at width 1, where 0.8
    // truncates to 0 rows.
    const int rows = std::clamp(int(0.8 * image.width()), 1, image.height());
    const QImage top = image.copy(0, 0, image.width(), rows);
    return top.isNull() ? image : top;
}

StackDragImage renderStackDragImage(const QList<StackDragItem>& items, std::optional<double> scale)
{
    StackDragImage result;
    // A screen at scale 1 still gets a bitmap of 336 x 272 pixels.
    const double s = std::max(scale.value_or(mainScreenScale()), 2.0);
    QImage bitmap;
    try {
        bitmap = foundation::makeRGBABitmapContext(int(std::lround(168 * s)), int(std::lround(136 * s)));
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "no stack drag image:" << error.message();
        return result;
    }
    bitmap.fill(Qt::transparent);
    // Must be set before the painter starts, so that the drawing below can use points.
    bitmap.setDevicePixelRatio(s);
    const int m = int(std::min<qsizetype>(items.size(), 3));
    const bool stacked = items.size() >= 2;
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Back to front, so item 0 ends on top. With no items the bitmap stays clear but is not
        // null.
        for (int i = m - 1; i >= 0; --i) {
            const StackDragItem& item = items[i];
            QImage picture;
            if (item.loadImage) {
                picture = stackCardPicture(item.loadImage());
            }
            // Reached with a null picture when there is no loader or it gave nothing. The
            // thumbnail is used whole, without the cut for tall images.
            if (picture.isNull()) {
                picture = item.thumbnail;
            }
            const QSizeF size = stackCardSize(picture.isNull() ? std::nullopt : std::optional(QSizeF(picture.size())));
            const Placement& place = placements(m)[i];
            painter.save();
            // The middle of the 168 x 136 area is (84, 68), so the stack hangs 4 points lower; the
            // third card's centre lands at (73, 77).
            painter.translate(QPointF(84, 72) + place.offset);
            painter.rotate(place.angle * 180 / M_PI);
            const QRectF card(-size.width() / 2, -size.height() / 2, size.width(), size.height());
            const double radius = std::min(std::min(size.width(), size.height()) / 5, 10.0);
            const QPainterPath path = skin::continuousRoundedRectPath(card, radius);
            drawCachedShadow(painter, {ShadowShape::Kind::continuousRoundedRect, card.size(), radius}, card.topLeft(),
                             7.5, QPointF(0, 2.8), srgb(14, 18, 28, 0.24));
            painter.fillPath(path, srgb(253, 253, 254, 0.99));
            drawImageInPath(painter, picture, card, path);
            if (i == 0 && stacked) {
                // The path is inset by half of 1.3 so the outline ends at the card's edge, and the
                // radius shrinks by the same amount to keep the corners parallel.
                fillStrokeWithGradient(painter,
                                       skin::continuousRoundedRectPath(card.adjusted(0.65, 0.65, -0.65, -0.65),
                                                                       std::max(radius - 0.65, 0.0)),
                                       1.3, card, 322, skin::tealBlueVioletGradient(0.88));
            } else {
                painter.setPen(QPen(whiteAlpha(0.86), 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(skin::continuousRoundedRectPath(card.adjusted(0.45, 0.45, -0.45, -0.45),
                                                                 std::max(radius - 0.45, 0.0)));
            }
            painter.restore();
        }
    }
    result.image = bitmap;
    return result;
}

} // namespace vq::shelf
