/*
 * Compares the island's value types, text helpers, panel sizes and button layouts with results
 * worked out by hand from literal states. Sizes are computed with a measurer of fixed character
 * widths, so the expected numbers do not depend on installed fonts. The layout tests give a view
 * model a state, screen metrics and bounds, the bounds coming from the same size calculator, and
 * then ask it for its rectangles. One test overrides the interface language for the whole process
 * and puts it back before checking.
 */
#include "foundation/Localized.h"
#include "island/IslandButtons.h"
#include "island/IslandController.h"
#include "island/IslandSizes.h"
#include "island/IslandState.h"

#include "IslandDrawingSupport.h"

#include <gtest/gtest.h>

using namespace vq::island;

namespace {

// Every character is as wide as the font's size, so widths are easy to work out by hand.
class FixedMeasurer final : public IslandTextMeasurer {
public:
    double width(const QString& text, const IslandFont& font) const override
    {
        // The product is rounded up to a whole number: 3 characters at size 10.5 give 31.5, hence
        // 32. The count is of UTF-16 units, which is one per character for common Chinese text as
        // well.
        return text.isEmpty() ? 0 : std::ceil(text.size() * font.size);
    }
};

// Changes just the usable width of the default screen, because that width is what caps a panel.
IslandGeometry floating(double visibleWidth = 1440)
{
    IslandGeometry g = defaultIslandGeometry();
    g.visibleFrame.setWidth(visibleWidth);
    return g;
}

IslandGeometry notched()
{
    // The widths expected below count on this screen's notch being 200 wide.
    return vq::island::test::notchScreen();
}

} // namespace

TEST(IslandModel, SizeTextsRoundHalvesAwayFromZero)
{
    EXPECT_EQ(pixelSizeText(1439.5, 899.4), QStringLiteral("1440 × 899 px"));
    // A half moves away from zero on both sides: -0.5 becomes -1, where adding a half and flooring
    // would give 0.
    EXPECT_EQ(sizePairText(-0.5, 2.5), QStringLiteral("-1 × 3"));
    // 301 / 2 = 150.5 reads as 151. A scale of 1.01 is too close to 1 for a separate size in
    // points.
    EXPECT_EQ(logicalSizeText(301, 200, 2), QStringLiteral("151 × 100 pt"));
    EXPECT_FALSE(logicalSizeText(301, 200, 1.01));
    // NaN and 1e300 have no integer value, and converting them directly would be undefined
    // behaviour, so both must read as 0.
    EXPECT_EQ(pixelSizeText(std::nan(""), 1e300), QStringLiteral("0 × 0 px"));
}

TEST(IslandModel, FrameCountReadsInTheSingularForOneFrame)
{
    vq::foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("en")});
    // The text is made during the call, so all three are taken while English is in force. The
    // override ends before the checks, and the last check then reads the source language.
    const QString one = framesText(1), none = framesText(0), many = framesText(60);
    vq::foundation::overrideUILanguagesForTesting(std::nullopt);
    EXPECT_EQ(one, QStringLiteral("1 frame"));
    EXPECT_EQ(none, QStringLiteral("0 frames"));
    EXPECT_EQ(many, QStringLiteral("60 frames"));
    EXPECT_EQ(framesText(1), QStringLiteral("1 帧")); // the source language has one form
}

TEST(IslandModel, InsertColorMovesToFrontKeepsFiveAndSelectsNewest)
{
    IslandInspectorData d;
    for (int i = 0; i < 5; ++i) {
        d.insertColor(vq::inspection::SampleColor::fromRGBA(i, 0, 0));
    }
    // The colours now run 4, 3, 2, 1, 0 in red. The index is moved off 0 so that its return there
    // can be seen.
    d.selectedIndex = 3;
    d.insertColor(vq::inspection::SampleColor::fromRGBA(2, 0, 0)); // already there: moved, not duplicated
    EXPECT_EQ(d.colors.size(), 5);
    EXPECT_EQ(d.colors.front(), vq::inspection::SampleColor::fromRGBA(2, 0, 0));
    EXPECT_EQ(d.selectedIndex, 0);
    d.insertColor(vq::inspection::SampleColor::fromRGBA(9, 0, 0)); // a sixth drops the oldest
    EXPECT_EQ(d.colors.size(), 5);
    // Before the sixth colour the order was 2, 4, 3, 1, 0, so 0 was last and had to go, leaving 9,
    // 2, 4, 3, 1.
    EXPECT_FALSE(d.colors.contains(vq::inspection::SampleColor::fromRGBA(0, 0, 0)));
}

