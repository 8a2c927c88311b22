/*
 * Checks how styled runs of text are built, measured, shortened and drawn. The fixture pins the
 * interface font before each test, because the pixel sizes and widths expected here depend on it.
 * typographicWidth is tested itself and also serves as the yardstick for truncatedLine, whose
 * result must measure no wider than the width asked for. Drawing is judged from pixels: drawn()
 * paints one line on a transparent image and inkBounds finds where the glyphs landed.
 */
#include "skin/DotSeparatedText.h"
#include "skin/Fonts.h"
#include "skin/TruncatedLine.h"

#include "SkinTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::skin;

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override { test::pinInterfaceFont(); }
};

QImage drawn(const StyledText& text, Qt::Alignment alignment, const QRectF& rect, QSize size = {200, 40})
{
    QImage image = test::blankImage(size);
    QPainter painter(&image);
    drawTruncatedLine(painter, text, alignment, rect);
    return image;
}

} // namespace

TEST_F(TextTest, FontHelperMakesPointsIntoPixelsAndKerningIntoLetterSpacing)
{
    const QFont font = interfaceFont(12.5, QFont::DemiBold, 0.22);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.family(), "DejaVu Sans");
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    const double plain = typographicWidth(StyledText("Esc", withKerning(font, 0), Qt::black));
    const double kerned = typographicWidth(StyledText("Esc", font, Qt::black));
    // Letter spacing is added after each of the three letters, the last included, giving 0.66 in
    // total. The tolerance leaves room for the font storing its spacing in coarse steps.
    EXPECT_NEAR(kerned - plain, 3 * 0.22, 0.05);
    // Doubling, rounding and halving explains the three results: 11.75 gives 23.5, then 24, then
    // 12; 11.7 gives 23.4, then 23, then 11.5; 11.25 gives 22.5, then 23. Ties go up.
    EXPECT_DOUBLE_EQ(roundToHalfPoint(11.75), 12.0);
    EXPECT_DOUBLE_EQ(roundToHalfPoint(11.7), 11.5);
    EXPECT_DOUBLE_EQ(roundToHalfPoint(11.25), 11.5);
}

// A width measured once is kept by the texts and fonts of the runs: asked again in turns, with
// the runs split or bold, and after many other texts, each answer is its own text's.
TEST_F(TextTest, TypographicWidthIsTheTextsOwnWhenAskedAgain)
{
    const QFont regular = interfaceFont(12, QFont::Normal);
    const QFont bold = interfaceFont(12, QFont::Bold);
    StyledText split("12", regular, Qt::black);
    split.append({" / 10", bold, Qt::black});
    // All three spell the same characters, so a width remembered by plain text alone would give
    // wrong answers here.
    const StyledText texts[] = {StyledText("12 / 10", regular, Qt::black), StyledText("12 / 10", bold, Qt::red), split};
    double first[3];
    for (int i = 0; i < 3; ++i) {
        first[i] = typographicWidth(texts[i]);
    }
    // Bold glyphs are wider, so the text with just its tail in bold falls between the regular and
    // the bold one.
    EXPECT_LT(first[0], first[2]);
    EXPECT_LT(first[2], first[1]);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(typographicWidth(texts[i]), first[i]) << i;
        }
        // Forty other texts are measured between the rounds, so the second round also covers
        // widths that may have been dropped and measured again.
        for (int n = 0; n < 40; ++n) {
            typographicWidth(StyledText(QString::number(n), regular, Qt::black));
        }
    }
    EXPECT_DOUBLE_EQ(typographicWidth(StyledText("12 / 10", bold, Qt::black)), first[1]) << "the colour takes no room";
}

TEST_F(TextTest, DotSeparatedTextMakesOnlyTheSeparatorsSmallerAndDimmer)
{
    const QFont font = interfaceFont(12.2, QFont::Medium);
    const QColor colour = Qt::white;
    struct Case {
        QString text;
        QStringList runs; // texts of the runs in order
    };
    const Case cases[] = {
        {"复制", {"复制"}},
        {"复制 · 保存", {"复制", "\u00A0", "·", " ", "保存"}},
        {" · 保存", {"\u00A0", "·", " ", "保存"}},
        {"复制 · ", {"复制", "\u00A0", "·", " "}},
        {"a ·b", {"a ·b"}}, // only space-dot-space separates
    };
    for (const Case& c : cases) {
        // A separator becomes three runs: a no-break space, the dot and a plain space. The dot
        // therefore stays on the line of the text before it, and a line break can come only after
        // it.
        const StyledText styled = dotSeparatedAttributedText(c.text, font, colour, true, std::nullopt, 0.26, 4.6);
        QStringList texts;
        for (const TextRun& run : styled.runs()) {
            texts.append(run.text);
        }
        EXPECT_EQ(texts, c.runs) << c.text.toStdString();
    }

    const StyledText styled =
        dotSeparatedAttributedText("复制 · 保存", font, colour, false, ParagraphStyle{3}, 0.26, 4.6);
    const auto& runs = styled.runs();
    // The label runs get the kerning of 0.26 passed in, while 4.6 goes to the no-break space and
    // the dot.
    EXPECT_EQ(runs[0].font, withKerning(font, 0.26));
    EXPECT_EQ(runs[0].color, colour);
    EXPECT_EQ(runs[4].font, runs[0].font);
    // The light look dims the separator with a translucent slate; the dark look, checked further
    // down, uses translucent white. Neither is derived from the label colour.
    const QColor separator = QColor::fromRgbF(0x48 / 255.f, 0x56 / 255.f, 0x6C / 255.f, 0.32f);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(runs[i].color, separator);
    }
    EXPECT_EQ(runs[2].font.weight(), QFont::Bold);
    EXPECT_EQ(runs[2].font.pixelSize(), 11); // 12 - 1.5 = 10.5, rounded
    // QFont keeps letter spacing in steps of 1/64, so 4.6 cannot come back exactly.
    EXPECT_NEAR(runs[2].font.letterSpacing(), 4.6, 1.0 / 64);
    EXPECT_DOUBLE_EQ(runs[2].baselineOffset, 0.35);
    EXPECT_NEAR(runs[1].font.letterSpacing(), 4.6, 1.0 / 64); // the no-break space
    EXPECT_DOUBLE_EQ(runs[3].font.letterSpacing(), 0.0); // the plain space
    EXPECT_EQ(styled.paragraph, ParagraphStyle{3});

    const StyledText dark = dotSeparatedAttributedText("a · b", font, colour, true, std::nullopt, 0, 4);
    EXPECT_EQ(dark.runs()[2].color, QColor::fromRgbF(1, 1, 1, 0.3f));
    // Tiny fonts never make the separator smaller than 8.5 points.
    const StyledText tiny = dotSeparatedAttributedText("a · b", interfaceFont(9), colour, true, std::nullopt, 0, 4);
    EXPECT_EQ(tiny.runs()[2].font.pixelSize(), 9); // 8.5 rounds to 9 whole pixels
    EXPECT_EQ(tiny.runs()[3].font.pixelSize(), 9);
}

