/*
 * Checks how the pill-shaped bar measures, wraps, draws and rewires its buttons. The first test
 * calls the width and wrapping functions directly; the others build a PillBar, pass it groups of
 * identifiers with a tap and a hover callback through setButtons, then read back geometry,
 * separators and button pointers. The expected sizes share one set of measures: 12 of padding on
 * each side, 4 between buttons, 16 between groups on a row and 8 between rows. Several tests call
 * setButtons again on the same bar, which must reuse buttons, swap callbacks and drop hover.
 */
#include "skin/AlphaFade.h"
#include "skin/Palette.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"

#include "SkinTestSupport.h"
#include "ToolbarTestSupport.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QPointer>

using namespace vq;
using namespace vq::skin;
using namespace vq::test;

TEST(ToolbarLayoutFunctions, WidthsAndWrapping)
{
    // An empty list gives 0, although a plain "buttons minus one" count of the 4-wide gaps would
    // make it negative.
    EXPECT_EQ(toolbarContentWidth({}), 0);
    EXPECT_EQ(toolbarContentWidth({"copy"}), 40);
    EXPECT_EQ(toolbarContentWidth({"copy", "wmSize", "maskBlack"}), 40 + 4 + 168 + 4 + 65);
    // The preferred width adds 24 of padding. Empty groups bring neither width nor a gap, so the
    // last case is 24 + 84 + 16 + 40 = 164.
    EXPECT_EQ(toolbarPreferredWidth({}), 24);
    EXPECT_EQ(toolbarPreferredWidth({{}, {}}), 24);
    EXPECT_EQ(toolbarPreferredWidth({{"copy", "save"}, {}, {"close"}}), 164);

    const ToolGroups groups = {{"copy", "save"}, {"close"}, {"arrow", "rect", "pen"}}; // 84, 40, 128
    struct Case {
        double width;
        QList<int> rowSizes; // groups per row
    };
    // The width includes the padding, and an exact fit still counts as fitting. All three groups
    // need 308, so 307 pushes the last one down. At 164 the first two share a row; at 163 they
    // split, and the third cannot join the second either, as 24 + 40 + 16 + 128 is 208.
    const Case cases[] = {
        {1000, {3}},
        {24 + 84 + 16 + 40 + 16 + 128, {3}}, // exactly fits
        {24 + 84 + 16 + 40 + 16 + 127, {2, 1}},
        {24 + 84 + 16 + 40, {2, 1}},
        {24 + 84 + 16 + 39, {1, 1, 1}},
        {0, {1, 1, 1}}, // too narrow for anything: one group per row
    };
    for (const Case& c : cases) {
        const auto rows = wrapToolbarGroups(groups, c.width);
        QList<int> sizes;
        for (const auto& row : rows) {
            sizes.append(int(row.size()));
        }
        EXPECT_EQ(sizes, c.rowSizes) << c.width;
    }
    // Groups without buttons produce no row, so nothing but empty groups gives an empty result.
    EXPECT_TRUE(wrapToolbarGroups({{}, {}}, 500).isEmpty());
}

using PillBarTest = ToolbarTest;

// A QWidget holds one graphics effect, and installing another deletes the current one. The fade
// must therefore reach its alpha without replacing the shadow, on the way out and on the way back.
TEST_F(PillBarTest, FadingKeepsItsShadow)
{
    QWidget surface;
    auto* pill = new PillBar(&surface);
    pill->setButtons({{"copy", "save"}}, nullptr, nullptr);
    QGraphicsEffect* shadow = pill->graphicsEffect();
    // Stops the test if there is no shadow, because the pointer comparisons below would also hold
    // for null.
    ASSERT_TRUE(qobject_cast<QGraphicsDropShadowEffect*>(shadow));
    animateAlpha(pill, 0.12, 0.0);
    // Goes past the 0.12 fade, so the final alpha can be compared instead of a value along the
    // way.
    clock->advance(0.2);
    EXPECT_EQ(pill->graphicsEffect(), shadow);
    EXPECT_DOUBLE_EQ(currentAlpha(pill), 0.0);
    animateAlpha(pill, 0.12, 1.0);
    clock->advance(0.2);
    EXPECT_EQ(pill->graphicsEffect(), shadow);
    EXPECT_DOUBLE_EQ(currentAlpha(pill), 1.0);
}