TEST(IslandModel, EqualityRules)
{
    // A progress step of 0.003 leaves the states equal, while one of 0.005 makes them differ.
    EXPECT_EQ(IslandState(CountdownState{3, 6, 0.5, "x"}), IslandState(CountdownState{3, 6, 0.503, "x"}));
    EXPECT_NE(IslandState(CountdownState{3, 6, 0.5, "x"}), IslandState(CountdownState{3, 6, 0.505, "x"}));
    // Each call allocates a new image and leaves its pixels unset, so the inequality below is
    // dependable only when images are compared by identity.
    const auto image = [] { return std::make_shared<const QImage>(4, 4, QImage::Format_ARGB32); };
    const SharedImage shared = image();
    EXPECT_EQ(IslandState(ScrollingState{3, 100, shared}), IslandState(ScrollingState{3, 100, shared}));
    EXPECT_NE(IslandState(ScrollingState{3, 100, image()}), IslandState(ScrollingState{3, 100, image()}));
    EXPECT_NE(IslandState(ToastState{IslandToastKind::copied(vq::inspection::SampleColor{1}), "a", std::nullopt}),
              IslandState(ToastState{IslandToastKind::copied(vq::inspection::SampleColor{2}), "a", std::nullopt}));
    // A missing text and an empty one are different states.
    EXPECT_NE(IslandState(ToastState{{}, "a", std::nullopt}), IslandState(ToastState{{}, "a", QStringLiteral("")}));
    EXPECT_NE(IslandState(HiddenState{}), IslandState(BeckonState{}));
}

TEST(IslandModel, ColorTexts)
{
    const vq::inspection::SampleColor c = vq::inspection::SampleColor::fromRGBA(255, 0, 128);
    EXPECT_EQ(c.hexString(), QStringLiteral("#FF0080"));
    EXPECT_EQ(c.rgbString(), QStringLiteral("rgb(255, 0, 128)"));
    // Red is the maximum and green the minimum, so the hue is 360 - 60 × 128 / 255 = 329.9,
    // rounded to 330.
    EXPECT_EQ(c.hslString(), QStringLiteral("hsl(330, 100%, 50%)"));
    // Alpha 128 adds a fourth hex pair, and 128 / 255 = 0.502 is written with two decimals. The
    // opaque colour above shows no alpha at all.
    const vq::inspection::SampleColor half = vq::inspection::SampleColor::fromRGBA(0, 0, 0, 128);
    EXPECT_EQ(half.hexString(), QStringLiteral("#00000080"));
    EXPECT_EQ(half.rgbString(), QStringLiteral("rgba(0, 0, 0, 0.50)"));
}

TEST(IslandModel, ElapsedTextParse)
{
    // A lone number or a field that is not a number makes the result 0. Empty fields are passed
    // over, so "::1:2" counts as 1:02, or 62 seconds.
    const std::pair<const char*, int> cases[] = {{"00:00", 0}, {"0:04", 4}, {"0:05", 5},  {"1:02:03", 3723},
                                                 {"12", 0},    {"a:10", 0}, {"::1:2", 62}};
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(elapsedSeconds(QString::fromUtf8(text)), seconds) << text;
    }
}

TEST(IslandModel, ThumbnailsAreScaledDownNeverUp)
{
    // The longer side becomes 160 and the other follows, rounded: 300 × 160 / 405 = 118.5 gives
    // 119, and 200 × 160 / 300 = 106.7 gives 107.
    EXPECT_EQ(scaledThumbnailImage(QImage(300, 405, QImage::Format_RGB32), 160).size(), QSize(119, 160));
    EXPECT_EQ(scaledThumbnailImage(QImage(300, 200, QImage::Format_RGB32), 160).size(), QSize(160, 107));
    EXPECT_EQ(scaledThumbnailImage(QImage(40, 20, QImage::Format_RGB32), 160).size(), QSize(40, 20));
    EXPECT_TRUE(scaledThumbnailImage(QImage(), 160).isNull());
}

