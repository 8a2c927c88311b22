// The pill's groups and canvas tools, and the window's keys.
#include "comparison/model/ComparisonTools.h"

#include <gtest/gtest.h>

using namespace vq;
using vq::editor::ToolId;
using namespace vq::comparison;

// Checks the mappings that turn the comparison window's state into what it shows and does: tool in
// use to pill groups, tool and mask style to canvas tool, mask look to button title, and key press
// to action. An empty tool name stands for plain viewing throughout. The functions are called
// directly with values, so no window or event is needed.
TEST(ComparisonTools, TheGroupsFollowTheToolInUse)
{
    const skin::ToolGroups viewing = comparisonToolGroups({});
    EXPECT_EQ(viewing.size(), 4);
    EXPECT_FALSE(viewing[2].contains(QStringLiteral("done")));
    const skin::ToolGroups arrow = comparisonToolGroups(arrowButton());
    // Undo and done appear in the third group only while a tool is in use; the exact list
    // comparison also fixes their order.
    EXPECT_EQ(arrow[2], (QStringList{QStringLiteral("undo"), QStringLiteral("done")}));
    const skin::ToolGroups note = comparisonToolGroups(noteButton());
    EXPECT_EQ(note[1], (QStringList{noteButton(), QStringLiteral("noteColor"), QStringLiteral("noteSize")}));
    // The tool in use sits beside its own options in the second group, so it must not be offered a
    // second time in the first.
    EXPECT_FALSE(note[0].contains(noteButton()));
}

TEST(ComparisonTools, CanvasToolsByToolAndMaskStyle)
{
    EXPECT_EQ(comparisonCanvasTool({}, false), ToolId::view);
    EXPECT_EQ(comparisonCanvasTool(boxButton(), false), ToolId::box);
    EXPECT_EQ(comparisonCanvasTool(maskButton(), false), ToolId::solidMask);
    // The flag chooses between the two mask tools: false gives the solid one, true the mosaic.
    EXPECT_EQ(comparisonCanvasTool(maskButton(), true), ToolId::mosaicMask);
}

TEST(ComparisonTools, MaskTitleNamesTheCurrentLook)
{
    EXPECT_TRUE(maskButtonTitle(false, foundation::MaskColor{}).contains(QStringLiteral("黑色遮盖")));
    EXPECT_TRUE(maskButtonTitle(true, foundation::MaskColor{}).contains(QStringLiteral("像素马赛克")));
    // Each colour component becomes two hex digits, so 0x12, 0x34, 0x56 reads #123456, whereas the
    // default colour is named in words.
    EXPECT_TRUE(
        maskButtonTitle(false, foundation::MaskColor{0x12, 0x34, 0x56}).contains(QStringLiteral("#123456遮盖")));
}

TEST(ComparisonTools, Keys)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        ComparisonKey action;
    };
    // Qt reports Shift+Tab as Key_Backtab, so going backwards has its own key code. Plus is
    // accepted with Shift because many layouts need Shift to type it. Z shows that modifiers
    // decide the action: none without Control, undo with it, redo with Shift added.
    const Case cases[] = {
        {Qt::Key_Escape, Qt::ShiftModifier, ComparisonKey::escape},
        {Qt::Key_Tab, Qt::NoModifier, ComparisonKey::nextPane},
        {Qt::Key_Backtab, Qt::ShiftModifier, ComparisonKey::previousPane},
        {Qt::Key_Tab, Qt::ControlModifier, ComparisonKey::none},
        {Qt::Key_Tab, Qt::MetaModifier, ComparisonKey::none},
        {Qt::Key_Equal, Qt::ControlModifier, ComparisonKey::zoomIn},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, ComparisonKey::zoomIn},
        {Qt::Key_Minus, Qt::MetaModifier, ComparisonKey::zoomOut},
        {Qt::Key_0, Qt::ControlModifier, ComparisonKey::fit},
        {Qt::Key_1, Qt::ControlModifier, ComparisonKey::actualPixels},
        {Qt::Key_Z, Qt::ControlModifier, ComparisonKey::undo},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ComparisonKey::redo},
        {Qt::Key_Z, Qt::NoModifier, ComparisonKey::none},
        {Qt::Key_C, Qt::ControlModifier, ComparisonKey::copy},
        {Qt::Key_S, Qt::ControlModifier, ComparisonKey::save},
        {Qt::Key_W, Qt::ControlModifier, ComparisonKey::close},
        {Qt::Key_Q, Qt::ControlModifier, ComparisonKey::none},
    };
    for (const Case& c : cases) {
        // The key and modifier numbers are printed on failure because the rows have no names.
        EXPECT_EQ(comparisonKeyAction(c.key, c.modifiers), c.action) << c.key << " " << c.modifiers.toInt();
    }
}
