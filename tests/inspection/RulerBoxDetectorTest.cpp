#include "ScreenFixture.h"

#include <QColorSpace>
#include <QColorTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

namespace {

using vq::inspection::RulerBoxDetector;
using vq::test::ScreenFixture;

const QColor kGround(40, 40, 40);
const QColor kBorder(120, 120, 120);
const QColor kFill(230, 230, 230);

TEST(RulerBoxDetectorCreate, CopySizeFollowsTheLogicalSize)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QSizeF logical;
        int width; // 0: no detector
        int height;
    };
    const Case cases[] = {
        {{7.4, 500}, 0, 0},         {{7.5, 500}, 8, 500},      {{500, 7.4}, 0, 0}, {{100.4, 50.5}, 100, 51},
        {{5000, 3000}, 4096, 3000}, {{3000, 1e9}, 3000, 4096}, {{0, 100}, 0, 0},   {{-20, 100}, 0, 0},
        {{nan, 100}, 0, 0},         {{100, inf}, 0, 0},
    };
    const QImage image = ScreenFixture(16, 16, kGround).image();
    for (const Case& c : cases) {
        const std::optional<RulerBoxDetector> d = RulerBoxDetector::create(image, c.logical);
        ASSERT_EQ(d.has_value(), c.width > 0) << c.logical.width() << " x " << c.logical.height();
        if (d) {
            EXPECT_EQ(d->width(), c.width);
            EXPECT_EQ(d->height(), c.height);
            EXPECT_EQ(d->logicalSize(), c.logical);
            EXPECT_EQ(d->pixels().size(), QSize(c.width, c.height));
            EXPECT_EQ(d->pixels().format(), QImage::Format_RGBA8888_Premultiplied);
        }
    }
    EXPECT_FALSE(RulerBoxDetector::create(QImage(), QSizeF(100, 100)));
}

TEST(RulerBoxDetectorCreate, CopyIsUprightPremultipliedRGBAAtOnePixelPerPoint)
{
    // A backing-scale-2 grab: 40 x 20 pixels for 20 x 10 points. The top half of the top-left
    // quadrant is red, and one 2 x 2 block is half-transparent orange.
    QImage grab(40, 20, QImage::Format_ARGB32);
    grab.fill(QColor(0, 0, 255));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 20; ++x) {
            grab.setPixelColor(x, y, QColor(255, 0, 0));
        }
    }
    for (int y = 10; y < 12; ++y) {
        for (int x = 30; x < 32; ++x) {
            grab.setPixelColor(x, y, QColor(200, 100, 50, 128));
        }
    }
    const std::optional<RulerBoxDetector> d = RulerBoxDetector::create(grab, QSizeF(20, 10));
    ASSERT_TRUE(d);
    const uchar* bytes = d->pixels().constBits();
    const auto at = [&](int x, int y) {
        const uchar* p = bytes + 4 * (y * 20 + x);
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (std::array<int, 4>{255, 0, 0, 255})); // row 0 is the top row
    EXPECT_EQ(at(9, 1), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(0, 2), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(at(10, 0), (std::array<int, 4>{0, 0, 255, 255}));
    const std::array<int, 4> orange = at(15, 5);
    EXPECT_NEAR(orange[0], 100, 1); // premultiplied by 128 / 255
    EXPECT_NEAR(orange[1], 50, 1);
    EXPECT_NEAR(orange[2], 25, 1);
    EXPECT_EQ(orange[3], 128);
}

TEST(RulerBoxDetectorCreate, CopyIsConvertedToSRGB)
{
    QImage grab = ScreenFixture(16, 16, QColor(200, 100, 100)).image();
    grab.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const std::optional<RulerBoxDetector> d = RulerBoxDetector::create(grab, QSizeF(16, 16));
    ASSERT_TRUE(d);
    const QColor expected = QColorSpace(QColorSpace::DisplayP3)
                                .transformationToColorSpace(QColorSpace(QColorSpace::SRgb))
                                .map(QColor(200, 100, 100));
    const uchar* p = d->pixels().constBits();
    EXPECT_NEAR(p[0], expected.red(), 1);
    EXPECT_NEAR(p[1], expected.green(), 1);
    EXPECT_NEAR(p[2], expected.blue(), 1);
    EXPECT_GT(std::abs(p[0] - 200) + std::abs(p[1] - 100), 10); // the conversion did something
}

// A 200 x 60 panel with a 1 px border at (50, 40) on a dark ground: inside (51, 41, 198, 58).
ScreenFixture borderedPanel()
{
    ScreenFixture fixture(300, 200, kGround);
    fixture.fill(QRect(50, 40, 200, 60), kFill).outline(QRect(50, 40, 200, 60), kBorder);
    return fixture;
}

