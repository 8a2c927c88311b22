// Notes and watermarks are placed in image pixels: a bitmap that carries a device pixel ratio
// for its display gets them where and as large as a bitmap without one.
#include "AnnotationsTestSupport.h"

#include "annotations/NoteDrawing.h"
#include "annotations/WatermarkDrawing.h"

#include <QPainter>

#include <functional>

using namespace vq;
using namespace vq::annotations;

namespace {

// Every image has 640 × 400 real pixels; the ratio is only a tag on it, though a QPainter opened
// on the image scales its coordinates by that tag.
QImage blank(qreal ratio)
{
    QImage image(640, 400, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(240, 243, 248));
    image.setDevicePixelRatio(ratio);
    return image;
}

// The pixels that differ from the blank image.
QRect ink(const QImage& image)
{
    // Pixels are compared by their real position, so the plain reference can have ratio 1 whatever
    // the image carries. No difference gives a null rectangle.
    const QImage plain = blank(1);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != plain.pixel(x, y)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

WatermarkMark mark(WatermarkPosition position)
{
    WatermarkMark mark;
    mark.content.text = QStringLiteral("Vorquell 内部");
    mark.content.color = kDefaultWatermarkColor;
    mark.position = position;
    return mark;
}

// A named way of drawing; the name goes into the failure trace.
struct Pass {
    const char* name;
    std::function<void(QImage&)> draw;
};

} // namespace

class DevicePixelRatio : public vq::test::AnnotationsTest {};

TEST_F(DevicePixelRatio, NotesAndWatermarksLandOnTheSamePixels)
{
    // If the ratio leaked into the placement, at ratio 2 this origin would land on (840, 520),
    // outside the bitmap.
    const NoteAnnotation note = vq::test::makeNote(QStringLiteral("Deploy 注意"), {420, 260}, 22, QPointF(120, 90));
    WatermarkMark logo = mark(WatermarkPosition::topLeft);
    logo.content.logo = QImage(60, 30, QImage::Format_ARGB32_Premultiplied);
    logo.content.logo.fill(QColor(232, 54, 44));
    // The lambdas hold the note and the logo by reference; both live until the end of the test.
    const QList<Pass> passes{
        {"notes burnt into the bitmap", [&](QImage& bitmap) { drawNotes(bitmap, {note}); }},
        {"notes through a painter on the bitmap",
         [&](QImage& bitmap) {
             QPainter painter(&bitmap);
             drawNotes(painter, bitmap.size(), {note});
         }},
        {"one text mark",
         [&](QImage& bitmap) {
             QPainter painter(&bitmap);
             drawWatermark(painter, mark(WatermarkPosition::bottomRight), bitmap.width(), bitmap.height());
         }},
        {"a logo",
         [&](QImage& bitmap) {
             QPainter painter(&bitmap);
             drawWatermark(painter, logo, bitmap.width(), bitmap.height());
         }},
        {"tiled marks",
         [&](QImage& bitmap) {
             QPainter painter(&bitmap);
             drawWatermark(painter, mark(WatermarkPosition::tiled), bitmap.width(), bitmap.height());
         }},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        QImage plain = blank(1);
        pass.draw(plain);
        const QRect expected = ink(plain);
        // Without ink, two null rectangles would compare equal and the pass would prove nothing.
        ASSERT_FALSE(expected.isNull());
        // One whole and one fractional ratio: at 1.5 the logical width is 426.67, where rounding
        // would show.
        for (const qreal ratio : {2.0, 1.5}) {
            SCOPED_TRACE(ratio);
            QImage scaled = blank(ratio);
            pass.draw(scaled);
            // Drawing must also leave the ratio itself as it was.
            EXPECT_EQ(scaled.devicePixelRatio(), ratio);
            EXPECT_EQ(ink(scaled), expected);
            // Changes the tag and no pixels, so the last check compares two images of ratio 1 and
            // catches differences inside equal bounds.
            scaled.setDevicePixelRatio(1);
            EXPECT_EQ(scaled, plain);
        }
    }
}