TEST(IslandSizes, PreferredSizesFloatingAndNotched)
{
    FixedMeasurer m;
    IslandSizes sizes(m);
    // Hidden is fixed on every screen.
    EXPECT_EQ(sizes.preferredSize(notched(), HiddenState{}, false, false), QSizeF(120, 32));
    // Empty shelf floating: "截图会挂在这里" 7 x 12 = 84; buttons 2x11.5+33 (=56), 3x11.5 -> 35+33 = 68, 56.
    // c = 84 + 40 + 56 + 5 + 68 + 5 + 56 = 314; width = 314 + 28 + 36.
    EXPECT_EQ(sizes.preferredSize(floating(), EmptyShelfState{false}, false, false), QSizeF(378, 50));
    // A narrow screen caps at 200 + 36.
    EXPECT_EQ(sizes.preferredSize(floating(240), EmptyShelfState{false}, false, false).width(), 236);
    // Beckon on the notch is not capped: max(200 + 44, 72 + 52) + 36; height 31 + 6 + 10 + 30.
    EXPECT_EQ(sizes.preferredSize(notched(), BeckonState{}, false, false), QSizeF(280, 77));
    // The compact notch recording: wing = max(E + 44, 72, REC + 25.6 + meters + 10); E = 5 x 12 = 60.
    RecordingState rec;
    rec.systemAudio = true; // meters 28 + 10 = 38; REC 3 x 10.5 -> 32 + 25.6 + 38 + 10 = 105.6
    // The elapsed text needs 60 + 44 = 104, less than the 105.6 of the REC side. The wider wing is
    // counted on both sides of the notch, which gives 447.2 in all.
    EXPECT_EQ(sizes.preferredSize(notched(), rec, false, false), QSizeF(200 + 2 * 105.6 + 36, 47));
    // The floating recording counts no meters while paused.
    rec.paused = true;
    const QSizeF pausedOne = sizes.preferredSize(floating(), rec, false, false);
    // A second meter would widen a running recording, so an unchanged size shows that paused
    // meters are left out.
    rec.microphone = true;
    EXPECT_EQ(sizes.preferredSize(floating(), rec, false, false), pausedOne);
    // Confirming a discard widens by the difference of the labels (5 - 2 characters of 11.5).
    rec.paused = false;
    // Both meters are on in both sizes and cancel out, leaving 58 - 23 = 35 for the longer label.
    EXPECT_EQ(sizes.preferredSize(floating(), rec, false, true).width()
                  - sizes.preferredSize(floating(), rec, false, false).width(),
              std::ceil(5 * 11.5) - std::ceil(2 * 11.5));
    // Expanded inspector: min(412, cap) + 36 whatever it holds; colours only: 8 + 72 + 28.
    IslandInspectorData d;
    d.insertColor(vq::inspection::SampleColor::fromRGBA(1, 2, 3));
    EXPECT_EQ(sizes.preferredSize(floating(), d, true, false), QSizeF(448, 108));
}

TEST(IslandSizes, ScrollingKeepsItsWidthAsFramesGrow)
{
    FixedMeasurer m;
    IslandSizes sizes(m);
    // With this measurer each extra digit has a width, so a panel fitted to the current number
    // would grow between 1 and 120 frames.
    const double w1 = sizes.preferredSize(floating(), ScrollingState{1, 10, nullptr, false}, false, false).width();
    EXPECT_EQ(sizes.preferredSize(floating(), ScrollingState{120, 10, nullptr, true}, false, false).width(), w1);
}

TEST(IslandButtons, ButtonAtPrefersContainmentThenNearestThenEarlier)
{
    using B = IslandButtonID;
    // The buttons span 0 to 20 and 26 to 46, with a gap of 6 between them.
    const IslandButtonLayout layout{{B::plain(B::timedStart), QRectF(0, 0, 20, 20)},
                                    {B::plain(B::timedCancel), QRectF(26, 0, 20, 20)}};
    EXPECT_EQ(buttonAt(layout, QPointF(25, 10)), B::plain(B::timedCancel)); // 1 pt from the right one
    EXPECT_EQ(buttonAt(layout, QPointF(23, 10)), B::plain(B::timedStart)); // 3 pt from each: the earlier
    // This point is 3 across and 4 down from either button, so 5 away from both, and still hits.
    // The next one is 14 from the nearer button and hits nothing.
    EXPECT_EQ(buttonAt(layout, QPointF(23, 24)), B::plain(B::timedStart));
    EXPECT_FALSE(buttonAt(layout, QPointF(60, 10)));
}

