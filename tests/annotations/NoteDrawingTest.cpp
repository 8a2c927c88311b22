/*
 * Paints notes into in-memory images and checks chosen pixels against colours worked out by hand.
 * The first fixture goes through drawNotes, either onto a QImage or through a QPainter, and covers
 * fills, leaders, stacking order, kept images and very large canvases. The second puts a
 * NoteOverlay and a canvas widget into a host, paints the overlay onto a transparent image and
 * reads colour or alpha at positions mapped from image to overlay pixels. Sample points are
 * derived from bodyRect and leaderStart, because bubble sizes depend on measured text.
 */
#include "AnnotationsTestSupport.h"

#include "SkinTestSupport.h"
#include "annotations/NoteDrawing.h"
#include "annotations/NoteImageCache.h"
#include "annotations/NoteOverlay.h"
#include "annotations/NotePresentation.h"

#include <QPainter>

using namespace vq;
using namespace vq::annotations;
using vq::test::makeNote;
using vq::test::near;

namespace {

// Pure red has no green or blue, so whatever a sampled pixel holds in those channels came from a
// note.
const QColor backdrop(255, 0, 0);

// Source-over blending onto an opaque colour, channel by channel. The dark fill (29, 32, 39) at
// 0.95 over red gives 29 x 0.95 + 255 x 0.05 = 40.3, so 40, and likewise 30 and 37. The result is
// opaque, whatever alpha the inputs carry.
QColor over(QColor top, double alpha, QColor below = backdrop)
{
    const auto mix = [&](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return QColor(mix(top.red(), below.red()), mix(top.green(), below.green()), mix(top.blue(), below.blue()));
}

QImage canvasImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage built from a size starts with undefined pixels, so it has to be filled before
    // anything is blended onto it.
    image.fill(backdrop);
    return image;
}

// Whether any pixel of the rectangle is close to the colour.
bool shows(const QImage& image, const QRect& rect, QColor colour, int tolerance = 24)
{
    // QRect's bottom and right are the last row and column inside it, hence <=. An empty rectangle
    // runs no pass and yields false.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (near(image.pixelColor(x, y), colour, tolerance)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class NoteDrawing : public vq::test::AnnotationsTest {};

TEST_F(NoteDrawing, DarkAndLightBubblesAndTheLeader)
{
    const QSize size(800, 600);
    QImage image = canvasImage(size);
    NoteAnnotation white = makeNote("Deploy at 5 pm", {40, 40}, 24, QPointF(400.5, 500));
    NoteAnnotation charcoal = makeNote("注意这里", {500, 60}, 24);
    charcoal.textColor = QColor(0x1C, 0x1E, 0x22);
    drawNotes(image, {white, charcoal});

    // Bubble fills, sampled in the padding near the bottom-left corner's straight part.
    const QRectF dark = white.bodyRect(size);
    const QRectF light = charcoal.bodyRect(size);
    // Inside the padding no glyph can disturb the sample. The expected colour is (40, 30, 37),
    // allowing 2 levels of rounding per channel.
    EXPECT_TRUE(
        near(image.pixelColor(int(dark.left() + 14), int(dark.bottom() - 4)), over(QColor(29, 32, 39), 0.95), 2));
    // The dark text colour set above is what turns this bubble light: 0.96 of (250, 251, 253) over
    // red gives (250, 241, 243).
    EXPECT_TRUE(
        near(image.pixelColor(int(light.left() + 14), int(light.bottom() - 4)), over(QColor(250, 251, 253), 0.96), 2));
    // The corners are rounded by 0.35 x size: the very corner shows the backdrop.
    EXPECT_TRUE(near(image.pixelColor(int(dark.left()), int(dark.top())), backdrop, 40));
    // The text shows in its colour.
    EXPECT_TRUE(shows(image, dark.adjusted(10, 10, -10, -10).toRect(), Qt::white));
    EXPECT_TRUE(shows(image, light.adjusted(10, 10, -10, -10).toRect(), QColor(0x1C, 0x1E, 0x22)));
    // The outline: faint white around the dark bubble.
    const QColor edge = image.pixelColor(int(dark.center().x()), int(dark.top()));
    // The fill alone has a green of 30 and the backdrop 0, so a higher value on the top edge can
    // only come from the white outline.
    EXPECT_GT(edge.green(), over(QColor(29, 32, 39), 0.95).green());

    // The leader is filled with its colour: on its axis in the head, nothing beside it.
    const auto start = white.leaderStart(size);
    // The start is dereferenced below, so a missing leader has to end the test here.
    ASSERT_TRUE(start);
    const QPointF tip = *white.tip;
    // Unit vector from the bubble towards the tip. Multiples of it and of its perpendicular below
    // are therefore distances in pixels.
    const QPointF axis = (tip - *start) / std::hypot(tip.x() - start->x(), tip.y() - start->y());
    const QPointF normal(-axis.y(), axis.x());
    // Pixel (x, y) covers the square from x to x + 1 and y to y + 1, so flooring finds the pixel
    // that contains the point.
    const auto at = [&](QPointF p) { return image.pixelColor(int(std::floor(p.x())), int(std::floor(p.y()))); };
    EXPECT_TRUE(near(at(tip - 6 * axis), white.leaderColor, 8)); // head: 12.6 long, 3.78 to each side
    EXPECT_TRUE(near(at(*start + 20 * axis), white.leaderColor, 60)); // the thin shaft, antialiased
    // 8 to the side is more than twice the head's 3.78, and 3 past the tip lies beyond the
    // outline's end, so both pixels must equal the backdrop exactly.
    EXPECT_EQ(at(tip - 6 * axis + 8 * normal), backdrop);
    EXPECT_EQ(at(tip + 3 * axis), backdrop);
    vq::test::keepRendered(image, "notes-probe.png");
}

TEST_F(NoteDrawing, LaterNotesCoverEarlierOnes)
{
    const QSize size(400, 300);
    const NoteAnnotation below = makeNote("Under", {150, 40}, 20);
    const double row = below.bodyRect(size).center().y();
    // A note on the left whose leader runs right through the first bubble's middle row.
    NoteAnnotation crossing = makeNote("Over", {10, 0}, 20, QPointF(380, row + 0.5));
    // Centres the second bubble on the first one's middle row. Its leader then sinks by just half
    // a pixel on the way to the tip and stays on the probe's row.
    crossing.origin.ry() = row - crossing.bubbleSize(400).height() / 2;
    crossing.leaderColor = QColor(0, 200, 0);
    const QRectF firstBody = below.bodyRect(size);
    const QPoint probe(int(firstBody.center().x()), int(firstBody.center().y()));
    // Both conditions are needed for the probe to mean anything: a leader has to exist, and the
    // second bubble itself must not cover the pixel.
    ASSERT_TRUE(crossing.leaderPath(size));
    ASSERT_FALSE(crossing.bodyRect(size).contains(probe));

    QImage later = canvasImage(size);
    drawNotes(later, {below, crossing});
    // The leader is opaque and drawn last, so nothing of the first bubble mixes in and the match
    // is exact.
    EXPECT_EQ(later.pixelColor(probe), QColor(0, 200, 0));
    QImage earlier = canvasImage(size);
    drawNotes(earlier, {crossing, below});
    // Here the bubble lies over the green leader, not over red: about (28, 40, 37) against the
    // expected (40, 30, 37). The tolerance of 30 takes in that difference and still rules out the
    // leader's own green of 200.
    EXPECT_TRUE(near(earlier.pixelColor(probe), over(QColor(29, 32, 39), 0.95), 30));
}

TEST_F(NoteDrawing, CachedNoteImagesMatchDrawingInPlaceAndFollowChanges)
{
    const QSize size(640, 400);
    // The fractional origin and tip make the comparison cover notes that don't start on whole
    // pixels.
    NoteAnnotation note = makeNote("Spacing 12 px 应为 16 px", {40.3, 30.6}, 26, QPointF(500.25, 330.5));
    NoteAnnotation light = makeNote("注意", {300, 40}, 30);
    light.textColor = QColor(0x1C, 0x1E, 0x22);
    // The count checked further down is absolute, so images kept by earlier drawing have to go
    // first.
    NoteImageCache::clear();
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888_Premultiplied}) {
        SCOPED_TRACE(int(format));
        QImage direct = canvasImage(size).convertToFormat(format);
        {
            // The painter overload is the reference drawing. The braces end the painter before the
            // image's pixels are read.
            QPainter painter(&direct);
            drawNotes(painter, size, {note, light});
        }
        // Drawn twice, this image blends the translucent bubbles onto themselves and can't be
        // compared with a single pass. It is there to fill the cache and use it again; the
        // separate image below gets one pass from the kept pictures.
        QImage cached = canvasImage(size).convertToFormat(format);
        drawNotes(cached, {note, light});
        drawNotes(cached, {note, light}); // the second pass composites the kept images again
        QImage once = canvasImage(size).convertToFormat(format);
        drawNotes(once, {note, light});
        // Composited over the image, the kept shapes differ from drawing in place by rounding only.
        int worst = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QColor a = direct.pixelColor(x, y), b = once.pixelColor(x, y);
                // Keeps the largest difference found in any colour channel of any pixel, so one
                // bad pixel is enough to fail the limit of 2 levels.
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        }
        EXPECT_LE(worst, 2);
    }
    EXPECT_EQ(NoteImageCache::count(), 4) << "one image per note and pixel format";

    // A changed note is drawn anew, never from the image of its former look.
    NoteAnnotation moved = note;
    // The copy keeps the note's id while text and origin change, so a cache that looked only at
    // the id would bring back the old picture.
    moved.text = QStringLiteral("Moved");
    moved.origin = QPointF(200, 250);
    QImage image = canvasImage(size);
    drawNotes(image, {moved});
    // The former bubble's padding on a fresh canvas: anything but backdrop here means the old
    // image was used.
    EXPECT_TRUE(near(image.pixelColor(int(note.bodyRect(size).left() + 14), int(note.bodyRect(size).bottom() - 4)),
                     backdrop, 2));
    EXPECT_TRUE(shows(image, moved.bodyRect(size).adjusted(8, 8, -8, -8).toRect(), Qt::white));
    NoteImageCache::clear();
    EXPECT_EQ(NoteImageCache::count(), 0);
}

