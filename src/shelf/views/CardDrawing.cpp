/*
 * Paints a card in layers, the turning colour border of the latest capture, and the bitmap that
 * follows the pointer while a card is dragged out. The functions keep no state of their own: what
 * they draw comes from the look or inputs passed in, and film sizes decide which marks fit.
 * cardPictureKey has to name whatever drawFilmCard reads, since it identifies the cached picture.
 * The border is drawn apart from the card, with its still part cached, so that a turn of the ring
 * needs only the strips from recentRingBands repainted.
 */
#include "shelf/views/CardDrawing.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "shelf/ShelfLog.h"
#include "shelf/views/CardGeometry.h"
#include "shelf/views/PictureCache.h"
#include "shelf/views/ShadowCache.h"
#include "shelf/views/ShelfPaint.h"
#include "shelf/views/ShelfRounding.h"
#include "shelf/views/ShelfSymbols.h"
#include "shelf/views/StatusBadge.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/TruncatedLine.h"

#include <QConicalGradient>
#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

QPainterPath film(const QRectF& rect, double radius)
{
    return skin::continuousRoundedRectPath(rect, radius);
}

void drawGhost(QPainter& painter, const CardLook& look, const QRectF& r, double radius)
{
    const QPainterPath shape = film(r, radius);
    painter.fillPath(shape, look.dark ? srgb(36, 39, 46, 0.38) : whiteAlpha(0.42));
    if (!look.thumbnail.isNull()) {
        drawImageInPath(painter, look.thumbnail, r, shape, look.dark ? 0.19 : 0.23);
    }
    // The inset is about half the 1.15 line width, so the outline stays within the film. A film
    // that has nothing left after the inset gets no outline.
    const QRectF inner = r.adjusted(0.6, 0.6, -0.6, -0.6);
    if (inner.width() > 1 && inner.height() > 1) {
        fillStrokeWithGradient(painter, film(inner, std::max(radius - 0.6, 0.0)), 1.15, r, 330,
                               brandStops(look.dark ? 0.52 : 0.62));
    }
}

void drawPlayDisc(QPainter& painter, const QRectF& around)
{
    const QRectF disc(around.center() - QPointF(15, 15), QSizeF(30, 30));
    painter.fillPath(ovalPath(disc), blackAlpha(0.48));
    const QImage play = shelfSymbol(QStringLiteral("play.fill"), 14, Qt::white, paintScale(painter));
    if (!play.isNull()) {
        // Insetting the 30 pt disc by 8 on each side leaves 14 pt, the size the symbol was asked
        // for, so it is drawn without being stretched.
        painter.drawImage(disc.adjusted(8, 8, -8, -8), play);
    }
}

void drawPDFTag(QPainter& painter, const QRectF& r, bool shadow)
{
    // The tag ends 5 pt above the film's bottom edge (22.5 - 17.5) and 37 pt from its left edge.
    // Callers ask for a film at least 40 wide and 26 high, which keeps it inside.
    const QRectF tag(r.left() + 5, r.bottom() - 22.5, 32, 17.5);
    if (shadow) {
        drawCachedShadow(painter, {ShadowShape::Kind::continuousRoundedRect, tag.size(), 5.8}, tag.topLeft(), 3,
                         QPointF(0, 0.8), blackAlpha(0.24));
    }
    painter.fillPath(skin::continuousRoundedRectPath(tag, 5.8),
                     foundation::withAlphaScaled(skin::paletteOrange(), 0.92));
    skin::drawTruncatedLine(
        painter, skin::StyledText(QStringLiteral("PDF"), skin::interfaceFont(9.5, QFont::DemiBold), Qt::white),
        Qt::AlignHCenter, tag);
}

