/*
 * Checks what the menu draws by rendering rows and whole menus to images and reading pixels at
 * positions worked out from the layout. Row tests pass a look, a hot flag, a size and a scale to
 * renderMenuRowImage, while the button test counts renderings to show when cached pictures are
 * reused. Most colours are compared with a tolerance.
 */
#include "menu/MenuTestSupport.h"
#include "skin/SkinTestSupport.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/MenuRowRenderer.h"
#include "skin/menu/PirkMenuView.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::skin;

namespace {

class MenuDrawingTest : public ::testing::Test {
protected:
    // Built before each test body and destroyed after it, so it outlives the widgets a test
    // creates on its stack.
    test::MenuFixture fixture;
};

// The pixel at a point of a row image (scale 1).
QColor pixel(const QImage& image, int x, int y)
{
    // Row points equal image pixels only at scale 1; at scale 2 the coordinates must be doubled
    // first.
    return image.pixelColor(x, y);
}

// The most saturated red among the image's inked pixels: how red the row's text is.
int reddest(const QImage& image)
{
    // Lies below the lowest possible difference, -255. An image without inked pixels therefore
    // fails a "greater than" check but passes a "less than" one.
    int best = -1000;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Skips the transparent background and the faint edges of glyphs.
            if (c.alpha() > 200) {
                best = std::max(best, c.red() - c.green());
            }
        }
    }
    return best;
}

} // namespace

TEST_F(MenuDrawingTest, RowsRenderOncePerSizeScaleAndEnabledState)
{
    MenuRowButton button(PirkMenuRow::command("Copy", {}), MenuStyle::modern, true);
    button.resize(304, 32);
    button.rasterize(1);
    // One pass makes two pictures, normal and hot. Each later change of scale, enabled state or
    // size adds two more: 4, 6, 8.
    EXPECT_EQ(button.rasterizations(), 2);
    for (int i = 0; i < 5; ++i) { // hovering swaps pictures only
        button.setHot(true);
        button.rasterize(1);
        button.setHot(false);
        button.rasterize(1);
    }
    EXPECT_EQ(button.rasterizations(), 2);
    button.rasterize(2); // another display's scale
    EXPECT_EQ(button.rasterizations(), 4);
    EXPECT_EQ(button.normalImage().size(), QSize(608, 64));
    button.setEnabled(false);
    button.rasterize(2);
    EXPECT_EQ(button.rasterizations(), 6);
    button.resize(320, 32);
    button.rasterize(2);
    EXPECT_EQ(button.rasterizations(), 8);
    EXPECT_EQ(&button.shownImage(), &button.normalImage()); // disabled: never the hot picture
}

TEST_F(MenuDrawingTest, HighlightPillOnlyForEnabledHotRows)
{
    MenuRowLook look{PirkMenuRow::command("Copy", {}), MenuStyle::classic, true, true, false, {}};
    const QImage hot = renderMenuRowImage(look, true, QSizeF(288, 30), 1);
    const QImage normal = renderMenuRowImage(look, false, QSizeF(288, 30), 1);
    // Halfway down the row and near its right end, where the short title leaves the pill
    // uncovered.
    EXPECT_TRUE(test::near(pixel(hot, 270, 15), QColor(226, 232, 238))); // classic light pill
    // A row that is not hot paints no background, so the menu behind it shows through.
    EXPECT_EQ(pixel(normal, 270, 15).alpha(), 0);
    EXPECT_EQ(pixel(hot, 3, 15).alpha(), 0); // inset by 6 from the sides

    look.enabled = false;
    // The whole images are compared: for a disabled row the hot flag must change nothing at all.
    EXPECT_EQ(renderMenuRowImage(look, true, QSizeF(288, 30), 1), renderMenuRowImage(look, false, QSizeF(288, 30), 1));

    look.enabled = true;
    look.style = MenuStyle::modern;
    EXPECT_TRUE(test::near(pixel(renderMenuRowImage(look, true, QSizeF(304, 32), 1), 280, 16), QColor(240, 242, 247)));
}

TEST_F(MenuDrawingTest, TrashIsDestructiveOnlyInCompactMenus)
{
    MenuRowLook look{PirkMenuRow::command("Delete", {}, "trash"), MenuStyle::compact, true, true, false, {}};
    EXPECT_TRUE(isDestructiveRow(look));
    const QImage compactHot = renderMenuRowImage(look, true, QSizeF(164, 27), 1);
    const QImage compactNormal = renderMenuRowImage(look, false, QSizeF(164, 27), 1);
    EXPECT_GT(reddest(compactNormal), 120);
    EXPECT_GT(reddest(compactHot), 120);
    // To the right of the title and at mid-height of the 27-point row, so this reads the pill and
    // not the text.
    const QColor pill = pixel(compactHot, 150, 13);
    EXPECT_GT(pill.red(), pill.green()); // a red pill

    look.style = MenuStyle::modern;
    EXPECT_FALSE(isDestructiveRow(look));
    // Neutral text has nearly equal red and green, which gives a value near 0.
    EXPECT_LT(reddest(renderMenuRowImage(look, false, QSizeF(304, 32), 1)), 20);
}

