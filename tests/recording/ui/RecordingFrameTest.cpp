/*
 * Checks the border drawn round a recorded area or a whole display: the numbers chosen for each
 * state, the pixels, and the region a turn step repaints. A style is worked out from size and
 * state, a raster keeps the pixels for that style and recolours them for an angle, and the view
 * draws the result as a widget. The reference is a plain painter routine that strokes the same
 * style afresh, against which the kept pixels are compared. State and angle are set before each
 * rendering, and images start out transparent so that alpha shows what was painted.
 */
#include "recording/ui/RecordingFrameRaster.h"
#include "recording/ui/RecordingFrameStyle.h"
#include "recording/ui/RecordingFrameView.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include <QConicalGradient>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace vq;
using namespace vq::recording;

namespace {

// The border as it was drawn before its pixels were kept: both pens stroked at every step. The
// kept pixels must look the same.
QImage strokedFrame(const RecordingFrameStyle& style, QSize size, double ratio, bool fullScreen, double angle)
{
    // The image is sized in device pixels while the drawing below stays in points; the ratio links
    // the two, so it must be set before the painter is opened.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect rect(QPoint(0, 0), size);
    if (!fullScreen) {
        // Leaves only a band along the edges paintable. Around an area nothing may reach the
        // recorded middle, while a full-screen ring has no such limit and is not clipped.
        const int m = int(kRecordingBorderMargin);
        painter.setClipRegion(QRegion(rect).subtracted(QRegion(rect.adjusted(m, m, -m, -m))));
    }
    const QPainterPath path = skin::continuousRoundedRectPath(style.ringRect, style.cornerRadius);
    // QPen counts dashes in pen widths, so dividing by the width gives 8 points on and 6 off for
    // either pen. With a stroke of 2 the ring's pattern is 4 and 3, and the wider dark pen gets
    // smaller numbers, which keeps the dashes of both on top of each other.
    const auto dashes = [&](QPen& pen) {
        if (style.dashed) {
            pen.setDashPattern({8.0 / pen.widthF(), 6.0 / pen.widthF()});
        }
    };
    // The dark line is 0.9 wider than the ring and goes down first, so 0.45 of it shows on either
    // side.
    QPen contrast(QColor::fromRgbF(0, 0, 0, float(style.contrastAlpha)), style.strokeWidth + 0.9, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin);
    dashes(contrast);
    painter.strokePath(path, contrast);
    // Conical gradients run counter-clockwise in Qt, so the minus sign makes a growing angle turn
    // the colours clockwise.
    QConicalGradient gradient(style.ringRect.center(), -angle);
    const QList<QColor>& colors = skin::brandGradientColors();
    const QList<double>& locations = skin::brandGradientLocations();
    for (qsizetype i = 0; i < colors.size() && i < locations.size(); ++i) {
        gradient.setColorAt(locations[i], colors[i]);
    }
    QPen ring(QBrush(gradient), style.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    dashes(ring);
    // Set only after the dark line has been stroked, so that the opacity fades the ring and leaves
    // the contrast as it is.
    painter.setOpacity(style.ringOpacity);
    painter.strokePath(path, ring);
    return image;
}

// The largest difference of one channel of one pixel, in 1/255.
int largestDifference(const QImage& a, const QImage& b)
{
    // Both images must have the same size and a 32-bit format: the loops follow the first one's
    // size and read the rows of both as QRgb. The values compared are premultiplied, as stored.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int most = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                       std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
            largest = std::max(largest, most);
        }
    }
    return largest;
}