// With a comparison index the circle is filled and shows the number; without one it is a pale
// empty circle that marks the card as selectable.
void drawSelectionCircle(QPainter& painter, const CardLook& look, const QRectF& r)
{
    const QRectF circle(r.left() + 5, r.top() + 5, 20, 20);
    const ShadowShape shape{ShadowShape::Kind::oval, circle.size(), 0};
    if (look.comparisonIndex) {
        drawCachedShadow(painter, shape, circle.topLeft(), 3.8, QPointF(0, 1.2), srgb(68, 108, 240, 0.34));
        const QPainterPath disc = ovalPath(circle);
        painter.fillPath(disc, skin::paletteBlue());
        painter.fillPath(disc, QBrush(skin::angledGradient(circle, 322, skin::tealBlueVioletGradient(0.98))));
        painter.fillPath(disc, QBrush(skin::angledGradient(circle, 90, {{0, whiteAlpha(0.16)}, {1, whiteAlpha(0)}})));
        painter.setPen(QPen(whiteAlpha(look.dark ? 0.84 : 0.94), 1.25));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(0.65, 0.65, -0.65, -0.65));
        const int n = *look.comparisonIndex;
        // Numbers from 10 up take a smaller font, and the text box reaches 4 pt past the circle on
        // both sides, 28 pt in all, so that two digits are not cut short.
        const QFont font = skin::interfaceFont(n < 10 ? 10.5 : 9.5, QFont::Bold);
        skin::drawTruncatedLine(painter, skin::StyledText(QString::number(n), font, Qt::white), Qt::AlignHCenter,
                                circle.adjusted(-4, 0, 4, 0));
        return;
    }
    drawCachedShadow(painter, shape, circle.topLeft(), 3, QPointF(0, 0.6), blackAlpha(look.dark ? 0.28 : 0.14));
    painter.fillPath(ovalPath(circle), look.dark ? srgb(30, 35, 46, 0.58) : whiteAlpha(0.78));
    painter.setPen(QPen(look.dark ? whiteAlpha(0.68) : srgb(82, 98, 132, 0.55), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(0.7, 0.7, -0.7, -0.7));
}

// Stops of the latest capture's colour ring.
const QList<std::pair<double, unsigned>>& sweepStops()
{
    // The first and last colours are equal, so the ring closes without a visible seam. Positions
    // must stay ascending from 0 to 1.
    static const QList<std::pair<double, unsigned>> stops = {
        {0, 0x6080FF},    {0.13, 0x3ED2BE}, {0.23, 0xE0FCF6}, {0.36, 0x7484FF}, {0.49, 0xC076FF},
        {0.60, 0xF484C6}, {0.71, 0xFFECBE}, {0.83, 0xFF8E3C}, {0.93, 0xE84A56}, {1, 0x6080FF},
    };
    return stops;
}

} // namespace

double filmCornerRadius(const QRectF& r)
{
    // On a film of 76 by 52 the height decides: 52 / 5 = 10.4. From 70 by 70 upwards the radius
    // stays at 14.
    return std::min({14.0, r.height() / 5, r.width() / 5});
}

bool cardIsPadded(const QRectF& film, const QSizeF& imageSize)
{
    // The one-point slack keeps rounding differences between film and picture from counting as
    // padding.
    return film.width() - 1 > imageSize.width() || film.height() - 1 > imageSize.height();
}

void drawImageInPath(QPainter& painter, const QImage& image, const QRectF& rect, const QPainterPath& path,
                     double opacity)
{
    // A null image would also make the scale below divide by zero.
    if (image.isNull() || rect.isEmpty()) {
        return;
    }
    // A texture brush mapped onto the rect keeps the clip edge antialiased.
    QBrush brush(image);
    QTransform map;
    map.translate(rect.left(), rect.top());
    // Maps one image pixel to its share of the rect: an image 240 wide in a rect 120 wide is
    // scaled by 0.5. Width and height scale separately, so a rect of other proportions distorts
    // the picture.
    map.scale(rect.width() / image.width(), rect.height() / image.height());
    brush.setTransform(map);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied rather than set, so that a fade the caller has put on the painter still applies.
    painter.setOpacity(painter.opacity() * opacity);
    painter.fillPath(path, brush);
    painter.restore();
}

void drawFilmCardShadow(QPainter& painter, const CardLook& look)
{
    const QRectF& r = look.film;
    // The ghost of a dragged card casts no shadow, also when the owner calls this function by
    // itself.
    if (r.isEmpty() || look.draggingOut) {
        return;
    }
    const double shadowAlpha = look.dark ? (look.hot ? 0.24 : 0.16) : (look.hot ? 0.18 : 0.08);
    // Pressing pulls the shadow in, from 12 to 8, only while the card is hot; the offset below
    // shrinks from 2 to 1 whenever it is pressed.
    const double blur = look.hot ? (look.pressed ? 8 : 12) : 7;
    drawCachedShadow(painter, {ShadowShape::Kind::continuousRoundedRect, r.size(), filmCornerRadius(r)}, r.topLeft(),
                     blur, QPointF(0, look.pressed ? 1 : 2), srgb(32, 35, 43, shadowAlpha));
}