TEST(RulerBoxDetectorDetect, BoxAroundThePointInsideTheSearchRect)
{
    const RulerBoxDetector d = borderedPanel().detector();
    const QRectF inside(51, 41, 198, 58);
    struct Case {
        const char* name;
        QPointF point;
        std::optional<QRectF> search;
        std::optional<QRectF> expected;
    };
    const QRectF band(100, 0, 100, 200); // pixels 100 ... 199
    const Case cases[] = {
        {"the panel's inside, border excluded", {150, 70}, std::nullopt, inside},
        {"anywhere inside it", {60.6, 95.2}, std::nullopt, inside},
        {"a search rect as large as the bounds", {150, 70}, QRectF(-50, -50, 500, 400), inside},
        // The band cuts the panel: the quick box fills the band's width, the search needs
        // 140 px, so the quick box stands, clipped to the band.
        {"99.4 rounds to a pixel left of the band", {99.4, 70}, band, std::nullopt},
        {"99.5 rounds to its first pixel", {99.5, 70}, band, QRectF(100, 41, 100, 58)},
        {"199.4 rounds to its last pixel", {199.4, 70}, band, QRectF(100, 41, 100, 58)},
        {"199.5 rounds to a pixel right of it", {199.5, 70}, band, std::nullopt},
        {"a search rect 15.9 pt wide after clipping", {5, 70}, QRectF(-100, 0, 115.9, 200), std::nullopt},
        {"a search rect 13.9 pt high after clipping", {150, 195}, QRectF(0, 186.1, 300, 100), std::nullopt},
        {"a search rect outside the bounds", {150, 70}, QRectF(400, 0, 100, 100), std::nullopt},
        // Left of the panel: no box edge on the left or top of the ground, the search finds no
        // side left of the seed, so the quick box (the ground strip) stands.
        {"a point left of the bounds is moved onto the copy", {-50, 70}, std::nullopt, QRectF(0, 0, 50, 200)},
        {"the same from the first column", {0, 70}, std::nullopt, QRectF(0, 0, 50, 200)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.detect(c.point, c.search), c.expected) << c.name;
    }
}

TEST(RulerBoxDetectorDetect, UniformAreaFallsBackToTheQuickBox)
{
    // The quick box is the whole region and fails the 6 px rule; the search finds no edges.
    const RulerBoxDetector d = ScreenFixture(300, 200, kGround).noise(QRect(0, 0, 300, 200), 3).detector();
    EXPECT_EQ(d.detect(QPointF(150, 100)), QRectF(0, 0, 300, 200));
    EXPECT_EQ(d.detect(QPointF(150, 100), QRectF(10.5, 20.25, 200, 100)), QRectF(10.5, 20.25, 200, 100));
}

TEST(RulerBoxDetectorDetect, SmallBoxesStandOnlyWithStrongEdgesAndSize)
{
    // A small outlined box nested in a large panel. A quick box of 24 x 20 px with strong
    // edges is taken as it is; at 23 px wide it goes to the full search, which finds the panel.
    // A box reaching the last row of the copy is scored there and goes to the search as well.
    const QRectF panel(21, 21, 258, 158);
    struct Case {
        const char* name;
        QRect inner; // the inside of the small box
        std::optional<QRectF> expected;
    };
    const Case cases[] = {
        {"24 x 20 with strong edges", QRect(140, 90, 24, 20), QRectF(140, 90, 24, 20)},
        {"23 px wide", QRect(140, 90, 23, 20), panel},
        {"19 px high", QRect(140, 90, 24, 19), panel},
    };
    for (const Case& c : cases) {
        ScreenFixture fixture(300, 200, kGround);
        fixture.fill(QRect(20, 20, 260, 160), kFill).outline(QRect(20, 20, 260, 160), kBorder);
        fixture.outline(c.inner.adjusted(-1, -1, 1, 1), QColor(60, 60, 160));
        EXPECT_EQ(fixture.detector().detect(c.inner.center()), c.expected) << c.name;
    }

    // Open at the bottom: the copy ends inside the panel, so its bottom side has no edge.
    const RulerBoxDetector open = ScreenFixture(100, 60, kGround)
                                      .fill(QRect(20, 20, 60, 40), kFill)
                                      .outline(QRect(20, 20, 60, 50), kBorder)
                                      .detector();
    EXPECT_EQ(open.detect(QPointF(50, 40)), QRectF(21, 21, 58, 39));
}