void savePicture(const QImage& image, const QString& name)
{
    // For a look at the rings: VORQUELL_TEST_PICTURES=folder.
    if (const QByteArray folder = qgetenv("VORQUELL_TEST_PICTURES"); !folder.isEmpty()) {
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace

TEST(RecordingFrameStyle, StrokeInsetAndLookPerState)
{
    // The flags stand in the order in which make() takes them, followed by the style they must
    // give. Reduced motion changes only the spinning: its row otherwise equals the live one.
    struct Case {
        bool fullScreen, recording, paused, reduceMotion;
        double stroke, inset, contrast, opacity;
        bool dashed, spins;
    };
    const Case cases[] = {
        {false, false, false, false, 2.0, 4.5, 0.26, 0.95, false, false}, // set up
        {false, true, false, false, 2.4, 4.3, 0.32, 1.0, false, true}, // live
        {false, false, true, false, 2.0, 4.5, 0.24, 0.78, true, false}, // paused
        {false, true, false, true, 2.4, 4.3, 0.32, 1.0, false, false}, // live, reduced motion
        {true, true, false, false, 2.8, 2.4, 0.32, 1.0, false, true},
        {true, false, false, false, 2.2, 2.1, 0.26, 0.95, false, false},
    };
    for (const Case& c : cases) {
        const auto style = RecordingFrameStyle::make({212, 112}, c.fullScreen, c.recording, c.paused, c.reduceMotion);
        ASSERT_TRUE(style);
        EXPECT_DOUBLE_EQ(style->strokeWidth, c.stroke);
        // Compared with a small tolerance because the inset is a computed value. For a full screen
        // it is half the stroke plus 1, as in 2.8 / 2 + 1 = 2.4.
        EXPECT_NEAR(style->inset, c.inset, 1e-9);
        EXPECT_DOUBLE_EQ(style->contrastAlpha, c.contrast);
        EXPECT_DOUBLE_EQ(style->ringOpacity, c.opacity);
        EXPECT_EQ(style->dashed, c.dashed);
        EXPECT_EQ(style->spins, c.spins);
        // Around an area the ring and its dark line stay outside it (6 points in from the edge).
        if (!c.fullScreen) {
            // The inner edge of the dark line comes to 5.95 in all three area states: 4.5 + 2.9 /
            // 2 when set up or paused, 4.3 + 3.3 / 2 when live. A wider stroke therefore needs a
            // smaller inset.
            EXPECT_LE(style->inset + (style->strokeWidth + 0.9) / 2, kRecordingBorderMargin);
        }
    }
    EXPECT_DOUBLE_EQ(RecordingFrameStyle::make({212, 112}, false, false, false, false)->cornerRadius, 3.5);
    EXPECT_DOUBLE_EQ(RecordingFrameStyle::make({1920, 1080}, true, false, false, false)->cornerRadius, 10.5);
    // Too small for a ring: nothing.
    EXPECT_FALSE(RecordingFrameStyle::make({13, 100}, false, false, false, false));
}

// Looks at each pixel of a rendered view: a margin of 6 on each side of 212 by 112 leaves an area
// of 200 by 100, which must stay fully transparent.
TEST(RecordingFrameView, DrawsNothingInsideTheRecordedArea)
{
    for (const auto& [recording, paused] : {std::pair(false, false), std::pair(true, false), std::pair(false, true)}) {
        RecordingFrameView view(false);
        view.resize(212, 112);
        view.setState(recording, paused);
        view.setAngle(37);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        int ring = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inside = x >= 6 && y >= 6 && x < image.width() - 6 && y < image.height() - 6;
                const int alpha = qAlpha(image.pixel(x, y));
                if (inside) {
                    // Even a faint antialiased edge counts as drawn. There is little to spare,
                    // since the line ends at 5.95 and the area begins at 6.
                    ASSERT_EQ(alpha, 0) << "drawn inside the area at " << x << "," << y;
                } else if (alpha > 0) {
                    ++ring;
                }
            }
        }
        // The bound is the area's perimeter, 600 pixels, so a ring missing a side or thinned to
        // scattered dots would fall short, and the dashed one has to pass it too.
        EXPECT_GT(ring, 2 * (200 + 100)) << "the ring goes round the area";
        savePicture(image, QStringLiteral("recording-frame-%1%2").arg(recording).arg(paused));
    }
}