// Layers go from back to front, so the order of the steps matters: shadow, paper, picture, pin
// mark, edges, then the marks and badges that must stay readable on top of the picture. An empty
// film draws nothing.
void drawFilmCard(QPainter& painter, const CardLook& look, const TextMeasure& measure, bool withShadow)
{
    const QRectF& r = look.film;
    if (r.isEmpty()) {
        return;
    }
    const double radius = filmCornerRadius(r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The ghost replaces all later layers. The early return needs its own restore to balance the
    // save above.
    if (look.draggingOut) {
        drawGhost(painter, look, r, radius);
        painter.restore();
        return;
    }
    const QRectF image = cardImageRect(r, look.imageSize);
    const bool padded = cardIsPadded(r, look.imageSize);

    // Paper, with its shadow.
    if (withShadow) {
        drawFilmCardShadow(painter, look);
    }
    // Without padding the paper is nearly white in the dark look too, because the picture covers
    // it; visible paper follows the theme.
    const QColor paper = !padded ? srgb(253, 253, 254, 0.98)
        : look.dark              ? srgb(38, 41, 49, 0.96)
                                 : srgb(246, 248, 252, 0.98);
    const QPainterPath shape = film(r, radius);
    painter.fillPath(shape, paper);

    // The picture; in select mode items that cannot be chosen are dimmed.
    if (!look.thumbnail.isNull()) {
        const double fraction = look.selectMode && !look.record.isImage() ? 0.56 : 1.0;
        if (padded) {
            // The picture on paper gets corners of its own, scaled to its own size: 40 by 20 gives
            // min(6, 4, 8) = 4.
            const double inner = std::min({6.0, image.height() / 5, image.width() / 5});
            drawImageInPath(painter, look.thumbnail, image, film(image, inner), fraction);
            painter.setPen(QPen(look.dark ? whiteAlpha(0.12) : blackAlpha(0.08), 0.5));
            painter.setBrush(Qt::NoBrush);
            // Moved out by half the 0.5 pen width, with the radius grown to match, so that the
            // hairline surrounds the picture instead of covering its edge.
            painter.drawPath(film(image.adjusted(-0.25, -0.25, 0.25, 0.25), inner + 0.25));
        } else {
            // Without padding the picture takes the film's full rect and its shape, which hides
            // the difference of up to a point that cardIsPadded lets through.
            drawImageInPath(painter, look.thumbnail, r, shape, fraction);
        }
    }

    // The pin mark where the hanger holds the print.
    painter.save();
    // The mark lies 0.1 pt below the film's top edge and its blurred shadow would spill over it;
    // the clip holds both inside the paper. The inner save and restore drop the clip again for the
    // later layers.
    painter.setClipPath(shape);
    const QRectF pin(r.center().x() - 0.9, r.top() + 0.1, 1.8, 0.8);
    drawCachedShadow(painter, {ShadowShape::Kind::oval, pin.size(), 0}, pin.topLeft(), 0.7, QPointF(0, 0.4),
                     blackAlpha(look.dark ? 0.16 : 0.10));
    painter.fillPath(ovalPath(pin), blackAlpha(look.dark ? 0.12 : 0.08));
    painter.restore();

    if (look.dark) {
        painter.setPen(QPen(srgb(38, 40, 46, 0.22), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(film(r.adjusted(0.25, 0.25, -0.25, -0.25), std::max(radius - 0.25, 0.0)));
    }
    // The line is 1.6 wide and moved in by half of that, so its outer side falls on the film's
    // edge.
    if (look.comparisonIndex) {
        fillStrokeWithGradient(painter, film(r.adjusted(0.8, 0.8, -0.8, -0.8), std::max(radius - 0.8, 0.0)), 1.6, r,
                               318, cardEdgeGradient(look.dark ? 0.8 : 0.72));
    }
    if (look.record.isVideo()) {
        drawPlayDisc(painter, r);
    }
    if (look.record.isPDF() && r.height() >= 26 && r.width() >= 40) {
        drawPDFTag(painter, r, true);
    }
    // The circle needs 25 pt from the left and top edges; smaller films go without it. Outside
    // select mode it still shows for an image that has a comparison index.
    if (look.record.isImage() && (look.selectMode || look.comparisonIndex) && r.height() >= 26 && r.width() >= 30) {
        drawSelectionCircle(painter, look, r);
    }
    // The badge layout learns whether there is a comparison index, not its number.
    const StatusBadgeInputs badges{look.record, r, look.dark, look.comparisonIndex.has_value()};
    for (const StatusBadge& badge : layOutStatusBadges(badges, measure)) {
        drawStatusBadge(painter, badge, look.dark);
    }
    painter.restore();
}

QList<QRectF> recentRingBands(const QRectF& r)
{
    // The ring runs from the film's edge to 2.1 inside it, its corners bending in by less than
    // half the corner radius; a point more for the smoothing on either side.
    const double inset = 0.5 * filmCornerRadius(r) + 2.1 + 1;
    // One point of room outside the film for smoothed pixels. For a film of 100 by 80 the radius
    // is 14, so the inset is 7 + 3.1 = 10.1 and the top band is 11.1 high.
    const QRectF outer = r.adjusted(-1, -1, 1, 1);
    // Opposite bands would meet or overlap on so small a film, so one rect covers it whole.
    if (r.width() <= 2 * inset || r.height() <= 2 * inset) {
        return {outer};
    }
    // Top and bottom bands take the corners and the side bands only the height between them, 80 -
    // 20.2 = 59.8 in the example, so the four do not overlap.
    return {QRectF(outer.left(), outer.top(), outer.width(), inset + 1),
            QRectF(outer.left(), r.bottom() - inset, outer.width(), inset + 1),
            QRectF(outer.left(), r.top() + inset, inset + 1, r.height() - 2 * inset),
            QRectF(r.right() - inset, r.top() + inset, inset + 1, r.height() - 2 * inset)};
}

// Draws the unchanging halo and outline first and the colour ring over them. With a cache both the
// still picture and the ring's path are kept between frames, leaving only the gradient to be made
// anew; without one everything is drawn directly, with the same steps.
void drawRecentBorder(QPainter& painter, const QRectF& r, const RecentBorderLook& look, RecentBorderCache* cache)
{
    // Half the ring's width of 2.1, so the ring's outer side falls on the film's edge.
    const QRectF b = r.adjusted(1.05, 1.05, -1.05, -1.05);
    if (!look.visible || b.width() <= 0 || b.height() <= 0) {
        return;
    }
    const double radius = std::max(0.0, filmCornerRadius(r) - 1.05);
    const QPainterPath path = skin::continuousRoundedRectPath(b, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * (look.draggingOut ? 0.18 : 1.0));
    // Wider strokes are fainter and all share one centre line, so their sum fades outwards. It
    // sets antialiasing itself because the cache may call it with another painter.
    const auto still = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        if (!look.reducedMotion) {
            // The halo: a soft violet glow hugging the line.
            for (const auto& [width, alpha] : {std::pair{7.6, 0.07}, std::pair{4.8, 0.12}, std::pair{3.0, 0.16}}) {
                p.fillPath(skin::strokeOutline(path, width), srgb(192, 136, 224, alpha));
            }
            p.fillPath(skin::strokeOutline(path, 2), srgb(184, 150, 245, 0.14));
        }
        p.fillPath(skin::strokeOutline(path, 1), srgb(236, 226, 255, look.reducedMotion ? 0.72 : 0.36));
    };
    QPainterPath ring;
    if (cache) {
        // The widest halo stroke reaches 3.8 - 1.05 = 2.75 pt past the film, well within the
        // margin of 5. The key holds all that the still part depends on; the sweep turn is left
        // out on purpose, as it would make each frame miss the cache.
        cache->still.paint(painter, r.adjusted(-5, -5, 5, 5), (PictureKey() << r << look.reducedMotion).bytes(), still);
        // The path depends on the film rect alone, so the ring is rebuilt only when that changes
        // or nothing has been stored yet.
        if (cache->ringFilm != r || cache->ring.isEmpty()) {
            cache->ringFilm = r;
            cache->ring = skin::strokeOutline(path, 2.1);
        }
        ring = cache->ring;
    } else {
        still(painter);
        ring = skin::strokeOutline(path, 2.1);
    }
    // The colour ring, clockwise from straight down, turned by the sweep.
    QConicalGradient colours(r.center(), -90 - look.sweepTurn * 180 / M_PI);
    for (const auto& [stop, rgb] : sweepStops()) {
        // Qt's conical gradient runs anticlockwise, so the stops are mirrored to run clockwise:
        // the colour at 0.13 goes to 0.87. The start angle above is in degrees and is lowered by
        // the turn for the same reason.
        colours.setColorAt(1 - stop, skin::rgbColor(rgb));
    }
    painter.fillPath(ring, QBrush(colours));
    painter.restore();
}

// Anything new that drawFilmCard or the badges read from the look must be added here, or a cached
// picture will be shown after it has changed. Two thumbnails with equal pixels may still differ in
// cacheKey, which costs a redraw but never shows a wrong picture.
QByteArray cardPictureKey(const CardLook& look)
{
    const FilmRecord& r = look.record;
    PictureKey key;
    key << r.id.toString() << r.width << r.height << r.revision << r.savedRevision << r.savedCopyIsCurrent()
        << r.compared << r.mediaKind << r.duration << r.imported << r.originalFileName << r.payloadExtension
        << look.thumbnail.cacheKey() << look.film << look.imageSize << look.dark << look.hot << look.pressed
        << look.draggingOut << look.selectMode << look.comparisonIndex;
    return key.bytes();
}

// Every pixel of a premultiplied RGBA bitmap fully clear or fully opaque: the half-covered edge
// pixels go one way or the other.
static void hardenEdges(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            // Reads the fourth byte as alpha, so the image must have four bytes per pixel in RGBA
            // order.
            const int alpha = pixel[3];
            if (alpha < 128) {
                std::fill(pixel, pixel + 4, uchar(0));
            } else if (alpha < 255) {
                for (int c = 0; c < 3; ++c) {
                    // Undoes the premultiplication with rounding, as the pixel becomes opaque: a
                    // stored 100 at alpha 200 gives (25500 + 100) / 200 = 128. Without it edge
                    // pixels would turn dark.
                    pixel[c] = uchar(std::min(255, (pixel[c] * 255 + alpha / 2) / alpha));
                }
                pixel[3] = 255;
            }
        }
    }
}