TEST(RulerBoxDetectorDetect, NestedBoxesAnswerTheInnermostAroundThePoint)
{
    ScreenFixture fixture(400, 300, kGround);
    fixture.fill(QRect(20, 20, 360, 260), kFill).outline(QRect(20, 20, 360, 260), kBorder);
    fixture.fill(QRect(60, 60, 200, 120), QColor(250, 250, 250)).outline(QRect(60, 60, 200, 120), kBorder);
    fixture.fill(QRect(100, 100, 80, 30), QColor(70, 130, 220)); // a button, no border
    const RulerBoxDetector d = fixture.detector();
    EXPECT_EQ(d.detect(QPointF(140, 115)), QRectF(100, 100, 80, 30));
    EXPECT_EQ(d.detect(QPointF(80, 150)), QRectF(61, 61, 198, 118));
    EXPECT_EQ(d.detect(QPointF(320, 250)), QRectF(21, 21, 358, 258));
}

TEST(RulerBoxDetectorDetect, ToleratesNoiseOnPlainAreas)
{
    ScreenFixture fixture = borderedPanel();
    fixture.noise(QRect(0, 0, 300, 200), 4, 11);
    EXPECT_EQ(fixture.detector().detect(QPointF(150, 70)), QRectF(51, 41, 198, 58));
}

TEST(RulerBoxDetectorDetect, ScaledCopyMapsPointsToPixelsAndBack)
{
    // A grab of 600 x 400 pixels for a 300 x 200 pt overlay, with 2 px borders: the copy has
    // one pixel per point, so the box comes back in points.
    ScreenFixture grab(600, 400, kGround);
    grab.fill(QRect(100, 80, 400, 120), kFill)
        .outline(QRect(100, 80, 400, 120), kBorder)
        .outline(QRect(101, 81, 398, 118), kBorder);
    const std::optional<RulerBoxDetector> d = RulerBoxDetector::create(grab.image(), QSizeF(300, 200));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->detect(QPointF(150, 70)), QRectF(51, 41, 198, 58));

    // Cut to 4096 pixels: 5000 pt map onto 4096 pixels and boxes come back as whole points.
    ScreenFixture wide(4096, 100, kGround);
    wide.fill(QRect(1000, 20, 400, 60), kFill).outline(QRect(1000, 20, 400, 60), kBorder);
    const std::optional<RulerBoxDetector> cut = RulerBoxDetector::create(wide.image(), QSizeF(5000, 100));
    ASSERT_TRUE(cut);
    const double s = 4096.0 / 5000;
    const std::optional<QRectF> box = cut->detect(QPointF(1200 / s, 50));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->left(), std::floor(1001 / s));
    EXPECT_EQ(box->right(), std::ceil(1399 / s));
    EXPECT_EQ(box->top(), 21);
    EXPECT_EQ(box->height(), 58);
}

// A light dialog grabbed at a backing scale, for a 300 x 200 pt overlay: elements with a white
// fill and a grey border one device pixel wide, on device pixels of every parity (at 2) and every
// place in the 5-pixel cycle (at 1.25). The borders are the only thing that tells an element
// from the dialog.
struct HiDPIDialog {
    double scale;
    QList<QRect> elements; // in device pixels, border included

    QImage grab() const
    {
        ScreenFixture fixture(int(std::lround(300 * scale)), int(std::lround(200 * scale)), QColor(242, 242, 242));
        for (const QRect& e : elements) {
            fixture.fill(e, QColor(255, 255, 255)).outline(e, QColor(160, 160, 160));
        }
        return fixture.image();
    }

    // The element's inside in points: the whole points that lie on its fill alone.
    QRectF inside(const QRect& e) const
    {
        const double left = std::ceil((e.left() + 1) / scale);
        const double top = std::ceil((e.top() + 1) / scale);
        const double right = std::floor(e.right() / scale); // exclusive
        const double bottom = std::floor(e.bottom() / scale);
        return QRectF(left, top, right - left, bottom - top);
    }
};

TEST(RulerBoxDetectorHiDPI, OneDevicePixelBordersAreFoundAtAnyPosition)
{
    const HiDPIDialog dialogs[] = {
        {2.0,
         {QRect(40, 40, 141, 61), QRect(241, 41, 140, 60), QRect(41, 161, 141, 61), QRect(240, 160, 141, 60),
          QRect(420, 41, 141, 300)}},
        {1.25,
         {QRect(30, 30, 100, 40), QRect(151, 31, 101, 41), QRect(32, 102, 99, 40), QRect(153, 103, 100, 42),
          QRect(284, 34, 70, 150)}},
    };
    for (const HiDPIDialog& dialog : dialogs) {
        const std::optional<RulerBoxDetector> d = RulerBoxDetector::create(dialog.grab(), QSizeF(300, 200));
        ASSERT_TRUE(d);
        for (const QRect& e : dialog.elements) {
            const QRectF expected = dialog.inside(e);
            EXPECT_EQ(d->detect(expected.center()), expected)
                << "scale " << dialog.scale << ", element at " << e.x() << ", " << e.y();
        }
    }
}

