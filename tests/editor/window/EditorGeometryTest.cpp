#include "editor/window/EditorGeometry.h"
#include "editor/window/EditorModes.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::editor;

namespace {

const skin::ToolGroups kPreview = toolbarGroups(EditorMode::preview);
const skin::ToolGroups kWatermark = toolbarGroups(EditorMode::watermark);

} // namespace

TEST(EditorGeometry, LargeImageOnARetinaSizedScreenFitsItsWorkedNumbers)
{
    // 4000 x 3000 px on a 2x screen of 1512 x 944: 2000 x 1500 pt, fitted at 0.36 to 720 x 540.
    const EditorArea area = editorArea(QRectF(0, 0, 1512, 944), 2, 0);
    EXPECT_EQ(fittedImageSize(QSize(4000, 3000), area), QSizeF(720, 540));
    const QSizeF content = editorContentSize(QSizeF(720, 540), kPreview, area);
    EXPECT_EQ(content.width(), std::min(std::max(752.0, skin::toolbarPreferredWidth(kPreview) + 32), 1496.0));
    EXPECT_LE(content.height(), area.usableHeight - 16);
}

TEST(EditorGeometry, TinyImageIsNeverEnlargedAndGetsTheToolbarsWidth)
{
    const EditorArea area = editorArea(QRectF(0, 0, 1512, 944), 2, 0);
    EXPECT_EQ(fittedImageSize(QSize(10, 10), area), QSizeF(5, 5));
    const QSizeF content = editorContentSize(QSizeF(5, 5), kPreview, area);
    EXPECT_EQ(content.width(), skin::toolbarPreferredWidth(kPreview) + 32);
    // 120 for the image area, one toolbar row of 40, 104 for the rest.
    EXPECT_EQ(content.height(), 120 + 40 + 104);
}

TEST(EditorGeometry, WithoutAScreenTheAreaIs1280By800AtScale2)
{
    const EditorArea area = editorArea(std::nullopt, 1, 0);
    EXPECT_EQ(area.area, QRectF(0, 0, 1280, 800));
    EXPECT_EQ(area.backingScale, 2);
    // The reserved height comes off the top (y-up: the bottom edge stays), never below 240.
    EXPECT_EQ(editorArea(QRectF(0, 0, 1280, 800), 1, 700).area, QRectF(0, 0, 1280, 240));
}

TEST(EditorGeometry, PlacementBesideTheAnchorOrCentred)
{
    const QRectF a(0, 0, 1920, 1080);
    const QSizeF size(800, 600);
    EXPECT_EQ(placeEditorWindow(size, a, std::nullopt), QPointF(560, 240));
    // A small capture at the left: the window opens to its right, tops aligned (y-up).
    EXPECT_EQ(placeEditorWindow(size, a, QRectF(100, 500, 300, 200)), QPointF(414, 100));
    // At the right edge: to its left.
    EXPECT_EQ(placeEditorWindow(size, a, QRectF(1500, 500, 300, 200)), QPointF(686, 100));
    // An anchor equal to the area: a wide window goes to the bottom-left, a tall one top-right.
    EXPECT_EQ(placeEditorWindow(QSizeF(800, 600), a, a), QPointF(8, 8));
    EXPECT_EQ(placeEditorWindow(QSizeF(600, 800), a, a), QPointF(1920 - 600 - 8, 1080 - 800 - 8));
}

TEST(EditorGeometry, ToolbarWidensTheWindowAndGivesTheWidthBack)
{
    const QRectF screen(0, 0, 1920, 1080);
    const QRectF narrow(600, 300, 300, 500);
    const ToolbarFit wide = fitWindowToToolbar(narrow, kWatermark, screen, std::nullopt, std::nullopt);
    const double needed = skin::toolbarPreferredWidth(kWatermark) + 32;
    ASSERT_GT(needed, 300.5);
    EXPECT_EQ(wide.frame.width(), needed);
    EXPECT_NEAR(wide.frame.center().x(), narrow.center().x(), 1);
    EXPECT_EQ(wide.expandedFrom, 300);
    // Back to a narrower toolbar without a resize in between: the recorded width returns.
    const skin::ToolGroups small = {{"close"}};
    const ToolbarFit back = fitWindowToToolbar(wide.frame, small, screen, wide.expandedFrom, wide.lastExpanded);
    EXPECT_EQ(back.frame.width(), 300);
    EXPECT_FALSE(back.expandedFrom);
    // Resized by hand in between: the user's width stays.
    QRectF resized = wide.frame;
    resized.setWidth(wide.frame.width() + 40);
    const ToolbarFit kept = fitWindowToToolbar(resized, small, screen, wide.expandedFrom, wide.lastExpanded);
    EXPECT_EQ(kept.frame.width(), resized.width());
    EXPECT_FALSE(kept.expandedFrom);
}

TEST(EditorGeometry, KeepingTheWindowOnAScreen)
{
    const QRectF visible(0, 0, 1280, 720);
    // Partly outside: moved back inside with an 8-point margin, size kept.
    ScreenFit fit = keepWindowOnScreen(QRectF(1000, 100, 600, 400), QSizeF(500, 240), visible);
    EXPECT_EQ(fit.frame, QRectF(1280 - 8 - 600, 100, 600, 400));
    // Larger than the screen: the visible frame less 8 on each side, the minimum lowered.
    fit = keepWindowOnScreen(QRectF(0, 0, 2000, 1500), QSizeF(1500, 900), visible);
    EXPECT_EQ(fit.frame, QRectF(8, 8, 1264, 704));
    EXPECT_EQ(fit.minimumSize, QSizeF(1264, 704));
    // A small minimum stays; a tiny screen never lowers it below 240 x 200.
    EXPECT_EQ(keepWindowOnScreen(QRectF(10, 10, 300, 300), QSizeF(200, 150), visible).minimumSize, QSizeF(200, 150));
    EXPECT_EQ(keepWindowOnScreen(QRectF(0, 0, 300, 300), QSizeF(900, 900), QRectF(0, 0, 100, 100)).minimumSize,
              QSizeF(240, 200));
}
