// The cord's shadow lies beneath its ink, one point down, and is the same soft band at every
// backing scale, whether it is taken from the ink (whole scales) or filled on its own (others).
#include "shelf/views/Cord.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

CordLook look(bool plucked, bool dark)
{
    CordLook look;
    look.width = 320;
    look.height = 120;
    look.dark = dark;
    look.cardFrames = {QRectF(60, 45, 100, 62)};
    look.windAngles = {0};
    if (plucked) {
        look.pluck = {200, pluckDisplacementAt(-4.2, 0.05)};
    }
    return look;
}

QImage drawn(const CordLook& look, double scale)
{
    QImage image(QSize(int(look.width * scale), int(look.height * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawCord(painter, look);
    return image;
}

struct Column {
    int inkRow = -1; // the strongest ink pixel, in points from the top
    QRgb ink = 0;
    double shadow = 0; // the shadow's alpha summed below the ink, per point
};

// Column x (in points) of the cord away from the strings: where the ink (red inkRed) is, and how
// much dark shadow lies below it.
Column column(const QImage& image, double x, int inkRed)
{
    const double scale = image.devicePixelRatio();
    const int px = int(x * scale);
    Column c;
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb p = image.pixel(px, y);
        if (qAlpha(p) > best && qRed(p) * 255 > inkRed * qAlpha(p) / 2) {
            best = qAlpha(p);
            c.inkRow = y;
            c.ink = p;
        }
    }
    for (int y = c.inkRow + int(std::ceil(2 * scale)); c.inkRow >= 0 && y < image.height(); ++y) {
        const QRgb p = image.pixel(px, y);
        if (qRed(p) * 255 < inkRed * qAlpha(p) / 4) {
            c.shadow += qAlpha(p) / scale;
        }
    }
    return c;
}

TEST(Cord, ShadowLiesBeneathTheInkAlikeAtEveryScale)
{
    for (const bool dark : {false, true}) {
        for (const bool plucked : {false, true}) {
            const CordLook cord = look(plucked, dark);
            // 1.5 fills the shadow on its own; 1 and 2 take it from the ink.
            const QColor expected = dark ? QColor(45, 48, 55) : QColor(242, 246, 252);
            const Column reference = column(drawn(cord, 1.5), 250, expected.red());
            ASSERT_GE(reference.inkRow, 0);
            ASSERT_GT(reference.shadow, 20);
            for (const double scale : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << "dark " << dark << " plucked " << plucked << " scale " << scale);
                const Column c = column(drawn(cord, scale), 250, expected.red());
                ASSERT_GE(c.inkRow, 0);
                // The ink keeps its own colour.
                EXPECT_GT(qAlpha(c.ink), 200);
                EXPECT_NEAR(double(qRed(c.ink)) / qAlpha(c.ink) * 255, expected.red(), 16);
                EXPECT_NEAR(c.inkRow / scale, reference.inkRow / 1.5, 1.0);
                // The blur's width rounds to whole pixels, so the scales differ by up to a quarter.
                EXPECT_NEAR(c.shadow, reference.shadow, reference.shadow * 0.3);
            }
        }
    }
}

} // namespace
} // namespace vq::shelf