TEST(RulerBoxDetectorHiDPI, OneDevicePixelLinesAreImageEdgesToSnapTo)
{
    // A dark line one device pixel wide on a light ground, across and along. The edge nearest a
    // probe 2 pt before the line is where the line's first point of cover begins.
    for (const double scale : {2.0, 1.25}) {
        for (int line = 200; line < 210; ++line) {
            const QString name = QStringLiteral("scale %1, line on device pixel %2").arg(scale).arg(line);
            ScreenFixture fixture(int(std::lround(300 * scale)), int(std::lround(200 * scale)), QColor(240, 240, 240));
            fixture.fill(QRect(line, 0, 1, fixture.image().height()), QColor(48, 48, 48));
            fixture.fill(QRect(0, line - 50, fixture.image().width(), 1), QColor(48, 48, 48));
            const std::optional<RulerBoxDetector> d = RulerBoxDetector::create(fixture.image(), QSizeF(300, 200));
            ASSERT_TRUE(d);
            const double x = std::floor(line / scale);
            const double y = std::floor((line - 50) / scale);
            EXPECT_EQ(d->findContentEdge(true, 6, x - 2, 40), x) << name.toStdString();
            EXPECT_EQ(d->findContentEdge(false, 6, 40, y - 2), y) << name.toStdString();
            const vq::inspection::PointSnap snap = d->snapPoint({}, std::nullopt, QPointF(x - 2, y - 2), 5.5);
            EXPECT_EQ(snap.guideX, x) << name.toStdString();
            EXPECT_EQ(snap.guideY, y) << name.toStdString();
        }
    }
}

TEST(RulerBoxDetectorHiDPI, WholePointDetailIsCopiedExactlyAsAtScaleOne)
{
    // A noisy panel with 1 pt borders, grabbed at scale 2 (each pixel a 2 x 2 block): the copy
    // is byte for byte the copy of the scale-1 grab.
    ScreenFixture fixture = borderedPanel();
    fixture.noise(QRect(0, 0, 300, 200), 6, 5);
    const QImage one = fixture.image();
    QImage two(600, 400, one.format());
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 600; ++x) {
            two.setPixel(x, y, one.pixel(x / 2, y / 2));
        }
    }
    const RulerBoxDetector atOne = fixture.detector();
    const std::optional<RulerBoxDetector> atTwo = RulerBoxDetector::create(two, QSizeF(300, 200));
    ASSERT_TRUE(atTwo);
    EXPECT_EQ(atTwo->pixels(), atOne.pixels());
}

TEST(RulerBoxDetectorRelease, ReleasedCopyFindsNothingButStillSnapsToRects)
{
    static_assert(!std::is_copy_constructible_v<RulerBoxDetector>, "one copy of the pixels per detector");
    // The source is already in the copy's format and size: the detector still holds bytes of
    // its own, so releasing them gives the memory back.
    const QImage source = borderedPanel().image().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    auto d = std::make_shared<RulerBoxDetector>(*RulerBoxDetector::create(source, source.size()));
    const std::shared_ptr<const RulerBoxDetector> other = d; // another holder of the same detector
    EXPECT_TRUE(d->pixels().isDetached());
    d->releasePixels();
    EXPECT_TRUE(other->pixels().isNull());
    EXPECT_EQ(d->width(), 300);
    EXPECT_EQ(d->detect(QPointF(150, 70)), std::nullopt);
    EXPECT_EQ(d->findContentEdge(true, 6, 51, 70), std::nullopt);
    EXPECT_EQ(d->quickScanBox(150, 70, 0, 299, 0, 199), std::nullopt);
    EXPECT_EQ(d->searchBoxCandidates(150, 70, 0, 299, 0, 199), std::nullopt);
    EXPECT_FALSE(d->isHorizontalEdge(100, 41, true));
    EXPECT_EQ(d->horizontalEdgeScore(41, true, 51, 3, 248), 0);

    const vq::inspection::PointSnap snap =
        d->snapPoint({QRectF(48, 10, 100, 100)}, QRectF(0, 0, 300, 200), QPointF(52.5, 70), 6.5);
    EXPECT_EQ(snap.guideX, 48);
    EXPECT_EQ(snap.guideY, std::nullopt); // the panel's top at 41 is an image edge only
}

} // namespace
