// The picture a stitch window opens on before the sources are read: laid out from the stored
// sizes exactly as the composition will be, drawn small from small pictures.
#include "foundation/PirkError.h"
#include "stitching/StitchRendering.h"
#include "stitching/StitchStandIn.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::stitching;

namespace {

QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(StitchStandIn, framesAndSizeAreTheCompositionsAndThePictureShowsEachItemInPlace)
{
    const QList<QImage> sources{solid(2880, 1800, Qt::red), solid(2881, 1800, Qt::blue), solid(1440, 900, Qt::green)};
    const QList<QSize> sizes{sources[0].size(), sources[1].size(), sources[2].size()};
    // The cards' thumbnails: small, of other sizes than the sources.
    const QList<QImage> thumbnails{solid(512, 320, Qt::red), QImage(), solid(512, 320, Qt::green)};
    for (const Direction direction : {Direction::vertical, Direction::horizontal}) {
        const StitchStandIn standIn =
            stitchStandIn(sizes, thumbnails, direction, 10, 24, skin::StitchBackgroundColor::white(), 1600);
        // The real composition is the reference, so a change to the layout rules must reach both
        // paths to keep this passing.
        const StitchRendering composed = renderStitchImage(sources, alignStitchSources(sources, direction), direction,
                                                           10, 24, skin::StitchBackgroundColor::white());
        EXPECT_EQ(standIn.size, composed.image.size());
        EXPECT_EQ(standIn.itemFrames, composed.itemFrames);
        EXPECT_EQ(std::max(standIn.picture.width(), standIn.picture.height()), 1600);
        // Frames are in full-size pixels; this factor brings them to the small picture.
        const double s = double(standIn.picture.width()) / standIn.size.width();
        const auto at = [&](int item) {
            // Centres are read because they lie far from edges, where smoothing and rounding could
            // mix colours.
            const QPointF c = standIn.itemFrames[item].center() * s;
            return standIn.picture.pixelColor(c.toPoint()).toRgb();
        };
        EXPECT_EQ(at(0), QColor(Qt::red));
        EXPECT_NE(at(1), QColor(Qt::blue)) << "an item without a picture stays plain";
        EXPECT_EQ(at(2), QColor(Qt::green));
        // Side by side the canvas is 2880 + 2881 + 2880 + 2 * 10 + 2 * 24 = 8709 wide, so the
        // border of 24 shrinks to about 4 pixels and still covers this point.
        EXPECT_EQ(standIn.picture.pixelColor(2, 2).toRgb(), QColor(Qt::white)) << "the border";
    }
}

TEST(StitchStandIn, refusesWhatTheCompositionWouldRefuse)
{
    EXPECT_THROW(stitchStandIn({QSize(10, 10)}, {}, Direction::vertical, 10, 0, skin::StitchBackgroundColor::white()),
                 foundation::PirkError);
    try {
        // The sizes alone must trigger the refusal, with the same message as the renderer's, since
        // no picture is supplied.
        stitchStandIn({QSize(40'001, 1), QSize(40'001, 1)}, {}, Direction::vertical, 0, 0,
                      skin::StitchBackgroundColor::white());
        FAIL() << "a stitch too large to compose was laid out";
    } catch (const foundation::PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("图片过大或无法分配内存"));
    }
}

} // namespace