TEST(IslandButtons, CompactNotchRecordingHasOneTargetRightOfTheNotch)
{
    FixedMeasurer m;
    IslandSizes sizes(m);
    IslandViewModel v;
    v.metrics = notched();
    RecordingState rec;
    v.state = rec;
    // The bounds must come from the same metrics, state and measurer as the layout, or the
    // rectangles would not fit the panel.
    v.bounds = QRectF(QPointF(), sizes.preferredSize(v.metrics, rec, false, false));
    auto layout = v.buttonLayout(sizes);
    ASSERT_EQ(layout.size(), 1);
    EXPECT_EQ(layout[0].first, IslandButtonID::plain(IslandButtonID::recordingStop));
    const QRectF anchor = *v.notchRectInView();
    // The notch covers what lies under it, so the target has to begin at its right edge or beyond.
    EXPECT_GE(layout[0].second.left(), anchor.right());
    EXPECT_GE(layout[0].second.width(), 24);
    EXPECT_LE(layout[0].second.width(), 38);
    // The state is assigned again after each change to the recording, so that the view model sees
    // it. Paused, the single target turns from stop into pause.
    rec.paused = true;
    v.state = rec;
    EXPECT_EQ(v.buttonLayout(sizes)[0].first, IslandButtonID::plain(IslandButtonID::recordingPause));
    rec.pauseChanging = true;
    v.state = rec;
    // While a pause or resume is still under way, the compact form offers nothing to press.
    EXPECT_TRUE(v.buttonLayout(sizes).isEmpty());
    // Expanded while pausing: only the discard button.
    v.hovered = true;
    layout = v.buttonLayout(sizes);
    ASSERT_EQ(layout.size(), 1);
    EXPECT_EQ(layout[0].first, IslandButtonID::plain(IslandButtonID::recordingDiscard));
}

TEST(IslandButtons, InspectorLayoutAtNarrowestAndWidestPanels)
{
    FixedMeasurer m;
    IslandSizes sizes(m);
    IslandInspectorData d;
    d.insertColor(vq::inspection::SampleColor::fromRGBA(1, 2, 3));
    // At scale 2 the measurement also has a size in points, which makes three size tiles instead
    // of two.
    d.measurement = IslandMeasurement{301, 200, 360.9, 2};
    d.copied = IslandInspectorCopyTarget::logicalSize;
    IslandViewModel v;
    v.state = d;
    v.hovered = true;
    v.metrics = floating(248); // P = 200, C = 172
    v.bounds = QRectF(QPointF(), sizes.preferredSize(v.metrics, d, true, false));
    auto l = v.inspectorExpandedLayout(d, sizes);
    ASSERT_EQ(l.colorCards.size(), 3);
    // The widths add up to 160, and two gaps of 6 fill the column of 172.
    EXPECT_EQ(l.colorCards[0].rect.width(), 36);
    EXPECT_EQ(l.colorCards[1].rect.width(), 62);
    EXPECT_EQ(l.colorCards[2].rect.width(), 62);
    ASSERT_EQ(l.sizeCards.size(), 3);
    // Here the tiles take 59 + 52 + 60 = 171, and with two gaps of 6 that is 183, or 11 more than
    // the column.
    EXPECT_EQ(l.sizeCards[0].rect.width(), 59);
    EXPECT_EQ(l.sizeCards[1].rect.width(), 52);
    EXPECT_EQ(l.sizeCards[2].rect.width(), 60);
    EXPECT_EQ(l.sizeCards[1].value, QStringLiteral("151 × 100 pt"));
    EXPECT_TRUE(l.sizeCards[1].title.startsWith(QStringLiteral("✓ ")));
    EXPECT_FALSE(l.sizeCards[0].title.startsWith(QStringLiteral("✓ ")));
    const double x0 = l.colorSwatchRect->left();
    EXPECT_EQ(l.sizeCards[2].rect.right() - (x0 + 172), 11); // the third tile ends 11 beyond the column
    EXPECT_EQ(l.colorSwatchRect->top(), v.bodyRect().top() + 8 + 4);
    EXPECT_TRUE(l.dividerY.has_value());
    // Buttons: pick, clear, HEX, RGB, HSL, remeasure, clear measurement, three size tiles
    // (the hex text leaves no room for a dot at this width)
    EXPECT_EQ(l.buttons.size(), 10);

    // The bounds stay those of the narrow panel, so the widths checked from here on follow the
    // metrics: 460 - 48 = 412.
    v.metrics = floating(460); // P = 412, C = 384
    // At scale 1 points and pixels agree, so the tile in points and the scale badge both go.
    d.measurement->scale = 1.0;
    v.state = d;
    l = v.inspectorExpandedLayout(d, sizes);
    ASSERT_EQ(l.sizeCards.size(), 2);
    // One gap of 6 leaves 378 of the 384, and the first tile takes 207 after flooring 207.9.
    EXPECT_EQ(l.sizeCards[0].rect.width(), std::floor(0.55 * 378));
    EXPECT_TRUE(l.scaleBadgeText.isEmpty());
    // The clear button ends flush with the right edge of the column.
    EXPECT_EQ(l.clearColorRect->right(), l.colorSwatchRect->left() + 384);
}