// Places the film as at rest, chooses the sharpest picture at hand and paints it enlarged into a
// bitmap with a margin. An empty preview comes back when the picture is under a point in size, no
// image is available or the bitmap cannot be made.
CardDragPreview makeCardDragPreview(const CardDragPreviewInputs& in)
{
    const QRectF frameF = in.restingFrame.width() > 0 ? in.restingFrame : QRectF(QPointF(), in.bounds);
    std::optional<QSizeF> thumbSize;
    if (!in.thumbnail.isNull()) {
        thumbSize = QSizeF(in.thumbnail.size());
    }
    // The same fit with the resting box height that the card itself uses, so the preview starts
    // out over the picture on the shelf.
    const CardFit fit = cardThumbnailFit(in.record, thumbSize, in.displayScale, frameF.width(), kCardBoxHeight);
    const QRectF filmRect((frameF.width() - fit.frameSize.width()) / 2, kCardPictureTop, fit.frameSize.width(),
                          fit.frameSize.height());
    const QRectF p = cardImageRect(filmRect, fit.imageSize);
    if (p.width() < 1 || p.height() < 1) {
        return {};
    }
    QImage picture;
    if (in.record.isImage() && in.loadOriginalImage) {
        picture = in.loadOriginalImage();
        // A tall image is cut to its top part, in the proportion cardThumbnailFit gives it: 1000
        // by 3000 keeps the first 800 rows. Squeezing the whole image into that rect would distort
        // it.
        if (!picture.isNull() && picture.height() > 1.9 * picture.width()) {
            const int rows = std::clamp(int(0.8 * picture.width()), 1, picture.height());
            picture = picture.copy(0, 0, picture.width(), rows);
        }
    }
    // Items that are not images come here directly, and so do images whose original could not be
    // loaded.
    if (picture.isNull()) {
        picture = in.thumbnail;
    }
    if (picture.isNull()) {
        return {};
    }
    const double e = in.reducedMotion ? 1.0 : 1.04;
    const QSizeF s = p.size() * e;
    const QSizeF canvas(std::ceil(s.width() + 24), std::ceil(s.height() + 24));
    // A given scale wins over the display's, an unusable display scale counts as 2, and nothing
    // goes below 2, so a preview on a 1x display still has twice the pixels.
    const double k = std::max(in.scale.value_or(in.displayScale > 0 ? in.displayScale : 2.0), 2.0);
    QImage bitmap;
    try {
        bitmap = foundation::makeRGBABitmapContext(std::max(1, int(std::lround(canvas.width() * k))),
                                                   std::max(1, int(std::lround(canvas.height() * k))));
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "no drag preview:" << error.message();
        return {};
    }
    bitmap.fill(Qt::transparent);
    // From here on the painter works in points, the units of all the sizes below.
    bitmap.setDevicePixelRatio(k);
    const QRectF q(QPointF((canvas.width() - s.width()) / 2, (canvas.height() - s.height()) / 2), s);
    const double rq = std::min({14.0, q.height() / 5, q.width() / 5});
    {
        // The enclosing block ends the painter before hardenEdges writes into the bitmap's pixels.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (in.translucent) {
            drawCachedShadow(painter, {ShadowShape::Kind::continuousRoundedRect, q.size(), rq}, q.topLeft(), 9.5,
                             QPointF(0, 3.5), srgb(18, 22, 32, 0.28));
        }
        const QPainterPath shape = skin::continuousRoundedRectPath(q, rq);
        painter.fillPath(shape, srgb(253, 253, 254, 0.99));
        drawImageInPath(painter, picture, q, shape);
        // Judged by the record's pixel size, since the picture itself may have been cropped above.
        // The width of 42 is the tag's minimum of 34 plus the 8 pt of side room.
        if (in.record.isImage() && in.record.height > 1.9 * in.record.width && q.width() >= 42 && q.height() >= 24) {
            const skin::StyledText text(foundation::localized(QStringLiteral("长图")),
                                        skin::interfaceFont(9, QFont::DemiBold),
                                        in.dark ? whiteAlpha(0.92) : srgb(78, 94, 116));
            const double w = std::min(std::max(std::ceil(skin::typographicWidth(text)) + 12, 34.0), q.width() - 8);
            const QRectF tag(q.left() + 4, q.bottom() - 19, w, 16);
            painter.fillPath(skin::continuousRoundedRectPath(tag, 6),
                             in.dark ? srgb(24, 27, 34, 0.88) : whiteAlpha(0.93));
            skin::drawTruncatedLine(painter, text, Qt::AlignHCenter, tag.adjusted(4, 0, -4, 0));
        }
        if (in.record.isPDF() && q.width() >= 40 && q.height() >= 26) {
            drawPDFTag(painter, q, false);
        }
        if (in.record.isVideo() && q.width() >= 34 && q.height() >= 34) {
            drawPlayDisc(painter, q);
            // The disc fits a smaller film than the duration pill does: at a width of 76 the pill
            // may take 68, just over its minimum of 67.
            if (q.width() >= 76 && q.height() >= 44) {
                const QString key =
                    in.record.imported.value_or(false) ? QStringLiteral("视频 {0}") : QStringLiteral("录屏 {0}");
                const skin::StyledText text(foundation::localized(key, {in.record.durationText()}),
                                            skin::interfaceFont(9, QFont::DemiBold), Qt::white);
                const double w = std::min(std::max(std::ceil(skin::typographicWidth(text)) + 12, 67.0), q.width() - 8);
                const QRectF pill(q.left() + 4, q.bottom() - 21, w, 18);
                painter.fillPath(skin::continuousRoundedRectPath(pill, 6), blackAlpha(0.65));
                skin::drawTruncatedLine(painter, text, Qt::AlignHCenter, pill.adjusted(4, 0, -4, 0));
            }
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(srgb(24, 28, 36, in.dark ? 0.36 : 0.14), 0.7));
        // The dark line lies just outside the film and the light one just inside; each is shifted
        // by half its pen width, so they meet at the edge without overlapping.
        painter.drawPath(skin::continuousRoundedRectPath(q.adjusted(-0.35, -0.35, 0.35, 0.35), rq + 0.35));
        painter.setPen(QPen(whiteAlpha(in.dark ? 0.22 : 0.78), 0.9));
        painter.drawPath(
            skin::continuousRoundedRectPath(q.adjusted(0.45, 0.45, -0.45, -0.45), std::max(rq - 0.45, 0.0)));
    }
    if (!in.translucent) {
        hardenEdges(bitmap);
    }
    // Centred on the picture in the card's coordinates, so the enlargement and the margin spread
    // evenly to all sides.
    const QRectF frame(p.center().x() - canvas.width() / 2, p.center().y() - canvas.height() / 2, canvas.width(),
                       canvas.height());
    return {frame, q, bitmap};
}

} // namespace vq::shelf
