/*
 * Checks the ring drawn around a recorded area twice over, first as style values and then as
 * pixels. RecordingFrameStyle::make turns a size and state flags into stroke, inset and opacities,
 * which a table compares; RecordingFrameView is then rendered into a clear image whose alpha tells
 * where it painted. Both mostly use 212 by 112, which is an area of 200 by 100 with 6 points of
 * margin on each side.
 */
#include "recording/ui/RecordingFrameStyle.h"
#include "recording/ui/RecordingFrameView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vq;

TEST(RecordingFrameStyle, StrokeInsetAndLookPerState)
{
    struct Case {
        bool fullScreen, recording, paused, reduceMotion;
        double stroke, inset, contrast, opacity;
        bool dashed, spins;
    };
    const Case cases[] = {
        {false, false, false, false, 2.0, 4.5, 0.26, 0.95, false, false},  // set up
        {false, true, false, false, 2.4, 4.3, 0.32, 1.0, false, true},     // live
        {false, false, true, false, 2.0, 4.5, 0.24, 0.78, true, false},    // paused
        {false, true, false, true, 2.4, 4.3, 0.32, 1.0, false, false},     // live, reduced motion
        {true, true, false, false, 2.8, 2.4, 0.32, 1.0, false, true},
        {true, false, false, false, 2.2, 2.1, 0.26, 0.95, false, false},
    };
    for (const Case& c : cases) {
        const auto style = RecordingFrameStyle::make({212, 112}, c.fullScreen, c.recording, c.paused, c.reduceMotion);
        // The result can be empty, so this stops the test before the lines below dereference it.
        ASSERT_TRUE(style);
        EXPECT_DOUBLE_EQ(style->strokeWidth, c.stroke);
        EXPECT_NEAR(style->inset, c.inset, 1e-9);
        EXPECT_DOUBLE_EQ(style->contrastAlpha, c.contrast);
        EXPECT_DOUBLE_EQ(style->ringOpacity, c.opacity);
        EXPECT_EQ(style->dashed, c.dashed);
        EXPECT_EQ(style->spins, c.spins);
        // Around an area the ring and its dark line stay outside it (6 points in from the edge).
        if (!c.fullScreen) {
            // Half of the stroke widened by 0.9 lies inward of the inset. Live gives 4.3 + 3.3 / 2
            // = 5.95 and set up 4.5 + 2.9 / 2 = 5.95, both just short of the area.
            EXPECT_LE(style->inset + (style->strokeWidth + 0.9) / 2, kRecordingBorderMargin);
        }
    }
    EXPECT_DOUBLE_EQ(RecordingFrameStyle::make({212, 112}, false, false, false, false)->cornerRadius, 3.5);
    EXPECT_DOUBLE_EQ(RecordingFrameStyle::make({1920, 1080}, true, false, false, false)->cornerRadius, 10.5);
    // Too small for a ring: nothing.
    EXPECT_FALSE(RecordingFrameStyle::make({13, 100}, false, false, false, false));
}

TEST(RecordingFrameView, DrawsNothingInsideTheRecordedArea)
{
    for (const auto& [recording, paused] : {std::pair(false, false), std::pair(true, false), std::pair(false, true)}) {
        RecordingFrameView view(false);
        view.resize(212, 112);
        view.setState(recording, paused);
        view.setAngle(37);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so without this fill the alpha counts would mean
        // nothing.
        image.fill(Qt::transparent);
        view.render(&image);
        int ring = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // For 212 by 112 this is x 6 to 205 and y 6 to 105, the 200 by 100 pixels that get
                // recorded.
                const bool inside = x >= 6 && y >= 6 && x < image.width() - 6 && y < image.height() - 6;
                const int alpha = qAlpha(image.pixel(x, y));
                if (inside) {
                    ASSERT_EQ(alpha, 0) << "drawn inside the area at " << x << "," << y;
                } else if (alpha > 0) {
                    ++ring;
                }
            }
        }
        // 600 is the area's perimeter in pixels, so the margin must hold more than a one-pixel
        // line around it.
        EXPECT_GT(ring, 2 * (200 + 100)) << "the ring goes round the area";
        // For a look at the rings: VORQUELL_TEST_PICTURES=folder.
        if (const QByteArray folder = qgetenv("VORQUELL_TEST_PICTURES"); !folder.isEmpty()) {
            image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/recording-frame-%1%2.png").arg(recording).arg(paused));
        }
    }
}