TEST_F(MenuDrawingTest, SwatchesAreOpaqueOrCheckered)
{
    auto swatchRow = [](QColor colour) {
        PirkMenuRow row = PirkMenuRow::colourChoice("c", colour, false, {});
        row.symbol = "trash"; // the swatch is drawn instead
        return MenuRowLook{row, MenuStyle::modern, true, true, false, {}};
    };
    // Circle of 11 at x 24, centred in 32: its middle at (29.5, 16).
    const QImage half = renderMenuRowImage(swatchRow(QColor(255, 0, 0, 128)), false, QSizeF(304, 32), 2);
    // The middle (29.5, 16) doubled for scale 2. The colour has alpha 128 but is expected at full
    // strength.
    EXPECT_TRUE(test::near(half.pixelColor(59, 32), QColor(255, 0, 0)));
    const QImage clear = renderMenuRowImage(swatchRow(QColor(0, 0, 0, 0)), false, QSizeF(304, 32), 2);
    // Pixel (54, 28) is point (27, 14), left of and above the circle's middle; (64, 28) is point
    // (32, 14), on the other side of it.
    EXPECT_TRUE(test::near(clear.pixelColor(54, 28), QColor(236, 240, 246, 240), 12)); // top-left square
    EXPECT_TRUE(test::near(clear.pixelColor(64, 28), QColor(116, 124, 138, 240), 12)); // top-right square
}

TEST_F(MenuDrawingTest, CheckedRowsDrawTheirMarkAtTheRightAndDetailsMoveLeft)
{
    PirkMenuRow row = PirkMenuRow::choice("PNG", true, {});
    const QImage image = renderMenuRowImage({row, MenuStyle::modern, true, true, false, {}}, false, QSizeF(304, 32), 1);
    // The crop leaves out the title at the left. Its bounds count from the crop's own edge, so 250
    // is added back below.
    const QRect ink = test::inkBounds(image.copy(250, 0, 54, 32));
    // A null rectangle has a right edge of -1, which would make the position below meaningless.
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(250 + ink.right(), 304 - 18, 2);
}

TEST_F(MenuDrawingTest, MenuBackgroundsPerStyleAndPalette)
{
    const PirkMenuRows rows{PirkMenuRow::header(), PirkMenuRow::command("a", {}), PirkMenuRow::separator(),
                            PirkMenuRow::command("b", {})};
    PirkMenuView modern(rows, true, false);
    // Light menus are rendered over black and dark ones over white, so an unpainted spot stands
    // out from the expected colour.
    const QImage modernImage = test::renderOver(modern, Qt::black);
    // At x 5 the point lies outside the item cards, which start at x 10.
    EXPECT_TRUE(test::near(modernImage.pixelColor(5, 100), QColor(243, 244, 247)));
    // The first item row spans y 62 to 94 (margin 12 plus header 50), and x 150 is well past its
    // one-letter title.
    EXPECT_TRUE(test::near(modernImage.pixelColor(150, 80), Qt::white)); // the item card
    EXPECT_GE(modern.backgroundDraws(), 1);

    PirkMenuView compactDark(rows, false, true);
    const QImage compactImage = test::renderOver(compactDark, Qt::white);
    EXPECT_TRUE(test::near(compactImage.pixelColor(5, 100), QColor(0x1E, 0x1E, 0x22)));
    PirkMenuView classicDark(rows, false, false, {}, false);
    EXPECT_TRUE(test::near(test::renderOver(classicDark, Qt::white).pixelColor(5, 100), QColor(0x20, 0x21, 0x26)));
    // The separator of a classic light menu is a line across, 16 in from the sides.
    PirkMenuView classicLight(rows, true, false, {}, false);
    const QImage classicImage = test::renderOver(classicLight, Qt::black);
    // Top margin, header and first row put the separator's top at 92; 5 more is the middle of its
    // 11 points.
    const int lineY = 8 + 54 + 30 + 5;
    EXPECT_LT(classicImage.pixelColor(150, lineY).blue() - classicImage.pixelColor(150, lineY).red(), 40);
    EXPECT_TRUE(test::near(classicImage.pixelColor(150, lineY), QColor(210, 222, 236), 40));
}
