/*
 * Checks the status label from its text rules down to its pixels. Tone choice and tone colours are
 * tested as plain functions, size and tone state through setText, and the look by rendering a
 * label over a grey backdrop and comparing chosen pixels with colours blended by hand. The shadow
 * is checked separately on a white parent, with a fake clock moving the fades along, because the
 * pixel checks remove the shadow first. A last test sends a real click through the label to the
 * widget under it.
 */
#include "skin/AlphaFade.h"
#include "skin/HUDLabel.h"
#include "skin/Palette.h"

#include "platform/FakeClock.h"
#include "platform/Services.h"

#include "SkinTestSupport.h"

#include <QAccessible>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::skin;
using Tone = HUDLabel::Tone;

namespace {

class HUDLabelTest : public ::testing::Test {
protected:
    void SetUp() override { test::pinInterfaceFont(); }
};

// What a colour with alpha looks like over an opaque backdrop.
QColor over(QColor top, QColor backdrop)
{
    // Ordinary source-over blending on each channel: red 0x26 at alpha 0.97 over 0x60 gives 38 *
    // 0.97 + 96 * 0.03, about 39.7. The result is opaque, so it can serve as the backdrop of a
    // further layer.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + backdrop.redF() * (1 - a)),
                            float(top.greenF() * a + backdrop.greenF() * (1 - a)),
                            float(top.blueF() * a + backdrop.blueF() * (1 - a)));
}

// Changes the label it is given: Qt deletes the effect when it is replaced by null, so the label
// has no shadow afterwards and cannot be used for shadow checks.
QImage rendered(HUDLabel& label, QColor backdrop)
{
    label.setGraphicsEffect(nullptr); // the shadow falls outside; these checks look at the label itself
    return test::renderOver(label, backdrop);
}

} // namespace

TEST_F(HUDLabelTest, ClassifiesTonesByKeywordListsInOrder)
{
    struct Case {
        const char* text;
        bool failure;
        Tone tone;
    };
    // Several rows hold words from more than one list, and these pin the search order. The last
    // row has text that counts as success without the failure flag, which shows that the flag
    // overrides the words.
    const Case cases[] = {
        {"测量数据已复制", false, Tone::success},
        {"已撤销一步", false, Tone::undone},
        {"双击预览 · 单击复制 · 长按多选", false, Tone::neutral}, // neutral list wins over "复制"
        {"正在发送…", false, Tone::progress},
        {"正在保存…", false, Tone::success}, // success is searched before progress
        {"Copied", false, Tone::success}, // lower case matches the capitalised word
        {"Text Removed", false, Tone::undone},
        {"Exited full screen", false, Tone::neutral},
        {"Drag to move", false, Tone::progress},
        {"dragging", false, Tone::neutral}, // "drag " needs its trailing space
        {"Gespeichert", false, Tone::success},
        {"スキャン認識中", false, Tone::progress},
        {"   \n\t", false, Tone::neutral},
        {"", false, Tone::neutral},
        {"something else", false, Tone::neutral},
        {"已复制", true, Tone::failure},
    };
    for (const Case& c : cases) {
        // The text is streamed so that a failing row can be told apart, and EXPECT lets the
        // remaining rows run.
        EXPECT_EQ(HUDLabel::classifyTone(QString::fromUtf8(c.text), c.failure), c.tone) << c.text;
    }
}

TEST_F(HUDLabelTest, ToneColoursOfBothLooks)
{
    struct Case {
        Tone tone;
        QRgb dark, light;
        double darkAlpha, lightAlpha;
    };
    const Case cases[] = {
        {Tone::progress, 0x589EFF, 0x0A84FF, 1, 1},      {Tone::success, 0x38D67E, 0x1AAE5C, 1, 1},
        {Tone::undone, 0xF6B844, 0xDA8E14, 1, 1},        {Tone::failure, 0xFF453A, 0xFF453A, 1, 1},
        {Tone::neutral, 0x969EAC, 0x8E98A8, 0.86, 0.88},
    };
    for (const Case& c : cases) {
        const QColor dark = HUDLabel::toneColor(true, c.tone), light = HUDLabel::toneColor(false, c.tone);
        // QColor::rgb() sets the top byte to full alpha, while the table holds bare RGB, so that
        // byte is masked off. Alpha is compared on its own below.
        EXPECT_EQ(dark.rgb() & 0xFFFFFF, c.dark) << int(c.tone);
        EXPECT_EQ(light.rgb() & 0xFFFFFF, c.light) << int(c.tone);
        // The tolerance leaves room for alpha stored in 8 bits: 0.86 becomes 219/255, about
        // 0.8588.
        EXPECT_NEAR(dark.alphaF(), c.darkAlpha, 0.003);
        EXPECT_NEAR(light.alphaF(), c.lightAlpha, 0.003);
    }
}

