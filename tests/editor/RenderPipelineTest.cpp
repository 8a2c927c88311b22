/*
 * Checks how an editor state becomes the final image: notes are drawn first, masks over them and
 * the watermark last, and a state without any of these gives back its source. Most pipeline order
 * is proved by reading pixels where two layers overlap, helped by recording passes that paint
 * plain blocks in place of real notes and watermarks. The mask tests then call the drawing
 * functions directly for growth, clipping, mosaic block size and very tall images. Installed
 * recording passes replace the editor's drawing for as long as their object lives, so a test that
 * needs the real drawing creates none.
 */
#include "editor/EditorState.h"
#include "editor/MaskRendering.h"
#include "editor/RenderPasses.h"
#include "foundation/PirkError.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>

using namespace vq;
using namespace vq::editor;

namespace {

// The color depends on the position and changes from one pixel to the next, so a shifted, averaged
// or overpainted pixel can be told from an untouched one. The pixels are opaque, so their
// premultiplied values equal the plain ones.
QImage gradientImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256);
        }
    }
    return image;
}

// Reading through QColor makes images of different pixel formats comparable, such as an ARGB32
// source and an RGBA8888 result.
QColor colorAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Installs recording passes for one test and takes them away afterwards.
class RecordingPasses {
public:
    // The callbacks keep a pointer to this object, so it must stay alive and in place while they
    // are installed.
    RecordingPasses()
    {
        EditorRenderPasses passes;
        passes.drawNotes = [this](QImage& bitmap, const QImage& image,
                                  const QList<annotations::NoteAnnotation>& notes) {
            calls.append(QStringLiteral("notes"));
            // The image is stored before painting. QImage shares its data until one side is
            // changed, so the stored one keeps the bitmap as the pass received it.
            bitmaps.append(bitmap);
            inputs.append(image);
            QPainter painter(&bitmap);
            for (const annotations::NoteAnnotation& note : notes) {
                // A note at (100, 50) paints x 100 to 119 and y 50 to 59, whatever its text, so
                // tests can name exact pixels.
                painter.fillRect(QRectF(note.origin, QSizeF(20, 10)), Qt::white);
            }
        };
        passes.drawWatermark = [this](QImage& bitmap, const annotations::WatermarkMark& mark) {
            calls.append(QStringLiteral("watermark"));
            bitmaps.append(bitmap);
            QPainter painter(&bitmap);
            painter.fillRect(QRect(0, 0, 4, 4), mark.content.color.color());
        };
        setEditorRenderPasses(passes);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests get the real drawing
    // back.
    ~RecordingPasses() { restoreEditorRenderPasses(); }

    // Both passes add to calls and bitmaps in the order they run; inputs is filled by the notes
    // pass alone.
    QStringList calls;
    QList<QImage> bitmaps;
    QList<QImage> inputs;
};

annotations::NoteAnnotation noteAt(QPointF origin)
{
    annotations::NoteAnnotation note;
    note.id = QUuid::createUuid();
    note.origin = origin;
    note.text = QStringLiteral("注释");
    return note;
}

} // namespace

// With nothing to draw, neither pass is called and no bitmap has to be made.
TEST(RenderPipeline, StateWithNothingToDrawRendersToItsSourceItself)
{
    RecordingPasses passes;
    EditorState state;
    state.source = gradientImage(64, 48);
    const QImage rendered = state.render();
    EXPECT_TRUE(isSameImage(rendered, state.source));
    EXPECT_TRUE(passes.calls.isEmpty());
}

