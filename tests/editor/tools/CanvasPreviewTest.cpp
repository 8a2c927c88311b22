// What the canvas draws for each tool while a gesture is under way, probed on rendered images.
#include "CanvasSupport.h"

#include "editor/tools/CanvasPreview.h"
#include "editor/canvas/ImageCanvas.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>

using namespace vq;
using namespace vq::editor;
using namespace vq::editor::test;

namespace {

// Far from the greens and blues used elsewhere here, so a drawn figure is easy to tell from other
// colours within the tolerance of 40.
const QColor kInk(0xE8, 0x36, 0x2C);

// One pixel to check. Leaving the colour empty states that the tool must not have touched this
// place.
struct Probe {
    QPoint at;
    std::optional<QColor> colour; // none: the fixture's own pixel
};

struct PreviewCase {
    const char* name;
    ToolId tool;
    QList<QPointF> points;
    QList<Probe> probes;
};

// GoogleTest finds this through the type's namespace and prints the case by name in a failure,
// instead of dumping its bytes.
void PrintTo(const PreviewCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToolPreview : public ::testing::TestWithParam<PreviewCase> {};

} // namespace

TEST_P(ToolPreview, DrawsTheFigureAtItsPlaceAndLeavesTheRestOfTheImage)
{
    const PreviewCase& c = GetParam();
    const QImage fixture = canvasFixture(200, 100);
    ImageCanvas canvas(fixture);
    canvas.setInk(kInk);
    canvas.setMaskColor(QColor(0x2C, 0x6C, 0xF2));
    prepareCanvas(canvas, c.tool, c.points);
    const QImage shown = renderCanvas(canvas);
    for (const Probe& probe : c.probes) {
        const QColor expected = probe.colour.value_or(QColor(fixture.pixel(probe.at)));
        // Drawn pixels may be blended at their edges, so they get a tolerance of 40. Untouched
        // ones must match the fixture within 2, or a faint stray stroke would go unnoticed.
        EXPECT_TRUE(near(shown.pixel(probe.at), expected, probe.colour ? 40 : 2))
            << c.name << " at " << probe.at.x() << "," << probe.at.y() << ": "
            << QColor(shown.pixel(probe.at)).name().toStdString() << " instead of " << expected.name().toStdString();
    }
}

// Image 200 x 100: the box and pen are 3 pixels wide (max(100 / 180, 3)); the arrow's shaft
// 2.8 at its neck.
INSTANTIATE_TEST_SUITE_P(
    Canvas, ToolPreview,
    ::testing::Values(
        PreviewCase{"arrow",
                    ToolId::arrow,
                    {{20, 50}, {180, 50}},
                    {{{150, 50}, kInk}, {{172, 50}, kInk}, {{150, 42}, {}}, {{10, 50}, {}}}},
        PreviewCase{"box",
                    ToolId::box,
                    {{40, 20}, {160, 80}},
                    {{{40, 50}, kInk}, {{100, 20}, kInk}, {{160, 79}, kInk}, {{100, 50}, {}}}},
        PreviewCase{"pen",
                    ToolId::pen,
                    {{20, 20}, {100, 80}, {180, 20}},
                    {{{60, 50}, kInk}, {{140, 50}, kInk}, {{100, 40}, {}}}},
        PreviewCase{"solid mask",
                    ToolId::solidMask,
                    {{150, 80}, {50, 20}},
                    {{{100, 50}, QColor(0x2C, 0x6C, 0xF2)}, {{45, 50}, {}}}},
        PreviewCase{"one point draws nothing", ToolId::box, {{40, 20}}, {{{40, 20}, {}}, {{41, 21}, {}}}},
        PreviewCase{
            "an arrow under 0.75 pixel draws nothing", ToolId::arrow, {{10, 10}, {10.5, 10.5}}, {{{10, 10}, {}}}},
        PreviewCase{"the ruler is the overlay's", ToolId::ruler, {{20, 50}, {180, 50}}, {{{100, 50}, {}}}},
        PreviewCase{"a tool without a gesture of its own draws none",
                    ToolId::stitch,
                    {{20, 50}, {180, 50}},
                    {{{100, 50}, {}}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "solid mask"
        // becomes "solid_mask". Two case names must not become equal through this.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters because isalnum() is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST(CanvasPreview, ClipsTheImageToRoundedCornersOfAQuarterOfItsShortSideAtMostTwelve)
{
    // A quarter of the short side 100 would be 25, which is cut to 12; for a short side of 20 the
    // quarter is 5 and stands.
    EXPECT_DOUBLE_EQ(canvasCornerRadius(QRectF(0, 0, 200, 100)), 12);
    EXPECT_DOUBLE_EQ(canvasCornerRadius(QRectF(0, 0, 200, 20)), 5);
    ImageCanvas canvas(canvasFixture(200, 100));
    prepareCanvas(canvas, ToolId::view, {});
    const QImage shown = renderCanvas(canvas);
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(199, 99)), 0);
    // The middle of the top edge and the point (12, 12), the centre of the corner's circle, lie
    // inside the rounded shape and stay fully opaque.
    EXPECT_EQ(qAlpha(shown.pixel(100, 0)), 255);
    EXPECT_EQ(qAlpha(shown.pixel(12, 12)), 255);
}

TEST(CanvasPreview, MasksShowTheirOutlinePairAndTheMosaicSamplesTheImageNotThePresentationBase)
{
    // Left half black, right half white: a mosaic block across the seam is grey.
    QImage halves(200, 100, QImage::Format_ARGB32_Premultiplied);
    halves.fill(Qt::white);
    // The temporary painter ends with this statement, so the drawing is complete before the canvas
    // takes the image.
    QPainter(&halves).fillRect(0, 0, 100, 100, Qt::black);
    ImageCanvas canvas(halves);
    QImage base(200, 100, QImage::Format_ARGB32_Premultiplied);
    base.fill(QColor(0, 200, 0));
    // The base is green while the image has only black and white, so any pixel reveals which of
    // the two it was taken from.
    canvas.setPresentationBase(base);
    prepareCanvas(canvas, ToolId::mosaicMask, {{60, 20}, {140, 80}});
    const QImage shown = renderCanvas(canvas);
    EXPECT_TRUE(near(shown.pixel(20, 50), QColor(0, 200, 0), 2)) << "outside the mask the base is shown";
    // 80 x 60 gives 13.2-pixel blocks, 6 x 4 of them: each block is flat, from the image's pixels.
    const QRgb inBlock = shown.pixel(64, 26);
    // Blocks start at the mask's corner (60, 20), so the first one reaches to about x = 73 and
    // contains both (64, 26) and (70, 32).
    EXPECT_EQ(shown.pixel(70, 32), inBlock);
    // A grey has equal channels, whereas the base would give green 200 and red 0.
    EXPECT_EQ(qGreen(inBlock), qRed(inBlock)) << "sampled from the black and white image, not the green base";
    // The first block lies wholly in the black half and the one at x = 135 wholly in the white
    // half, so they must not match.
    EXPECT_NE(shown.pixel(64, 26), shown.pixel(135, 26)) << "blocks left and right of the seam differ";
    // The outline pair: dark just outside, dashed white just inside.
    EXPECT_LT(qGreen(shown.pixel(59, 50)), 200) << "the dark outer line over the base";
    const QRgb inner = shown.pixel(62, 20);
    // Neither the black half nor the green base has any red, so a high red value here can only
    // come from the white line.
    EXPECT_GT(qRed(inner), 200) << "the white dashed inner line";

    // A rectangle one pixel wide and one wholly outside the image both give a null image, so
    // callers must be ready for no preview.
    EXPECT_TRUE(mosaicPreviewImage(halves, QRectF(10, 10, 1, 40)).isNull());
    EXPECT_TRUE(mosaicPreviewImage(halves, QRectF(300, 10, 40, 40)).isNull());
    // The result has one pixel per block: 20 x 20 becomes 2 x 2, and 200 x 300 further down
    // becomes 7 x 11.
    EXPECT_EQ(mosaicPreviewImage(halves, QRectF(10, 10, 20, 20)).size(), QSize(2, 2));
    QImage large(400, 400, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::gray);
    EXPECT_EQ(mosaicPreviewImage(large, QRectF(0, 0, 200, 300)).size(), QSize(7, 11));
}

TEST(CanvasPreview, TheTextToolShowsItsBlocksWithoutAGestureAndTheSelectionWithOne)
{
    ImageCanvas canvas(canvasFixture(200, 100));
    // The empty point list means that no gesture is under way; the text blocks have to appear all
    // the same.
    prepareCanvas(canvas, ToolId::textSelection, {});
    canvas.setTextBlocks({QRectF(10, 10, 60, 20)}, false);
    const QRgb plain = canvasFixture(200, 100).pixel(40, 20);
    EXPECT_NE(renderCanvas(canvas).pixel(40, 20), plain) << "the block is tinted";
    // The two points span the selection, so (100, 60) lies on its left edge and (140, 60) inside
    // it, away from the text block.
    canvas.setPoints({{100, 40}, {180, 90}});
    const QImage selected = renderCanvas(canvas);
    EXPECT_GT(qBlue(selected.pixel(100, 60)), 200) << "the selection's accent edge";
    EXPECT_NE(selected.pixel(140, 60), canvasFixture(200, 100).pixel(140, 60)) << "the selection's wash";
}

// Work that would slow an edit's frame down (its spares, its reduction) runs once that frame is
// painted: right after a paint, or, through the event loop, after the update request that the
// new image queued; on a hidden canvas, which paints nothing, once the queued events have run.
TEST(CanvasPreview, WorkAfterTheNextFrameRunsOnceThatFrameIsPainted)
{
    ImageCanvas canvas(canvasFixture(120, 80));
    prepareCanvas(canvas, ToolId::box, {});
    QStringList log;
    // Paints and work write to one log, so their order can be read from it.
    QObject::connect(&canvas, &ImageCanvas::painted, [&] { log << "paint"; });
    const auto work = [&](const char* name) { return [&log, name] { log << name; }; };

    canvas.afterNextFrame(work("hidden"));
    EXPECT_TRUE(log.isEmpty()) << "never at once";
    // The hidden canvas never paints, so running the queued events is what releases the work.
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList{"hidden"});

    canvas.show();
    QCoreApplication::processEvents();
    // Showing the canvas paints it. Those entries are dropped so that the next check sees only the
    // edit.
    log.clear();
    canvas.setImage(canvasFixture(120, 80).mirrored());
    canvas.afterNextFrame(work("edit"));
    // repaint() paints before it returns, so the work has to be in the log already, with no event
    // loop in between.
    canvas.repaint();
    EXPECT_EQ(log, (QStringList{"paint", "edit"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count("edit"), 1) << "once";

    log.clear();
    canvas.setImage(canvasFixture(120, 80));
    canvas.afterNextFrame(work("queued"));
    // Work asked for by work waits for the frame after.
    canvas.afterNextFrame([&] { canvas.afterNextFrame(work("next")); });
    QCoreApplication::processEvents();
    ASSERT_FALSE(log.isEmpty());
    // The new image has queued an update. The work must wait for that paint and not run as a
    // queued event ahead of it.
    EXPECT_EQ(log.first(), "paint") << log.join(", ").toStdString();
    EXPECT_EQ(log.count("queued"), 1);
    // Asks for one more frame, so the work that was requested from within other work has a paint
    // to follow.
    canvas.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count("next"), 1) << log.join(", ").toStdString();
    // Work registered during a run must not join that same run, or work that keeps asking for more
    // would never let the frame end.
    EXPECT_LT(log.indexOf("queued"), log.indexOf("next"));
}