TEST_F(HUDLabelTest, SetTextDecidesToneAndKeepsTheOrigin)
{
    HUDLabel label;
    label.move(30, 40);
    // Hidden on purpose, because setText is expected to show the label again as well as fill it.
    label.hide();
    label.setText("已撤销一步", false, false, std::nullopt, 400);
    EXPECT_EQ(label.tone(), Tone::undone);
    EXPECT_FALSE(label.isHidden());
    EXPECT_EQ(label.pos(), QPoint(30, 40));
    EXPECT_EQ(label.accessibleName(), "已撤销一步");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), "已撤销一步");
    label.setText("已撤销一步", false, false, Tone::success, 400); // a given tone is used unchanged
    EXPECT_EQ(label.tone(), Tone::success);
    // Together with the calls above this fixes the precedence: failure first, then a tone given by
    // the caller, then the keywords in the text.
    label.setText("已复制", false, true, Tone::success, 400); // failure wins
    EXPECT_EQ(label.tone(), Tone::failure);
    EXPECT_TRUE(label.failure());
}

TEST_F(HUDLabelTest, SizesToItsTextWithinTheLimits)
{
    HUDLabel label;
    // Empty text shows the bare minimum: 48 wide, and 30 high for a badge or 26 for a tip.
    label.setText("", false, false, std::nullopt, 400);
    EXPECT_EQ(label.size(), QSize(48, 30));
    EXPECT_TRUE(label.isSingleLine());
    label.setText("", true, false, std::nullopt, 400);
    EXPECT_EQ(label.size(), QSize(48, 26));
    label.setText("A", true, false, std::nullopt, 400);
    EXPECT_EQ(label.width(), 48);
    label.setText("Copied", false, false, std::nullopt, 20); // a maximum below 48 still gives 48
    EXPECT_EQ(label.width(), 48);

    label.setText("测量数据已复制", false, false, std::nullopt, 400);
    EXPECT_TRUE(label.isSingleLine());
    EXPECT_EQ(label.height(), 30);
    const int oneLine = label.width();
    // The minimum plus a good margin, so the label must really have grown with its text. Exact
    // widths depend on the font and are not checked.
    EXPECT_GT(oneLine, 48 + 40);
    EXPECT_LT(oneLine, 400);

    // A long text wraps to the maximum width and grows to at most three lines.
    const QString longText = "A long result that has to wrap onto more lines because the surface it sits on is "
                             "narrow, and then goes on far beyond three lines so that the last line is cut";
    label.setText(longText, false, false, std::nullopt, 260);
    EXPECT_FALSE(label.isSingleLine());
    EXPECT_EQ(label.width(), 260);
    const int threeLines = label.height();
    EXPECT_GT(threeLines, 50);
    EXPECT_LT(threeLines, 80);
    // Twice the text at the same width must not add height, which shows that the number of lines
    // is capped.
    label.setText(longText + " " + longText, false, false, std::nullopt, 260);
    EXPECT_EQ(label.height(), threeLines);
    label.setText("A result wrapping onto exactly two lines of text here", false, false, std::nullopt, 200);
    // Two lines have to fall strictly between the single-line height of 30 and the capped height
    // measured above.
    EXPECT_GT(label.height(), 30);
    EXPECT_LT(label.height(), threeLines);
}