// The kept pixels against the stroked ring, for each look, around an area and a whole display, at
// a few turns and at two pixel ratios. At ratio 1 through the view as a paint event draws it; at
// ratio 2 through the region a turn step repaints.
TEST(RecordingFrameRaster, LooksAsTheStrokedRing)
{
    struct Look {
        const char* name;
        bool recording, paused;
    };
    const Look looks[] = {{"still", false, false}, {"live", true, false}, {"dashed", false, true}};
    const double angles[] = {0, -37, -123.4, -271.9};
    for (const bool fullScreen : {false, true}) {
        const QSize size = fullScreen ? QSize(320, 200) : QSize(212, 112);
        for (const Look& look : looks) {
            const auto style = RecordingFrameStyle::make(size, fullScreen, look.recording, look.paused, false);
            ASSERT_TRUE(style);
            for (const double ratio : {1.0, 2.0}) {
                // Exactly one of the two is filled, depending on the ratio, and the test for the
                // view further down picks the matching way to draw.
                std::optional<RecordingFrameView> view;
                std::optional<RecordingFrameRaster> raster;
                if (ratio == 1) {
                    view.emplace(fullScreen);
                    view->resize(size);
                    view->setState(look.recording, look.paused);
                } else {
                    // A margin of 0 stands for the full screen, where the reference is not clipped
                    // either.
                    raster.emplace(*style, size, ratio, fullScreen ? 0.0 : kRecordingBorderMargin);
                }
                // The same view or raster is turned through all the angles, so colours left over
                // from the previous turn would show up as a difference. The image, in contrast, is
                // new each time.
                for (const double angle : angles) {
                    SCOPED_TRACE(testing::Message() << look.name << (fullScreen ? " full screen" : " area") << " ratio "
                                                    << ratio << " angle " << angle);
                    QImage kept((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                    kept.setDevicePixelRatio(ratio);
                    kept.fill(Qt::transparent);
                    if (view) {
                        view->setAngle(angle);
                        view->render(&kept);
                    } else {
                        // Turning comes before painting, as the pixels must be recoloured before
                        // they are copied. The painter ends with this block, so the image is
                        // complete when it is compared.
                        raster->turnTo(angle);
                        QPainter painter(&kept);
                        raster->paint(painter, raster->region());
                    }
                    const QImage stroked = strokedFrame(*style, size, ratio, fullScreen, angle);
                    // Rounding apart (a sub-pixel difference in a gradient's angle), the same pixels.
                    EXPECT_LE(largestDifference(kept, stroked), 2);
                    // One angle is enough for looking at. The exact comparison works because both
                    // values come from the same array.
                    if (angle == angles[1]) {
                        const QString name = QStringLiteral("recording-frame-%1-%2-%3x")
                                                 .arg(QLatin1String(look.name),
                                                      fullScreen ? QStringLiteral("screen") : QStringLiteral("area"))
                                                 .arg(ratio);
                        savePicture(kept, name + QStringLiteral("-kept"));
                        savePicture(stroked, name + QStringLiteral("-stroked"));
                    }
                }
            }
        }
    }
}

TEST(RecordingFrameRaster, TurnStepRepaintsTheBandAlone)
{
    // The size leaves an area of 1280 by 720 inside the margin of 6.
    const QSize size(1292, 732);
    const auto style = RecordingFrameStyle::make(size, false, true, false, false);
    ASSERT_TRUE(style);
    const RecordingFrameRaster raster(*style, size, 1, kRecordingBorderMargin);
    const QRect inside = QRect(QPoint(0, 0), size).adjusted(6, 6, -6, -6);
    // The repainted region is the frame between the two rectangles and leaves out the whole area,
    // so a turn step does not repaint the recorded middle.
    EXPECT_EQ(raster.region(), QRegion(QRect(QPoint(0, 0), size)).subtracted(inside));
    // A few pixels deep all round the area, not the whole band.
    EXPECT_GT(raster.ringPixelCount(), std::size_t(2 * (1280 + 720) * 2));
    EXPECT_LT(raster.ringPixelCount(), std::size_t(2 * (1292 + 732) * 6));
}

TEST(RecordingFrameView, TooSmallForARingKeepsTheLastOne)
{
    RecordingFrameView view(false);
    view.resize(212, 112);
    view.setState(true, false);
    // A copy, not a reference: the style is asked for again after the resize and compared with
    // this earlier value.
    const QRectF ring = view.style()->ringRect;
    // Narrower than the 13 by 100 for which make() gives no style, so the view has nothing new to
    // put in place of the old one.
    view.resize(12, 100);
    ASSERT_TRUE(view.style());
    EXPECT_EQ(view.style()->ringRect, ring);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
    // The kept ring is the live one, whose dark line begins at 4.3 - 1.65 = 2.65 from the edge, so
    // column 0 has to stay empty.
    EXPECT_EQ(qAlpha(image.pixel(0, 50)), 0) << "the band's outer edge stays clear";
}
