#include "skin/OverlayPromptLayer.h"
#include "skin/OverlayPromptRenderer.h"
#include "skin/Palette.h"

#include "SkinTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace vq;
using namespace vq::skin;
using namespace vq::skin::prompt;

namespace {

class PromptDrawing : public ::testing::Test {
protected:
    void SetUp() override { test::pinInterfaceFont(); }
};

QImage drawRow(const QString& text, bool dark, QSize size, QColor backdrop = Qt::transparent)
{
    QImage image = test::blankImage(size, backdrop);
    QPainter painter(&image);
    draw(text, dark, painter, QRectF(QPointF(), size), 12.5);
    return image;
}

QImage paintLayer(OverlayPromptLayer& layer, const QRectF& bounds, QSize size, QColor backdrop)
{
    QImage image = test::blankImage(size, backdrop);
    QPainter painter(&image);
    layer.paint(painter, bounds);
    return image;
}

// Columns of row y whose colour is near the given one, as [first, last].
int inkLeft(const QImage& image)
{
    const QRect ink = test::inkBounds(image, 40);
    return ink.isNull() ? -1 : ink.left();
}

int inkRight(const QImage& image)
{
    return test::inkBounds(image, 40).right();
}

std::pair<int, int> span(const QImage& image, int y, QColor colour, int tolerance = 12)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (test::near(image.pixelColor(x, y), colour, tolerance)) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

TEST_F(PromptDrawing, PrimaryKeyCapIsSolidInBothLooksAndPlacedLeftOfCentre)
{
    // Starts with a key and ends with text: the row is nudged 1.5 points to the left.
    const QString text = QString::fromUtf8("空格 锚定窗口");
    const Metrics m(false, 12.5);
    const PromptRow row = layoutRow(tokenize(text), m);
    const QSize size(300, 40);
    const double start = std::round((150 - row.width / 2 - 1.5) * 2) / 2;
    for (const bool dark : {true, false}) {
        const QImage image = drawRow(text, dark, size, Qt::black);
        const QColor fill = dark ? QColor::fromRgbF(1, 1, 1, 0.95f) : rgbColor(0x1A202C, 0.92);
        const QColor onBlack =
            QColor::fromRgbF(fill.redF() * fill.alphaF(), fill.greenF() * fill.alphaF(), fill.blueF() * fill.alphaF());
        // A row just inside the cap's top edge (cap 21.5 high around y 20), above the label.
        const auto [first, last] = span(image, 11, onBlack);
        EXPECT_NEAR(first, start + 2, 2) << dark; // the continuous corner takes the first pixels
        EXPECT_NEAR(last, start + row.items[0].width - 3, 2) << dark;
        EXPECT_TRUE(test::near(image.pixelColor(int(start + 3), 20), onBlack, 14)) << dark; // left of the label
    }
}

TEST_F(PromptDrawing, EscapeCapsHaveARimAndTheFirstPartADivider)
{
    const QString text = QString::fromUtf8("拖动框选截图 · Esc 取消");
    const Metrics m(false, 12.5);
    const PromptRow row = layoutRow(tokenize(text), m);
    const QImage image = drawRow(text, true, {320, 40});
    const double start = std::round((160 - row.width / 2) * 2) / 2;
    ASSERT_EQ(row.items[1].role, Role::divider);
    const int divider = int(std::round(start + row.items[1].x));
    // The hairline stands on the centre line, within 6.5 points of it.
    EXPECT_GT(qAlpha(image.pixel(divider, 20)), 15);
    EXPECT_GT(qAlpha(image.pixel(divider, 15)), 15);
    EXPECT_EQ(qAlpha(image.pixel(divider, 8)), 0);
    EXPECT_EQ(qAlpha(image.pixel(divider - 4, 20)), 0);
    // The Esc cap: a faint fill inside, a stronger rim at its left edge.
    const PlacedItem& esc = row.items[2];
    ASSERT_EQ(esc.role, Role::escapeKey);
    const int capLeft = int(std::floor(start + esc.x));
    const int rim = qAlpha(image.pixel(capLeft, 20));
    const int inside = qAlpha(image.pixel(capLeft + 3, 13));
    EXPECT_NEAR(inside, 0.075 * 255, 4);
    EXPECT_GT(rim, inside);
}

TEST_F(PromptDrawing, WideRowsShrinkButStayInsideTheRect)
{
    const QString text =
        QString::fromUtf8("拖动测量（靠近边缘自动磁吸 · ⌘ 取消）· 空格锚定窗口 · Shift 横/竖 · Esc 退出");
    const double regular = 2 * 16.5 + measure(tokenize(text), Metrics(false, 12.5));
    // Too narrow even for the compact row: scaled down about the centre and clipped 4 inside.
    const QImage narrow = drawRow(text, true, {200, 40});
    EXPECT_GE(inkLeft(narrow), 4);
    EXPECT_LE(inkLeft(narrow), 6); // the row overflows the clip on both sides
    EXPECT_LE(inkRight(narrow), 195);
    EXPECT_GE(inkRight(narrow), 190);
    // Wide enough: the whole row, centred, nothing near the sides.
    const QImage wide = drawRow(text, true, {int(regular) + 40, 40});
    EXPECT_GT(inkLeft(wide), 20);
    EXPECT_NEAR(inkLeft(wide) + inkRight(wide), wide.width(), 6);
    // Nothing to draw.
    EXPECT_EQ(inkLeft(drawRow(" · ", true, {200, 40})), -1);
}

TEST_F(PromptDrawing, LayerPaintsItsCapsuleAndShadowInBothLooks)
{
    const QColor backdrop(0x80, 0x80, 0x80);
    OverlayPromptLayer layer;
    EXPECT_TRUE(layer.dark());
    EXPECT_DOUBLE_EQ(layer.promptFontSize(), 12.5);
    layer.setString(QString::fromUtf8("拖动框选截图 · Esc / 右键取消"));
    const double width = layer.preferredWidth(1000);
    EXPECT_DOUBLE_EQ(width, prompt::preferredWidth(layer.string(), 12.5, 1000));
    const QRectF bounds(20, 20, width, 34);
    const QSize size(int(width) + 40, 80);
    for (const bool dark : {true, false}) {
        layer.setDark(dark);
        EXPECT_TRUE(layer.needsDisplay());
        const QImage image = paintLayer(layer, bounds, size, backdrop);
        EXPECT_FALSE(layer.needsDisplay());
        // Inside the capsule, left of the text: the fill over the shadowed backdrop.
        const QColor fill = dark ? rgbColor(0x14161B, 0.9) : rgbColor(0xFBFCFF, 0.96);
        const QColor px = image.pixelColor(30, 37);
        EXPECT_NEAR(px.red(), fill.red() * fill.alphaF() + 0x80 * 0.68 * (1 - fill.alphaF()), 8) << dark;
        // Below the capsule the shadow darkens the backdrop; far away it does not.
        EXPECT_LT(image.pixelColor(int(bounds.center().x()), 57).red(), 0x78) << dark;
        EXPECT_TRUE(test::near(image.pixelColor(2, 78), backdrop, 2)) << dark;
    }
    // No capsule for an empty text or tiny bounds.
    for (const auto& [text, rect] : {std::pair{QString(), bounds}, std::pair{QString("Esc"), QRectF(20, 20, 4, 30)},
                                     std::pair{QString("Esc"), QRectF(20, 20, 80, 4)}}) {
        layer.setString(text);
        const QImage image = paintLayer(layer, rect, size, backdrop);
        EXPECT_TRUE(test::near(image.pixelColor(21, 21), backdrop, 0));
        EXPECT_TRUE(test::near(image.pixelColor(int(rect.center().x()), int(rect.bottom()) + 4), backdrop, 0));
    }
}