TEST_F(TextTest, TruncatedLineFitsWholeOrEndsInAnEllipsisInTheFirstStyle)
{
    StyledText text("Screenshot", interfaceFont(14, QFont::Bold), Qt::red);
    text.append({" saved to Pictures", interfaceFont(12), Qt::blue});
    const double full = typographicWidth(text);
    // With room to spare the text comes back unchanged, runs and styles included, and without an
    // ellipsis.
    EXPECT_EQ(truncatedLine(text, full + 1), text);

    const auto cut = truncatedLine(text, full / 2);
    ASSERT_TRUE(cut);
    // The ellipsis counts towards the limit, so the kept text has to leave room for it.
    EXPECT_LE(typographicWidth(*cut), full / 2);
    EXPECT_TRUE(cut->plainText().endsWith("…"));
    // The ellipsis is a run of its own style, red and bold like the first run, wherever the cut
    // falls.
    EXPECT_EQ(cut->runs().last().color, QColor(Qt::red));
    EXPECT_EQ(cut->runs().last().font, text.runs().first().font);
    // Spaces before the cut are removed, so the ellipsis sits directly against the last kept word.
    EXPECT_FALSE(cut->plainText().contains(" …"));

    EXPECT_FALSE(truncatedLine(text, 2)); // not even "…" fits
    // Cuts never split a character made of two code units.
    const StyledText emoji(QString("ab") + QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600"), interfaceFont(14),
                           Qt::black);
    // Stepping by 3 moves the cut through the letters and the surrogate pairs. Widths too small
    // for the ellipsis give no line and are skipped.
    for (double w = 5; w < typographicWidth(emoji); w += 3) {
        if (auto line = truncatedLine(emoji, w)) {
            const QString plain = line->plainText();
            ASSERT_TRUE(plain.endsWith(u'…')) << w;
            const QString kept = plain.chopped(1); // empty when only "…" fits
            // A high surrogate at the end would mean its low half was cut off, leaving half a
            // character.
            EXPECT_TRUE(kept.isEmpty() || !kept.back().isHighSurrogate()) << w;
        }
    }
}

TEST_F(TextTest, DrawTruncatedLinePlacesTheInkByAlignmentAndCentresItVertically)
{
    const StyledText text("Hxg", interfaceFont(16), Qt::black);
    const QRectF rect(20, 4, 160, 30);
    const QRect left = test::inkBounds(drawn(text, Qt::AlignLeft, rect));
    const QRect right = test::inkBounds(drawn(text, Qt::AlignRight, rect));
    const QRect centre = test::inkBounds(drawn(text, Qt::AlignHCenter, rect));
    EXPECT_NEAR(left.left(), 20, 1);
    // QRect::right() is the last inked column, so adding 1 gives the outer edge, to compare with
    // 20 + 160 = 180. The centre check adds 1 for the same reason.
    EXPECT_NEAR(right.right() + 1, 180, 1);
    EXPECT_NEAR((centre.left() + centre.right() + 1) / 2.0, 100, 1);
    // The H reaches up and the g hangs below the baseline, so this ink spans the full height that
    // is centred around y = 19.
    EXPECT_NEAR((left.top() + left.bottom() + 1) / 2.0, rect.center().y(), 1);

    // A long text stays inside its rect and ends in the ellipsis.
    StyledText longText("The quick brown fox jumps over the lazy dog", interfaceFont(16), Qt::black);
    const QRectF narrow(30, 4, 90, 30);
    const QRect ink = test::inkBounds(drawn(longText, Qt::AlignLeft, narrow));
    EXPECT_GE(ink.left(), 30);
    // The rect ends at 30 + 90 = 120.
    EXPECT_LE(ink.right(), 120);

    // Nothing for empty rects, empty texts or only spaces.
    EXPECT_TRUE(test::inkBounds(drawn(text, Qt::AlignLeft, QRectF(20, 4, 0, 30))).isNull());
    EXPECT_TRUE(test::inkBounds(drawn(StyledText(), Qt::AlignLeft, rect)).isNull());
    // Spaces have a width but leave no ink, so the bounds stay null.
    EXPECT_TRUE(test::inkBounds(drawn(StyledText("   ", interfaceFont(16), Qt::black), Qt::AlignLeft, rect)).isNull());
}