TEST_F(HUDLabelTest, DrawsCapsuleRimToneDotAndHalo)
{
    const QColor backdrop(0x60, 0x60, 0x60);
    for (const bool dark : {true, false}) {
        HUDLabel label;
        label.setDark(dark);
        label.setText("已保存", false, false, std::nullopt, 400);
        const QImage image = rendered(label, backdrop);
        const int mid = image.height() / 2;
        const QColor fill = dark ? rgbColor(0x26282E, 0.97) : rgbColor(0xFAFCFF, 0.97);
        // Eight pixels in from the right edge, at mid height, is past the text and inside the rim,
        // so only the fill over the backdrop shows there.
        EXPECT_TRUE(test::near(image.pixelColor(image.width() - 8, mid), over(fill, backdrop))) << dark;
        EXPECT_TRUE(test::near(image.pixelColor(0, 0), backdrop)) << dark; // outside the rounded corner
        const QColor tone = HUDLabel::toneColor(dark, Tone::success);
        EXPECT_TRUE(test::near(image.pixelColor(16, mid), tone)) << dark; // the dot
        QColor halo = tone;
        halo.setAlphaF(dark ? 0.24f : 0.18f);
        // Three layers: halo over fill over backdrop. For the dark look, green is 214 * 0.24 +
        // 41.7 * 0.76, about 83. Column 11 lies outside the dot but within its halo, and the wider
        // tolerance of 10 allows for its soft edge.
        EXPECT_TRUE(test::near(image.pixelColor(11, mid), over(halo, over(fill, backdrop)), 10)) << dark;
        // The rim: the top edge differs from the fill just below it.
        EXPECT_FALSE(test::near(image.pixelColor(image.width() / 2, 0), image.pixelColor(image.width() / 2, 3), 2));
    }
    // A neutral label has its grey dot but no halo; a tip has no dot at all.
    HUDLabel neutral;
    // The text matches no keyword, so the tone is neutral. setDark is not called, so the label has
    // its initial dark look, which the expected colours below assume.
    neutral.setText("something", false, false, std::nullopt, 400);
    const QImage plain = rendered(neutral, backdrop);
    const int mid = plain.height() / 2;
    // Without a halo, the place beside the dot must look the same as the bare fill at the other
    // end.
    EXPECT_TRUE(test::near(plain.pixelColor(11, mid), plain.pixelColor(neutral.width() - 8, mid)));
    // The neutral tone is itself translucent, so it is blended over the fill here, whereas the
    // opaque success dot could be compared directly.
    EXPECT_TRUE(test::near(plain.pixelColor(16, mid),
                           over(HUDLabel::toneColor(true, Tone::neutral), over(rgbColor(0x26282E, 0.97), backdrop))));
    HUDLabel tip;
    // A single letter is narrow enough, when centred, to leave column 16 free of ink, so a dot
    // drawn there would be noticed.
    tip.setText("W", true, false, std::nullopt, 400);
    const QImage tipImage = rendered(tip, backdrop);
    EXPECT_TRUE(test::near(tipImage.pixelColor(16, tipImage.height() / 2), over(rgbColor(0x26282E, 0.97), backdrop)));
}