TEST_F(NoteDrawing, EmptyTextDrawsAnEmptyPlaceholderSizedBubble)
{
    QImage image = canvasImage(QSize(400, 300));
    const NoteAnnotation empty = makeNote("", {50, 50}, 20);
    drawNotes(image, {empty});
    const QRectF body = empty.bodyRect(QSizeF(400, 300));
    // Both sides use font size 20 and an available width of 400, since the measured size depends
    // on both.
    EXPECT_EQ(body.size(), makeNote(notePlaceholderText(), {}, 20).bubbleSize(400));
    // The inset of 4 leaves out the whitish outline, which could otherwise pass for text.
    EXPECT_FALSE(shows(image, body.adjusted(4, 4, -4, -4).toRect(), Qt::white, 60)); // no glyphs
}

TEST_F(NoteDrawing, TallAndWideImagesAreDrawnInTiles)
{
    // 40000 rows lie beyond 32767, the largest coordinate Qt's raster painter handles, so a single
    // painter over the whole image could not reach the bottom.
    QImage image(1000, 40000, QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    const NoteAnnotation low = makeNote("At the bottom", {100, 39500}, 30, QPointF(160.5, 200));
    // Starting at 8172, the bubble spans row 8192, and the samples at 8190 and 8194 below check
    // its fill on both sides of that edge.
    const NoteAnnotation mid = makeNote("Across a band edge", {600, 8192 - 20}, 30);
    drawNotes(image, {low, mid});
    const QSizeF size = image.size();
    const QRectF lowBody = low.bodyRect(size);
    const QColor bubble = over(QColor(29, 32, 39), 0.95);
    EXPECT_TRUE(near(image.pixelColor(int(lowBody.left() + 20), int(lowBody.bottom() - 5)), bubble, 2));
    const QRectF midBody = mid.bodyRect(size);
    EXPECT_TRUE(near(image.pixelColor(int(midBody.left() + 5), 8190), bubble, 2));
    EXPECT_TRUE(near(image.pixelColor(int(midBody.left() + 5), 8194), bubble, 2));
    // The leader runs the whole height, through every tile.
    const QPointF start = *low.leaderStart(size);
    // The rows lie near the tip, on both sides of the edge at 8192, in the middle, past 32767 and
    // just above the bubble.
    for (int y : {300, 8191, 8192, 20000, 33000, int(start.y()) - 40}) {
        // Column of the straight line from start to tip at row y: it gives 160.5 at row 200 and
        // start.x() at the bubble. The three pixels searched around it absorb rounding and
        // antialiasing.
        const double x = start.x() + (160.5 - start.x()) * (y - start.y()) / (200 - start.y());
        EXPECT_TRUE(shows(image, QRect(int(x) - 1, y, 3, 1), low.leaderColor, 10)) << "row " << y;
    }

    QImage wide(40000, 300, QImage::Format_ARGB32_Premultiplied);
    wide.fill(backdrop);
    const NoteAnnotation far = makeNote("Far right", {39800, 100}, 20, QPointF(100.5, 150.5));
    drawNotes(wide, {far});
    const QRectF farBody = far.bodyRect(wide.size());
    EXPECT_TRUE(near(wide.pixelColor(int(farBody.left() + 5), int(farBody.bottom() - 4)), bubble, 2));
    // Halfway along, the leader lies between the bubble's middle, at 122 or lower, and the tip's
    // 150.5, so a strip from row 120 to 159 has to cross it.
    EXPECT_TRUE(shows(wide, QRect(20000, 120, 1, 40), far.leaderColor, 10));
}

TEST_F(NoteDrawing, RenderedExample)
{
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter backdropPainter(&image);
    QLinearGradient gradient(0, 0, 800, 600);
    gradient.setColorAt(0, QColor(236, 240, 246));
    gradient.setColorAt(1, QColor(70, 90, 120));
    backdropPainter.fillRect(image.rect(), gradient);
    // A paint device takes one active painter at a time, so this one ends before the notes are
    // drawn.
    backdropPainter.end();

    NoteAnnotation first = makeNote("Release build passed\nall 312 tests green", {40, 40}, 22, QPointF(420, 300));
    NoteAnnotation second = makeNote("这里的按钮颜色不对，请检查设计稿", {460, 80}, 20, QPointF(700, 320));
    second.textColor = QColor(0xFF, 0xE0, 0x66);
    second.leaderColor = QColor(0xFF, 0x6B, 0x6B);
    NoteAnnotation third = makeNote("Dark text on a light bubble", {80, 420}, 26, QPointF(380, 360));
    third.textColor = QColor(0x1C, 0x1E, 0x22);
    third.leaderColor = QColor(0x1C, 0x1E, 0x22);
    NoteAnnotation fourth = makeNote("", {560, 470}, 18);
    drawNotes(image, {first, second, third, fourth});
    vq::test::keepRendered(image, "notes-800x600.png");

    // The fourth note is left out because its text is empty and there are no glyphs to look for.
    for (const NoteAnnotation& note : {first, second, third}) {
        const QRectF body = note.bodyRect(QSizeF(800, 600));
        EXPECT_TRUE(QRectF(0, 0, 800, 600).contains(body));
        EXPECT_TRUE(shows(image, body.adjusted(8, 8, -8, -8).toRect(), note.textColor, 40)) << note.text.toStdString();
    }
}

class NoteOverlayDrawing : public vq::test::AnnotationsTest {
protected:
    void SetUp() override
    {
        AnnotationsTest::SetUp();
        host.resize(400, 300);
        canvas = new QWidget(&host);
        canvas->setGeometry(50, 40, 200, 150); // a 400 x 300 image at half size
        overlay = new NoteOverlay(&host);
        overlay->setGeometry(0, 0, 400, 300);
        // The function maps image pixels to the canvas widget. The canvas's own position of (50,
        // 40) in the host comes on top, which is why the checks add both.
        overlay->setCanvas(canvas, [] { return QTransform::fromScale(0.5, 0.5); });
    }

    // Runs the overlay's painting directly, without showing a window. The image starts
    // transparent, so a nonzero alpha marks what the overlay painted.
    QImage draw() const
    {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        overlay->drawContents(painter);
        return image;
    }

    // Four differently coloured pixels stretched over 40 x 40 image pixels, so smoothing while
    // scaling would show as mixed colours along the borders.
    static NotePresentation::Patch checkerPatch()
    {
        QImage pixels(2, 2, QImage::Format_ARGB32_Premultiplied);
        pixels.setPixelColor(0, 0, Qt::red);
        pixels.setPixelColor(1, 0, Qt::green);
        pixels.setPixelColor(0, 1, Qt::blue);
        pixels.setPixelColor(1, 1, Qt::white);
        return {QRectF(100, 100, 40, 40), pixels};
    }

    QWidget host;
    // Owned by the host as child widgets; these pointers only observe them.
    QWidget* canvas = nullptr;
    NoteOverlay* overlay = nullptr;
};

TEST_F(NoteOverlayDrawing, DrawsInTheCanvasImageSpace)
{
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    NotePresentation presentation;
    presentation.imageSize = QSizeF(400, 300);
    presentation.notes = {makeNote("Hi", {100, 100}, 20)};
    // A shape covering the note's place: notes are drawn above shapes.
    presentation.shapes = {[](QPainter& painter, QSizeF) { painter.fillRect(QRectF(90, 90, 200, 100), Qt::green); }};
    overlay->setPresentation(presentation);
    bool decorated = false;
    // Decoration is painted in image pixels as well: (380, 280) lands at (240, 180) of the
    // overlay, and the sample below reads (242, 182).
    overlay->setDecoration([&](QPainter& painter) {
        decorated = true;
        painter.fillRect(QRectF(380, 280, 10, 10), Qt::magenta);
    });

    QImage image = draw();
    const QRectF body = presentation.notes[0].bodyRect(presentation.imageSize);
    // Image pixel (x, y) lands at (50 + x / 2, 40 + y / 2) of the overlay.
    const QPoint bubble(int(50 + (body.left() + 10) / 2), int(40 + (body.bottom() - 3) / 2));
    // Over green instead of red the dark fill comes to (28, 43, 37), which proves that the shape
    // was painted first.
    EXPECT_TRUE(near(image.pixelColor(bubble), over(QColor(29, 32, 39), 0.95, Qt::green), 3)); // over the shape
    EXPECT_EQ(image.pixelColor(50 + 280 / 2, 40 + 180 / 2), QColor(Qt::green));
    EXPECT_TRUE(decorated);
    EXPECT_EQ(image.pixelColor(50 + 385 / 2, 40 + 285 / 2), QColor(Qt::magenta));
    // Clipped to the canvas's rounded image area.
    EXPECT_EQ(qAlpha(image.pixel(49, 100)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50 + 199, 40 + 149)), 0); // the rounded corner

    overlay->setDecorationHidden(true);
    EXPECT_EQ(draw().pixelColor(50 + 385 / 2, 40 + 285 / 2).alpha(), 0);
    overlay->setOverlayEnabled(false);
    EXPECT_TRUE(vq::test::inkBounds(draw(), 0).isNull());
    // Switched on again so that the empty result below comes from the collapsed canvas and not
    // from the switch.
    overlay->setOverlayEnabled(true);
    canvas->resize(0, 0); // a collapsed canvas draws nothing
    EXPECT_TRUE(vq::test::inkBounds(draw(), 0).isNull());
    delete canvas; // the overlay holds it weakly
    EXPECT_TRUE(vq::test::inkBounds(draw(), 0).isNull());
}

