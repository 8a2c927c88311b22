// Pixel probes on offscreen renders of the shelf's drawing: paper colours, badge fills, the
// status pill's split at "⋯", the undo ring, and that shadows are made once per size.
#include "shelf/views/CardDrawing.h"
#include "shelf/views/CardGeometry.h"
#include "shelf/views/RoundActionButton.h"
#include "shelf/views/ShadowCache.h"
#include "shelf/views/StatusBadge.h"
#include "shelf/views/StatusPill.h"

#include "ShelfPictures.h"
#include "SkinTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

using test::fakeScreenshot;
using test::filmRecord;
using vq::test::near;

// Renders the shelf's drawing code into offscreen images at two pixels per point and checks the
// outcome by reading single pixels. The helpers form a chain: card builds a look with real card
// geometry, render paints it on a clear canvas, and at turns a position in points into a pixel.
// Tests then compare colours within a tolerance, usually between two renders that differ in one
// field, so that a change can be put down to that field. Pill and badge tests also check layout
// numbers, and the shadow test reads the counters of a cache shared by its renders.
constexpr double kScale = 2;

QImage canvas(QSizeF points)
{
    // The device pixel ratio lets painters work in points, so a 176 x 160 canvas has 352 x 320
    // pixels. The fill is required because a new QImage holds undefined pixels.
    QImage image((points * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    return image;
}

QColor at(const QImage& image, QPointF point)
{
    // pixelColor counts raw pixels and ignores the device pixel ratio, so the point has to be
    // scaled here.
    return image.pixelColor((point * kScale).toPoint());
}

// The colour without its alpha (paper and fills are drawn nearly, not fully, opaque).
QColor opaque(const QColor& colour)
{
    return QColor(colour.red(), colour.green(), colour.blue());
}

CardLook card(FilmRecord record, QImage thumbnail, bool dark)
{
    CardLook look;
    // The fit has to be computed before the record is moved into the look. No thumbnail size is
    // passed, so the frame follows from the record's own size.
    const CardFit fit = cardThumbnailFit(record, std::nullopt, kScale, 176, kCardBoxHeight);
    look.film = QRectF((176 - fit.frameSize.width()) / 2, 3, fit.frameSize.width(), fit.frameSize.height());
    look.imageSize = fit.imageSize;
    look.record = std::move(record);
    look.thumbnail = std::move(thumbnail);
    look.dark = dark;
    return look;
}

QImage render(const CardLook& look)
{
    QImage image = canvas({176, 160});
    QPainter painter(&image);
    drawFilmCard(painter, look, defaultTextMeasure());
    return image;
}

class ShelfDrawingPixels : public ::testing::Test {
protected:
    // The fixture is constructed anew for each test, so the font call comes before anything the
    // test measures or draws.
    ShelfDrawingPixels() { vq::test::pinInterfaceFont(); }
};

TEST_F(ShelfDrawingPixels, PaperIsPaleOnlyAroundSmallPictures)
{
    // 100 x 60 px at 2x: a 50 x 30 picture in a 76 x 52 frame. The margin shows padded paper,
    // light or dark; the picture itself sits on top.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QImage red(100, 60, QImage::Format_ARGB32_Premultiplied);
        red.fill(QColor(220, 30, 30));
        const CardLook small = card(filmRecord(100, 60), red, dark);
        // The probe below relies on there being a margin; if the geometry stopped padding this
        // size, the test ends here and not with a puzzling colour mismatch.
        ASSERT_TRUE(cardIsPadded(small.film, small.imageSize));
        const QImage image = render(small);
        // The margin is (76 - 50) / 2 = 13 points wide on each side, so 6 points in lands near its
        // middle.
        const QPointF margin(small.film.left() + 6, small.film.center().y());
        const QColor paper = dark ? QColor(38, 41, 49) : QColor(246, 248, 252);
        EXPECT_TRUE(near(opaque(at(image, margin)), paper, 4)) << at(image, margin).name().toStdString();
        EXPECT_TRUE(near(at(image, small.film.center()), QColor(220, 30, 30), 4));
        // A picture that fills its frame sits on the same near-white paper in both looks
        // (seen here without a picture).
        const CardLook full = card(filmRecord(2880, 1800), QImage(), dark);
        ASSERT_FALSE(cardIsPadded(full.film, full.imageSize));
        const QColor fullPaper = opaque(at(render(full), full.film.center() + QPointF(0, 20)));
        EXPECT_TRUE(near(fullPaper, QColor(253, 253, 254), 3)) << fullPaper.name().toStdString();
    }
}

TEST_F(ShelfDrawingPixels, ChoosingShowsTheNumberedCircleAndDimsWhatCannotBeChosen)
{
    QImage white(320, 200, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    CardLook image = card(filmRecord(2880, 1800), white, false);
    image.selectMode = true;
    // Inside the circle at the film's top-left corner, left of its number.
    const QPointF circle = image.film.topLeft() + QPointF(9, 15);
    const QColor empty = at(render(image), circle);
    // Only the index changes between the two renders, so the difference at this point comes from
    // being chosen.
    image.comparisonIndex = 2;
    const QColor chosen = at(render(image), circle);
    EXPECT_GT(chosen.blue(), chosen.red() + 60) << "a blue disc: " << chosen.name().toStdString();
    EXPECT_GT(empty.red(), 200) << "the empty circle is pale: " << empty.name().toStdString();

    // The picture is dark on purpose: fading toward pale paper raises its red value clearly, which
    // a white picture could not show.
    QImage dark(320, 200, QImage::Format_ARGB32_Premultiplied);
    dark.fill(QColor(40, 40, 40));
    CardLook video = card(filmRecord(2880, 1800, QStringLiteral("video")), dark, false);
    const QPointF corner = video.film.topLeft() + QPointF(20, 40);
    const int bright = at(render(video), corner).red();
    video.selectMode = true;
    const int dimmed = at(render(video), corner).red();
    EXPECT_GT(dimmed, bright + 60) << "a video in select mode is dimmed toward its paper";
    // The picture is one flat colour, so two points 30 apart match unless a circle is drawn at one
    // of them. The point was taken from the image card, which relies on both films lying in the
    // same place.
    EXPECT_TRUE(near(at(render(video), circle), at(render(video), circle + QPointF(30, 0)), 3))
        << "and shows no selection circle";
}

TEST_F(ShelfDrawingPixels, BadgesUseTheirLooksFill)
{
    for (bool dark : {false, true}) {
        StatusBadge badge{QStringLiteral("已保存"),
                          QRectF(4, 4, 60, 16),
                          QStringLiteral("checkmark"),
                          dark ? QColor(92, 214, 168) : QColor(36, 134, 98),
                          dark ? QColor(216, 244, 234) : QColor(34, 102, 78),
                          false};
        QImage image = canvas({70, 24});
        // An opaque backdrop replaces the clear one, so the probe reads the translucent fill
        // already blended with a known colour.
        image.fill(dark ? Qt::black : Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            drawStatusBadge(painter, badge, dark);
        }
        // Right of the text, inside the capsule: white 0.9 on white, (24,27,34) 0.82 on black.
        const QColor fill = at(image, {60, 12});
        // Over black, each channel is the fill times 0.82: 24, 27 and 34 become about 20, 22 and
        // 28. White over white stays 255.
        const QColor expected = dark ? QColor(20, 22, 28) : QColor(255, 255, 255);
        EXPECT_TRUE(near(fill, expected, 4)) << (dark ? "dark " : "light ") << fill.name().toStdString();
        // The tinted checkmark sits at the left.
        bool tinted = false;
        // Half a point is one pixel at this scale, so the scan along the capsule's middle skips
        // none and stops at the first green one.
        for (double x = 9; x < 17.5 && !tinted; x += 0.5) {
            const QColor c = at(image, {x, 12});
            tinted = c.green() > c.red() + 30;
        }
        EXPECT_TRUE(tinted) << "the saved tick is green";
    }
}

TEST_F(ShelfDrawingPixels, StatusPillSplitsAtTheEllipsisAroundItsBadge)
{
    const QString text = QStringLiteral("30秒内可在 ⋯ 撤销");
    StatusPillLook look{text, true, true, false};
    // The first value is the width granted within 400 points. Layout and drawing both use this
    // size, which keeps the probe points valid for the drawn pill.
    const QSizeF size = {statusPillPreferredWidth(look, 400).first, 28};
    const StatusPillLayout layout = statusPillLayout(look, size);
    // The checks below dereference the optional badge, so the test must stop if there is none.
    ASSERT_TRUE(layout.badge);
    // The spaces on both sides of the "⋯" are dropped along with it.
    EXPECT_EQ(statusParts(look), std::make_pair(QStringLiteral("30秒内可在"), QStringLiteral("撤销")));
    EXPECT_GT(layout.badge->left(), layout.mainRect.left() + layout.mainWidth);
    EXPECT_GE(layout.secondRect.left(), layout.badge->right() + 4.5);
    EXPECT_LT(layout.secondRect.right(), layout.dividerX);

    const auto draw = [&size](const StatusPillLook& pill) {
        QImage image = canvas(size);
        QPainter painter(&image);
        drawStatusPill(painter, pill, size);
        return image;
    };
    // Between the badge's dots: its disc colour; the badge replaces the "⋯" of the text.
    const QPointF disc = layout.badge->center() + QPointF(1.7, 4);
    EXPECT_TRUE(near(at(draw(look), disc), QColor(235, 239, 246), 4)) << at(draw(look), disc).name().toStdString();
    // Only the flag changes; the size and the probe point stay those of the split pill, so the
    // same spot is compared.
    look.showsEllipsisBadge = false;
    EXPECT_EQ(statusParts(look).second, QString());
    EXPECT_FALSE(near(at(draw(look), disc), QColor(235, 239, 246), 4)) << "without the flag the text is whole";

    // A text ending in "⋯" leaves no second part and no gap after the badge.
    const StatusPillLook trailing{QStringLiteral("30秒内可在 ⋯"), true, true, false};
    EXPECT_EQ(statusParts(trailing).second, QString());
    EXPECT_EQ(statusPillLayout(trailing, size).secondWidth, 0);
}

TEST_F(ShelfDrawingPixels, StatusPillWidths)
{
    // The second value is the width the pill would like to have. One character needs little, so
    // these are the minimum widths: 64 without undo and 120 with it.
    EXPECT_EQ(statusPillPreferredWidth({QStringLiteral("已"), false, false}, 400).second, 64);
    EXPECT_EQ(statusPillPreferredWidth({QStringLiteral("已"), false, true}, 400).second, 120);
    // With 150 points of room the granted width is capped while the preferred one is not; a
    // preferred width above the room is how a caller can tell that the text gets cut.
    const auto [width, preferred] =
        statusPillPreferredWidth({QStringLiteral("已移除 3 项 · 30秒内点 ⋯ 也可撤销"), true, true}, 150);
    EXPECT_EQ(width, 150);
    EXPECT_GT(preferred, 150);
}

TEST_F(ShelfDrawingPixels, UndoRingIsColourfulAndNeverFainterThanPointEight)
{
    const auto ring = [](double breath, bool undo) {
        RoundButtonLook look;
        look.symbol = QStringLiteral("ellipsis");
        look.highlightUndo = undo;
        look.manageUndoBreath = breath;
        QImage image = canvas({26, 26});
        image.fill(Qt::white);
        QPainter painter(&image);
        drawRoundActionButton(painter, look, {26, 26});
        return image;
    };
    // On the ring's radius (13 - 1.65), straight right of the centre.
    const QPointF onRing(13 + 11.35, 13);
    const QColor strong = at(ring(0.95, true), onRing);
    const QColor floor = at(ring(0.3, true), onRing);
    const QColor plain = at(ring(0.95, false), onRing);
    // The spread between the strongest and weakest channel is near zero for white or grey, so this
    // holds whichever hue the ring has at this angle.
    EXPECT_GT(std::max({strong.red(), strong.green(), strong.blue()})
                  - std::min({strong.red(), strong.green(), strong.blue()}),
              60)
        << "a saturated colour: " << strong.name().toStdString();
    EXPECT_TRUE(near(floor, at(ring(0.8, true), onRing), 1)) << "a breath below 0.8 draws at 0.8";
    EXPECT_TRUE(near(plain, Qt::white, 8)) << "no ring without the undo offer: " << plain.name().toStdString();
}

TEST_F(ShelfDrawingPixels, ShadowsAreMadeOncePerSizeAndScale)
{
    // The cache and its counters outlive a single render, so entries left by earlier drawing could
    // turn the first misses into hits.
    clearShadowCache();
    const CardLook look = card(filmRecord(2880, 1800), fakeScreenshot(340, 212, 200), true);
    render(look);
    const ShadowCacheStats first = shadowCacheStats();
    EXPECT_GT(first.misses, 0);
    render(look);
    render(look);
    const ShadowCacheStats again = shadowCacheStats();
    EXPECT_EQ(again.misses, first.misses) << "a repaint that changed nothing blurs nothing";
    // A repaint looks up as many shadows as the first render did, now all hits. If the first had 1
    // hit and 2 misses, two repaints add 2 * 3, giving 7.
    EXPECT_EQ(again.hits, first.hits + 2 * (first.hits + first.misses));
    CardLook hot = look;
    hot.hot = true;
    render(hot);
    EXPECT_EQ(shadowCacheStats().misses, first.misses + 1) << "the hover shadow is a new blur, once";
    render(hot);
    EXPECT_EQ(shadowCacheStats().misses, first.misses + 1);
}

// Without a compositor the drag image is cut out by its alpha: a soft shadow or a half-clear
// edge would show as a pale square around the picture, so every pixel is clear or opaque.
TEST_F(ShelfDrawingPixels, DragPreviewWithoutACompositorHasNoHalfClearPixels)
{
    CardDragPreviewInputs in;
    in.record = filmRecord(2880, 1800);
    in.thumbnail = fakeScreenshot(340, 212, 190);
    in.restingFrame = QRectF(0, 0, 176, 140);
    in.scale = 2;
    // Adds one for each pixel whose alpha lies strictly between 0 and 255.
    const auto halfClear = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                n += alpha > 0 && alpha < 255;
            }
        }
        return n;
    };
    const QImage soft = makeCardDragPreview(in).image;
    // This also shows that the counter finds soft pixels, which gives the zero expected below its
    // meaning.
    EXPECT_GT(halfClear(soft), 1000) << "with a compositor: a soft shadow";
    in.translucent = false;
    const CardDragPreview hard = makeCardDragPreview(in);
    EXPECT_EQ(halfClear(hard.image), 0);
    EXPECT_EQ(qAlpha(hard.image.pixel(4, 4)), 0) << "no shadow around the paper";
    // imageRect is in points while pixelColor wants pixels, hence the ratio. The same pixel is
    // read from both images, so they must place the picture alike.
    const QPointF middle = hard.imageRect.center() * hard.image.devicePixelRatio();
    EXPECT_EQ(hard.image.pixelColor(middle.toPoint()), soft.pixelColor(middle.toPoint())) << "the picture as it was";
}

} // namespace
} // namespace vq::shelf