TEST_F(HUDLabelTest, TextIsLeftAlignedForBadgesAndCentredForTips)
{
    // First and last columns with ink, looking from `from` to the right inset.
    auto inkColumns = [](const QImage& image, QColor fill, int from) {
        int first = -1, last = -1;
        for (int x = from; x < image.width() - 6; ++x) {
            for (int y = 6; y < image.height() - 6; ++y) {
                if (!test::near(image.pixelColor(x, y), fill, 40)) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
        }
        return std::pair{first, last};
    };
    const QColor backdrop(0x60, 0x60, 0x60);
    const QColor fill = over(rgbColor(0x26282E, 0.97), backdrop);
    HUDLabel badge;
    badge.setText("Hello", false, false, std::nullopt, 400);
    // The scan starts at column 24 to step over the dot and its halo, which would otherwise count
    // as ink.
    EXPECT_NEAR(inkColumns(rendered(badge, backdrop), fill, 24).first, 27, 1);
    HUDLabel tip;
    tip.setText("Wide tooltip text", true, false, std::nullopt, 400);
    const QImage tipImage = rendered(tip, backdrop);
    const auto [left, right] = inkColumns(tipImage, fill, 6);
    // Compares the empty columns on both sides: in an image 120 wide with its last ink in column
    // 106, the right side has 120 - 1 - 106 = 13.
    EXPECT_NEAR(left, tipImage.width() - 1 - right, 2);
    EXPECT_NEAR(left, 13, 2);
}

TEST_F(HUDLabelTest, DarkFlagSetsShadowOpacityOnlyWhenItChanges)
{
    HUDLabel label;
    // This one pointer is read after each look switch, so the label has to recolour its effect in
    // place; replacing the effect would leave the pointer dangling.
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(label.graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_NEAR(shadow->color().alphaF(), 0.26, 0.005);
    label.setDark(false);
    EXPECT_NEAR(shadow->color().alphaF(), 0.09, 0.005);
    EXPECT_DOUBLE_EQ(label.shadowOpacity(), 0.09);
    label.setDark(false);
    EXPECT_NEAR(shadow->color().alphaF(), 0.09, 0.005);
    EXPECT_FALSE(label.dark());
}

// How much the label's shadow darkens the white surface just below the middle of its bottom edge.
int shadowBelow(QWidget& surface, const HUDLabel& label)
{
    const QImage shot = surface.grab().toImage();
    // The result is 0 where the white is untouched and rises as the shadow darkens.
    // QRect::bottom() is the last row inside the label, so a label 30 high at y 20 is sampled in
    // row 52.
    return 255 - shot.pixelColor(label.geometry().center().x(), label.geometry().bottom() + 3).red();
}

TEST_F(HUDLabelTest, FadingKeepsTheShadowThroughALookSwitch)
{
    auto clock = std::make_shared<platform::FakeClock>();
    // Installed before the first fade starts, so the fades run on time the test hands out and no
    // real waiting is needed.
    platform::ScopedService<platform::Clock> guard(clock);
    QWidget surface;
    surface.resize(240, 100);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    surface.setPalette(white);
    // Gives the grab a solid white ground, from which shadowBelow measures darkness as the
    // distance to 255.
    surface.setAutoFillBackground(true);
    auto* label = new HUDLabel(&surface);
    label->move(20, 20);
    label->setText("已复制", false, false, std::nullopt, 200);
    const int darkShadow = shadowBelow(surface, *label);
    EXPECT_GT(darkShadow, 8);

    animateAlpha(label, 0.12, 0.0);
    // Moves past the whole 0.12 s fade in one step, so the checks see its end state.
    clock->advance(0.2);
    EXPECT_EQ(shadowBelow(surface, *label), 0); // faded out with its shadow
    // Exactly white at the centre: the capsule and text have gone as well as the shadow.
    EXPECT_EQ(surface.grab().toImage().pixelColor(label->geometry().center()), QColor(Qt::white));
    animateAlpha(label, 0.12, 1.0);
    clock->advance(0.2);
    // Fading back in must restore the shadow to its old strength, within one level for rounding.
    EXPECT_NEAR(shadowBelow(surface, *label), darkShadow, 1);

    label->setDark(false);
    const int lightShadow = shadowBelow(surface, *label);
    EXPECT_GT(lightShadow, 1);
    // The light look has the weaker shadow, 0.09 against 0.26, so after the switch it must be
    // fainter but still there.
    EXPECT_LT(lightShadow, darkShadow);
}

TEST_F(HUDLabelTest, ClicksReachTheViewBeneath)
{
    struct Surface : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } surface;
    surface.resize(300, 200);
    // Declared after the surface and so destroyed before it. In the reverse order the parent would
    // try to delete a child that lives on the stack.
    HUDLabel label(&surface);
    label.move(20, 20);
    label.setText("已复制", false, false, std::nullopt, 260);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    // The point lies inside the label, which starts at (20, 20) and is at least 48 by 30. childAt
    // passes over children that are transparent for mouse events, so it finds none.
    EXPECT_EQ(surface.childAt(30, 30), nullptr);
    // Sent to the native window so that Qt itself looks for the widget under the pointer; a click
    // aimed at the surface widget would skip that search and prove nothing.
    QTest::mouseClick(surface.windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(surface.presses, 1);
}