TEST_F(PillBarTest, OneRowOfTwoGroups)
{
    PillBar bar;
    bar.setButtons({{"copy", "save"}, {"close"}}, nullptr, nullptr);
    EXPECT_EQ(bar.size(), QSize(164, 64));
    ASSERT_EQ(bar.separators().size(), 1);
    // The divider sits in the middle of the 16-wide gap: 12 + 84 + 8 = 104. Its 20 of height is
    // centred in the bar's 64, which puts its top at 22.
    EXPECT_EQ(bar.separators()[0], QRectF(104, 22, 1, 20));
    ASSERT_EQ(bar.buttons().size(), 3);
    EXPECT_EQ(bar.buttons()[0]->geometry(), QRect(12, 12, 40, 40));
    EXPECT_EQ(bar.buttons()[1]->geometry(), QRect(56, 12, 40, 40));
    EXPECT_EQ(bar.buttons()[2]->geometry(), QRect(112, 12, 40, 40));

    // Drawn: the charcoal pill with a light divider line at x 104.
    bar.setGraphicsEffect(nullptr);
    // The drop shadow has been taken off by now, so the sampled pixels come from the bar's own
    // painting over black.
    const QImage image = renderOver(bar, Qt::black);
    EXPECT_TRUE(near(image.pixelColor(100, 5), paletteCharcoal(), 2));
    EXPECT_GT(image.pixelColor(104, 30).green(), paletteCharcoal().green() + 25);
    EXPECT_TRUE(near(image.pixelColor(104, 20), paletteCharcoal(), 2)); // the divider starts at 22
    EXPECT_TRUE(near(image.pixelColor(0, 0), Qt::black, 2)); // outside the rounded corner
}

TEST_F(PillBarTest, NarrowWidthWrapsIntoRows)
{
    PillBar bar;
    bar.setButtons({{"copy", "save"}, {"close"}}, nullptr, nullptr);
    const QPoint origin(30, 50);
    bar.move(origin);
    bar.layoutButtons(100);
    // Even the first group needs 24 + 84 = 108, more than the 100 asked for, so each group gets
    // its own row and the bar ends up wider than requested. The height is 12 + 40 + 8 + 40 + 12 =
    // 112.
    EXPECT_EQ(bar.size(), QSize(108, 112));
    EXPECT_EQ(bar.pos(), origin); // resized in place
    EXPECT_TRUE(bar.separators().isEmpty());
    EXPECT_EQ(bar.buttons()[0]->geometry(), QRect(12, 12, 40, 40));
    // The 40-wide group is centred in the 108-wide bar, (108 - 40) / 2 = 34, and starts at 12 + 40
    // + 8 = 60.
    EXPECT_EQ(bar.buttons()[2]->geometry(), QRect(34, 60, 40, 40)); // second row, centred

    // Wrapping is worked out afresh from the given width, so a wide layout restores the single
    // row.
    bar.layoutButtons(1000);
    EXPECT_EQ(bar.size(), QSize(164, 64));
}

TEST_F(PillBarTest, EmptyGroupsAndButtonsOfOtherHeights)
{
    PillBar bar;
    bar.setButtons({{"copy"}, {}, {"maskBlack", "maskMosaic"}}, nullptr, nullptr);
    EXPECT_EQ(bar.separators().size(), 1); // no double divider for the empty group
    EXPECT_EQ(bar.width(), 24 + 40 + 16 + 65 + 4 + 62);
    // The mask button is 32 high in a row of 40, so it starts 4 below the row's top at 12.
    EXPECT_EQ(bar.buttons()[1]->geometry(), QRect(12 + 40 + 16, 16, 65, 32)); // centred in its row

    bar.setButtons({}, nullptr, nullptr);
    // Without buttons the bar keeps its padding and the height of one row: 24 wide, 12 + 40 + 12
    // high.
    EXPECT_EQ(bar.size(), QSize(24, 64));
    EXPECT_TRUE(bar.buttons().isEmpty());
    EXPECT_TRUE(bar.separators().isEmpty());
}

