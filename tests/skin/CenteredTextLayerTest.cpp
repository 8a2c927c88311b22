/*
 * Draws text into blank images and measures where the ink lands, for one centred line and for text
 * wrapped into a rect. The fixture pins the interface font first, since line breaks and ink widths
 * depend on it.
 */
#include "skin/CenteredTextLayer.h"
#include "skin/Fonts.h"
#include "skin/WrappedText.h"

#include "SkinTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::skin;

namespace {

class TextLayers : public ::testing::Test {
protected:
    void SetUp() override { test::pinInterfaceFont(); }
};

} // namespace

TEST_F(TextLayers, CenteredTextLayerDrawsPlainTextWhiteInItsFontSizeBetweenInsets)
{
    CenteredTextLayer layer;
    layer.setFontSize(14);
    layer.setString("Window 1280 × 800 and a much longer tail that cannot fit");
    const StyledText text = layer.text();
    ASSERT_EQ(text.runs().size(), 1);
    EXPECT_EQ(text.runs()[0].font.pixelSize(), 14);
    EXPECT_EQ(text.runs()[0].color, QColor(Qt::white));

    QImage image = test::blankImage({160, 30});
    {
        // The painter has its own scope so that painting has ended before the image is read.
        QPainter painter(&image);
        layer.paint(painter, QRectF(0, 0, 160, 30));
    }
    const QRect bounds = test::inkBounds(image);
    EXPECT_GE(bounds.left(), 8);
    EXPECT_LE(bounds.right(), 152);
    EXPECT_GT(bounds.width(), 120); // truncated to fill the width, not dropped
    int whiteish = 0;
    for (int x = bounds.left(); x <= bounds.right(); ++x) {
        whiteish +=
            qAlpha(image.pixel(x, bounds.center().y())) > 200 && qRed(image.pixel(x, bounds.center().y())) > 200;
    }
    EXPECT_GT(whiteish, 5);

    // A short text is centred on its glyphs.
    layer.setString("OK");
    layer.setForegroundColor(Qt::red);
    QImage small = test::blankImage({160, 30});
    {
        QPainter painter(&small);
        layer.paint(painter, QRectF(0, 0, 160, 30));
    }
    const QRect centred = test::inkBounds(small);
    // right() is the last inked column, so left + right + 1 is twice the centre: ink from 70 to 89
    // gives 160. The tolerance of 2 lets the centre be off by 1.
    EXPECT_NEAR(centred.left() + centred.right() + 1, 160, 2);
    EXPECT_NEAR(centred.top() + centred.bottom() + 1, 30, 2);
}

TEST_F(TextLayers, WrappedTextKeepsItsLinesInsideTheRect)
{
    StyledText text("A long result that has to wrap onto more lines than the rect can hold, so the last "
                    "visible line must end in an ellipsis",
                    interfaceFont(12.2, QFont::Medium), Qt::black);
    text.paragraph = ParagraphStyle{3};
    const QList<WrappedLine> lines = wrapText(text, 150);
    // More than three lines guarantee that a rect for two has to cut some, and that lines[1]
    // exists.
    ASSERT_GT(lines.size(), 3);
    EXPECT_DOUBLE_EQ(lines[1].top, lines[0].height + 3);
    // The rect fits exactly two lines and the spacing of 3 between them. The image is larger than
    // the rect on every side, so ink that spills out would be seen.
    const double twoLines = lines[1].top + lines[1].height;
    QImage image = test::blankImage({200, 80});
    {
        QPainter painter(&image);
        drawWrappedText(painter, text, QRectF(10, 10, 150, twoLines));
    }
    const QRect bounds = test::inkBounds(image);
    EXPECT_GE(bounds.top(), 10);
    EXPECT_LE(bounds.bottom(), 10 + twoLines);
    EXPECT_LE(bounds.right(), 160);
    EXPECT_GT(bounds.bottom(), 10 + lines[0].height); // the second line is there
}