TEST(RenderPipeline, PassesRunInOrderEachOnAFreshPremultipliedBitmap)
{
    RecordingPasses passes;
    EditorState state;
    state.source = gradientImage(200, 100);
    state.notes = {noteAt({100, 50})};
    // The smart mask covers the note's bubble: masks are drawn over the notes.
    state.smartRects = {QRectF(100, 50, 10, 5)};
    state.smartMaskColor = {200, 0, 0};
    annotations::WatermarkMark mark;
    mark.content.color = annotations::WatermarkColor{0, 0, 255};
    state.watermark = mark;

    const QImage rendered = state.render();
    // Masks have no recording callback, so their place between the two passes is shown by the
    // pixel checks below.
    EXPECT_EQ(passes.calls, QStringList({"notes", "watermark"}));
    EXPECT_TRUE(isSameImage(passes.inputs[0], state.source)) << "the notes see the source";
    // Both passes get the same format although the source is ARGB32, so drawing code can rely on
    // one layout.
    for (const QImage& bitmap : passes.bitmaps) {
        EXPECT_EQ(bitmap.format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(bitmap.size(), state.source.size());
    }
    EXPECT_EQ(rendered.size(), state.source.size());
    EXPECT_EQ(colorAt(rendered, 1, 1), QColor(Qt::blue)) << "watermark last";
    // The mask grows by 6 px sideways and 4 px up and down, to x 94 to 115 and y 46 to 58. This
    // pixel lies in both the mask and the note, and the mask's color wins.
    EXPECT_EQ(colorAt(rendered, 105, 52), QColor(200, 0, 0)) << "mask over the note";
    // x = 118 is past the grown mask but inside the note, which proves that the note was drawn at
    // all.
    EXPECT_EQ(colorAt(rendered, 118, 58), QColor(Qt::white)) << "note outside the grown mask";
    EXPECT_EQ(colorAt(rendered, 20, 80), colorAt(state.source, 20, 80));
    // Images share their data when copied, so drawing straight into the source would show here. It
    // is compared with a newly made gradient.
    EXPECT_EQ(colorAt(state.source, 105, 52), colorAt(gradientImage(200, 100), 105, 52)) << "state untouched";
}

TEST(RenderPipeline, NotesThenMasksThenTheWatermarkWithTheRealDrawing)
{
    EditorState state;
    state.source = QImage(400, 300, QImage::Format_ARGB32_Premultiplied);
    state.source.fill(QColor(90, 140, 60));
    annotations::NoteAnnotation note = noteAt({20, 20});
    note.text = QStringLiteral("注释 note");
    note.fontSize = 24;
    note.textColor = Qt::black; // a light bubble
    note.leaderColor = Qt::red;
    state.notes = {note};
    // The mask covers the bubble's top-left corner and the bottom-right corner, where the mark goes.
    state.smartRects = {QRectF(20, 20, 30, 20), QRectF(300, 230, 100, 70)};
    state.smartMaskColor = {200, 0, 0};
    annotations::WatermarkMark mark;
    mark.content.text = QStringLiteral("WM");
    mark.content.color = annotations::WatermarkColor{0, 0, 255};
    mark.position = annotations::WatermarkPosition::bottomRight;
    state.watermark = mark;

    const QImage rendered = state.render().convertToFormat(QImage::Format_ARGB32);
    const QSizeF imageSize = state.source.size();
    const QRectF bubble = note.bodyRect(imageSize);
    // The bubble is drawn where no mask covers it...
    const QColor inBubble = rendered.pixelColor(int(bubble.right()) - 6, int(bubble.bottom()) - 4);
    EXPECT_GT(inBubble.lightness(), 200) << "light bubble";
    // ...and the mask hides it where one does.
    EXPECT_EQ(rendered.pixelColor(25, 24), QColor(200, 0, 0));
    // The watermark is drawn over the mask: blueish pixels inside the masked corner.
    int markPixels = 0;
    for (int y = 230; y < 300; ++y) {
        for (int x = 300; x < 400; ++x) {
            const QColor c = rendered.pixelColor(x, y);
            // The mask's color has no blue and the background has 60, so a value above 100 can
            // come from the watermark alone.
            markPixels += c.blue() > 100 ? 1 : 0;
        }
    }
    // A low bound is enough, because the number of blue pixels depends on the font that is
    // available.
    EXPECT_GT(markPixels, 20);
    // Untouched image elsewhere.
    EXPECT_EQ(rendered.pixelColor(200, 150), QColor(90, 140, 60));
}

// 40,001 by 2 is a small image with one side too long. 10,001 by 10,000 has acceptable sides but
// slightly more than 100 million pixels. So the side length and the pixel count are limited
// separately.
TEST(RenderPipeline, ImagesBeyondTheBitmapLimitsCannotBeRendered)
{
    // Mono images keep the fixtures small; the limits concern the bitmaps the passes make.
    for (const QSize size : {QSize(40'001, 2), QSize(10'001, 10'000)}) {
        SCOPED_TRACE(size.width());
        EditorState state;
        state.source = QImage(size, QImage::Format_Mono);
        // Makes sure that the refusal comes from rendering and not from a fixture that could not
        // be allocated.
        ASSERT_FALSE(state.source.isNull());
        // Without something to draw, render would hand back the source and the limits would not be
        // reached.
        state.smartRects = {QRectF(0, 0, 1, 1)};
        try {
            state.render();
            // Reached when no exception was thrown; an exception of another type leaves the test
            // and fails it too.
            ADD_FAILURE() << "rendered";
        } catch (const foundation::PirkError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("图片过大或无法分配内存"));
        }
    }
}

TEST(MaskRendering, SolidMasksGrowSixAndFourPixelsAndClipToTheImage)
{
    struct Case {
        QRectF rect;
        QRect filled;
    };
    const QSize size(300, 200);
    // The second case grows to x -4 to 18 and y -3 to 15, then loses the negative part, leaving 18
    // by 15. In the third, 284.5 and 186.2 round down to 284 and 186, and the image's edges end it
    // after 16 and 14 px. The last starts at 394 in an image 300 wide, so nothing is left.
    for (const Case& c :
         {Case{QRectF(10, 10, 100, 20), QRect(4, 6, 112, 28)}, Case{QRectF(2, 1, 10, 10), QRect(0, 0, 18, 15)},
          Case{QRectF(290.5, 190.2, 20, 20), QRect(284, 186, 16, 14)}, Case{QRectF(400, 10, 5, 5), QRect()}}) {
        SCOPED_TRACE(c.rect.x());
        EXPECT_EQ(maskFillRect(c.rect, size), c.filled);
    }
    const QImage source = gradientImage(300, 200);
    const QImage masked = drawSolidMasks(source, {QRectF(10, 10, 100, 20)}, foundation::MaskColor{10, 20, 30});
    // The filled area runs from x 4 to 115 and y 6 to 33. Its first and last pixels are checked,
    // then the neighbours right, left and below, so a shift by one pixel fails.
    EXPECT_EQ(colorAt(masked, 4, 6), QColor(10, 20, 30));
    EXPECT_EQ(colorAt(masked, 115, 33), QColor(10, 20, 30));
    EXPECT_EQ(colorAt(masked, 116, 33), colorAt(source, 116, 33));
    EXPECT_EQ(colorAt(masked, 3, 6), colorAt(source, 3, 6));
    EXPECT_EQ(colorAt(masked, 50, 34), colorAt(source, 50, 34));
}

TEST(MaskRendering, MosaicBlockSizesFollowTheClippedRectangle)
{
    struct Case {
        QSize clipped;
        double block;
        QSize cells;
    };
    // Whole blocks are counted by rounding down: 200 / 26 is 7.7, giving 7 columns, and 300 / 26
    // is 11.5, giving 11 rows. For 14 px at a block size of 8 a single column remains.
    for (const Case& c : {Case{{30, 30}, 8, {3, 3}}, Case{{200, 300}, 26, {7, 11}}, Case{{100, 60}, 13.2, {7, 4}},
                          Case{{14, 40}, 8, {1, 5}}}) {
        SCOPED_TRACE(c.clipped.width());
        EXPECT_DOUBLE_EQ(mosaicBlockSize(c.clipped), c.block);
        // Pixelate a rectangle whose grown form is exactly the clipped size and count the blocks.
        const QImage source = gradientImage(400, 400);
        QImage bitmap = bitmapHolding(source);
        // Taking off 6 px at the sides and 4 px above and below cancels the growth, so the
        // pixelated area starts at (50, 50) with exactly the clipped size.
        drawMosaicMasks(bitmap, {QRectF(50 + 6, 50 + 4, c.clipped.width() - 12, c.clipped.height() - 8)}, source);
        QSet<QRgb> colors;
        for (int y = 50; y < 50 + c.clipped.height(); ++y) {
            for (int x = 50; x < 50 + c.clipped.width(); ++x) {
                colors.insert(bitmap.pixel(x, y));
            }
        }
        EXPECT_LE(colors.size(), c.cells.width() * c.cells.height());
        // One color fewer is allowed, as two blocks can happen to average to the same color.
        EXPECT_GE(colors.size(), c.cells.width() * c.cells.height() - 1);
        EXPECT_EQ(bitmap.pixel(49, 49), source.pixel(49, 49));
    }
}

TEST(MaskRendering, OverlappingMosaicRectanglesPixelateTheUnmaskedImageOnce)
{
    const QImage source = gradientImage(200, 200);
    QImage once = bitmapHolding(source);
    drawMosaicMasks(once, {QRectF(20, 20, 100, 100)}, source);
    QImage twice = bitmapHolding(source);
    // Blocks are sampled from the source argument, not from the bitmap that the first rectangle
    // has already changed, so repeating a rectangle alters nothing.
    drawMosaicMasks(twice, {QRectF(20, 20, 100, 100), QRectF(20, 20, 100, 100)}, source);
    EXPECT_EQ(once, twice);
}

// Qt's raster painter works with 16-bit coordinates, so rows beyond 32,767 cannot be reached by
// painting on the whole image at once. The masks here lie near row 39,900 and below to catch that.
TEST(MaskRendering, MasksReachTheBottomOfImagesTallerThanThePainterRange)
{
    const QImage tall = gradientImage(1000, 40'000);
    const QImage solid = drawSolidMasks(tall, {QRectF(100, 39'900, 200, 50)}, foundation::MaskColor{1, 2, 3});
    EXPECT_EQ(colorAt(solid, 150, 39'920), QColor(1, 2, 3));
    EXPECT_EQ(colorAt(solid, 150, 39'800), colorAt(tall, 150, 39'800));

    QImage mosaic = bitmapHolding(tall);
    // Grown, this mask begins at row 39,946 and is clipped at the bottom, so the last row must be
    // pixelated and row 39,900 must not.
    drawMosaicMasks(mosaic, {QRectF(0, 39'950, 1000, 50)}, tall);
    EXPECT_NE(mosaic.pixel(3, 39'999), tall.pixel(3, 39'999));
    EXPECT_EQ(mosaic.pixel(3, 39'900), tall.pixel(3, 39'900));

    EditorState state;
    state.source = tall;
    state.smartRects = {QRectF(10, 39'990, 20, 5)};
    state.smartStyle = MaskStyle::mosaic;
    // The same height has to pass the full pipeline as well: a side of 40,000 is still accepted,
    // one more is refused.
    EXPECT_EQ(state.render().size(), tall.size());
}

TEST(MaskRendering, NotesRenderIntoTheImageOnlyWhenThereAreAny)
{
    RecordingPasses passes;
    const QImage source = gradientImage(50, 40);
    EXPECT_TRUE(isSameImage(renderNotesIntoImage(source, {}), source));
    const QImage withNote = renderNotesIntoImage(source, {noteAt({5, 5})});
    EXPECT_EQ(colorAt(withNote, 10, 10), QColor(Qt::white));
    // Two calls were made but one pass is recorded, so the empty list did not reach the drawing.
    EXPECT_EQ(passes.calls, QStringList({"notes"}));
}