// Rebuilding matches buttons by identifier and reuses the objects, so state such as a changed
// title survives. The steps cover equal groups, a replaced identifier, a move between groups and a
// repeated identifier.
TEST_F(PillBarTest, ButtonsAreKeptByIdentifier)
{
    PillBar bar;
    QStringList taps;
    const auto tap = [&](const QString& id) { taps << id; };
    bar.setButtons({{"arrow", "rect", "pen"}, {"copy"}}, tap, nullptr);
    // A copy of the pointer list, kept to compare object identity across the rebuilds below.
    const QList<HUDButton*> first = bar.buttons();
    first[0]->setActive(true);
    first[1]->setTitle("Box (2 px)");
    QList<QRect> frames;
    for (HUDButton* b : first) {
        frames << b->geometry();
    }

    // Equal groups: the same objects in the same places, with the new callbacks.
    QStringList laterTaps;
    bar.setButtons(
        {{"arrow", "rect", "pen"}, {"copy"}}, [&](const QString& id) { laterTaps << id; }, nullptr);
    EXPECT_EQ(bar.buttons(), first);
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i]->geometry(), frames[i]);
    }
    // The reused "copy" button must report to the callback of the latest setButtons call, not to
    // the one it was created with.
    first[3]->choose();
    EXPECT_TRUE(taps.isEmpty());
    EXPECT_EQ(laterTaps, QStringList({"copy"}));

    // "arrow" replaced by "circle": its button goes, the others stay with their state.
    QPointer<HUDButton> arrow = first[0];
    bar.setButtons({{"ink", "rect", "pen"}, {"copy"}}, tap, nullptr);
    EXPECT_EQ(bar.buttons().size(), 4);
    EXPECT_EQ(bar.buttons()[0]->identifierName(), "ink");
    EXPECT_EQ(bar.buttons()[1], first[1]);
    EXPECT_EQ(bar.buttons()[1]->title(), "Box (2 px)");
    EXPECT_EQ(bar.buttons()[2], first[2]);
    EXPECT_EQ(bar.buttons()[3], first[3]);
    EXPECT_FALSE(bar.buttons().contains(arrow.data()));
    // Delivers pending deferred deletions, which would otherwise wait for an event loop. The
    // QPointer turns null once the button is destroyed; first[0] dangles from then on, so the
    // later checks use other entries.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(arrow.isNull());

    // Moving a button to another group moves the same object.
    bar.setButtons({{"copy"}, {"ink", "rect", "pen"}}, tap, nullptr);
    EXPECT_EQ(bar.buttons()[0], first[3]);

    // The same identifier twice gets two buttons, and keeps both on a rebuild.
    bar.setButtons({{"copy", "copy"}}, tap, nullptr);
    const HUDButton* second = bar.buttons()[1];
    EXPECT_NE(bar.buttons()[0], second);
    bar.setButtons({{"copy", "copy"}, {"close"}}, tap, nullptr);
    // Duplicates are matched by occurrence, so the second "copy" stays second when another group
    // is added.
    EXPECT_EQ(bar.buttons()[1], second);
}

TEST_F(PillBarTest, ClicksAndRightClicksTapIdentifiers)
{
    PillBar bar;
    QStringList taps;
    bar.setButtons(
        {{"pen", "maskMosaic", "noteSize"}}, [&](const QString& id) { taps << id; }, nullptr);
    // A right press without a release is enough to report the menu identifier. "maskMosaic" has no
    // menu and adds nothing, which leaves two entries from three buttons.
    for (HUDButton* b : bar.buttons()) {
        mousePress(*b, {20, 20}, Qt::RightButton);
    }
    // A left click needs both press and release here, and reports the identifier itself as the
    // third entry.
    mousePress(*bar.buttons()[0], {20, 20});
    mouseRelease(*bar.buttons()[0], {20, 20});
    EXPECT_EQ(taps, QStringList({"penStrokeMenu", "noteSizeMenu", "pen"}));
}

TEST_F(PillBarTest, RebuildDropsHoverAndHoverIsForwarded)
{
    PillBar bar;
    QList<std::pair<QString, bool>> hovers;
    const auto hover = [&](HUDButton* b, bool in) { hovers.append({b->identifierName(), in}); };
    bar.setButtons({{"copy", "save"}}, nullptr, hover);
    mouseEnter(*bar.buttons()[1], {10, 10});
    EXPECT_EQ(hovers, (QList<std::pair<QString, bool>>{{"save", true}}));
    // The hovered button is reused at another position, where the pointer may no longer be over
    // it, so its hot state is cleared.
    bar.setButtons({{"save", "copy"}}, nullptr, hover);
    EXPECT_FALSE(bar.button("save")->hot());
    EXPECT_EQ(hovers.size(), 1); // dropped silently
}

TEST_F(PillBarTest, RewiringReplacesTheTapsInsteadOfAddingToThem)
{
    PillBar bar;
    QStringList first;
    QStringList second;
    bar.setButtons(
        {{"copy", "arrow"}}, [&](const QString& id) { first << id; }, nullptr);
    bar.setButtons(
        {{"copy", "arrow"}}, [&](const QString& id) { second << id; }, nullptr);
    bar.button("copy")->choose();
    // The secondary signal reports the button's menu identifier through the same tap callback,
    // which brings the count to two. A connection left from the first call would fill the other
    // list.
    Q_EMIT bar.button("arrow")->secondaryChosen();
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(second.size(), 2);
    EXPECT_EQ(second.first(), "copy");

    // Without handlers the buttons report to nobody.
    bar.setButtons({{"copy", "arrow"}}, nullptr, nullptr);
    bar.button("copy")->choose();
    EXPECT_EQ(second.size(), 2);
}