TEST_F(NoteOverlayDrawing, MasksOnlyDrawsHardEdgedPatchesAndNothingElse)
{
    NotePresentation presentation;
    presentation.imageSize = QSizeF(400, 300);
    presentation.notes = {makeNote("Hidden", {10, 10}, 20)};
    presentation.shapes = {[](QPainter& painter, QSizeF) { painter.fillRect(QRectF(0, 0, 400, 300), Qt::green); }};
    presentation.patches = {checkerPatch()};
    overlay->setPresentation(presentation);
    overlay->setMasksOnly(true);
    overlay->setCanvas(canvas, [] { return QTransform::fromScale(0.5, 0.5); });
    // At 4x: each patch pixel becomes a 10 x 10 block with hard edges.
    QImage image = draw();
    // The patch starts at 100 x 0.5 = 50 inside the canvas. Columns 0 to 9 belong to the first
    // patch pixel and 10 to 19 to the second; rows divide the same way.
    EXPECT_EQ(image.pixelColor(50 + 50 + 9, 40 + 50 + 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50 + 50 + 10, 40 + 50 + 5), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(50 + 50 + 9, 40 + 50 + 10), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(50 + 50 + 19, 40 + 50 + 19), QColor(Qt::white));
    EXPECT_EQ(vq::test::inkBounds(image, 0), QRect(100, 90, 20, 20)); // no shape, no note

    // The same patch drawn zoomed in keeps its blocks sharp.
    overlay->setCanvas(canvas, [] { return QTransform::fromScale(2, 2); });
    // The canvas has to grow with the scale: 400 x 300 image pixels at 2x take 800 x 600. Each
    // patch pixel is now 40 wide, so the colour changes between columns 39 and 40.
    canvas->resize(800, 600);
    image = draw();
    EXPECT_EQ(image.pixelColor(50 + 200 + 39, 40 + 200 + 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50 + 200 + 40, 40 + 200 + 20), QColor(Qt::green));
}
