/*
 * Checks how one set of editor inputs decides the mode, the lit buttons, the canvas tool, the
 * toolbar groups, and the enabled state and title of buttons. The inputs are plain values: with()
 * changes a default set, and the tested functions are called on it directly, with no window.
 * Several tests walk the groups returned by toolbarGroups and ask another function about each
 * button, so a button added to a walked mode is covered without a new row.
 */
#include "editor/tools/ToolRegistry.h"
#include "editor/window/EditorModes.h"
#include "editor/window/EditorToolbarAction.h"
#include "skin/toolbar/ToolIdentifiers.h"

#include <gtest/gtest.h>

using namespace vq::editor;

namespace {

// One input with the three answers derived from it, checked together because the toolbar and the
// canvas have to agree on the same state. The lit buttons are a set, so their order does not
// matter, and an empty set means that none is lit.
struct ModeCase {
    const char* name;
    EditorModeInputs in;
    EditorMode mode;
    QSet<QString> active;
    ToolId tool;
};

// Each call starts from a fresh default, so a case differs from the plain preview only in what its
// lambda sets and nothing carries over to the next one.
EditorModeInputs with(std::function<void(EditorModeInputs&)> change)
{
    EditorModeInputs in;
    change(in);
    return in;
}

} // namespace

TEST(EditorModes, ModeActiveButtonAndCanvasToolFollowThePrecedence)
{
    const ModeCase cases[] = {
        {"preview", {}, EditorMode::preview, {}, ToolId::view},
        {"stitch wins",
         with([](auto& i) {
             // Annotating is set as well, and on its own it would give the annotate mode; the
             // stitch draft has to override it. The direction then picks the lit button.
             i.stitchDraft = true;
             i.annotating = true;
             i.stitchVertical = false;
         }),
         EditorMode::stitch,
         {"stitchHorizontal"},
         ToolId::stitch},
        {"watermark", with([](auto& i) { i.watermarkDraft = true; }), EditorMode::watermark, {}, ToolId::watermark},
        {"watermark while busy",
         with([](auto& i) {
             // Compared with the row above, being busy changes only the lit button; the mode and
             // the canvas tool stay with the watermark.
             i.watermarkDraft = true;
             i.busy = true;
         }),
         EditorMode::watermark,
         {"redact"},
         ToolId::watermark},
        {"annotate pen",
         with([](auto& i) {
             i.annotating = true;
             i.annotation = ToolId::pen;
         }),
         EditorMode::annotate,
         {"pen"},
         ToolId::pen},
        {"note tool",
         with([](auto& i) {
             i.annotating = true;
             i.annotation = ToolId::note;
         }),
         EditorMode::annotateNote,
         {"note"},
         ToolId::note},
        {"mosaic style",
         with([](auto& i) {
             // The annotation stays solidMask, and the style flag alone turns it into the mosaic
             // button and the mosaicMask tool.
             i.annotating = true;
             i.annotation = ToolId::solidMask;
             i.mosaicStyle = true;
         }),
         EditorMode::annotate,
         {"mosaic"},
         ToolId::mosaicMask},
        {"busy",
         with([](auto& i) {
             // Manual masking alone would light "manual" and give the solidMask tool, as a later
             // row shows. While busy, neither happens: "redact" is lit and the canvas goes back to
             // viewing.
             i.busy = true;
             i.manual = true;
         }),
         EditorMode::preview,
         {"redact"},
         ToolId::view},
        {"ruler",
         with([](auto& i) { i.inspection = InspectionMode::ruler; }),
         EditorMode::preview,
         {"ruler"},
         ToolId::ruler},
        {"text",
         with([](auto& i) { i.inspection = InspectionMode::text; }),
         EditorMode::preview,
         {"text"},
         ToolId::textSelection},
        {"picker",
         with([](auto& i) { i.inspection = InspectionMode::picker; }),
         EditorMode::preview,
         {"picker"},
         ToolId::picker},
        {"manual", with([](auto& i) { i.manual = true; }), EditorMode::preview, {"manual"}, ToolId::solidMask},
        {"smart masks", with([](auto& i) { i.hasSmartRects = true; }), EditorMode::preview, {"redact"}, ToolId::view},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editorMode(c.in), c.mode);
        EXPECT_EQ(activeButtons(c.in), c.active);
        EXPECT_EQ(canvasTool(c.in), c.tool);
    }
}

TEST(EditorModes, GroupsOfEachMode)
{
    // The whole nested list is compared, so both the order of the buttons and their division into
    // groups are fixed. The extra parentheses keep the macro from splitting the list at its
    // commas.
    EXPECT_EQ(toolbarGroups(EditorMode::preview),
              (vq::skin::ToolGroups{{"annot"},
                                    {"redact", "manual"},
                                    {"picker", "text", "ruler"},
                                    {"undo", "wm"},
                                    {"copy", "save", "share", "options", "close"}}));
    // The note tool moves "note" into a group of its own with its colour and size.
    EXPECT_EQ(toolbarGroups(EditorMode::annotate).size(), 4);
    EXPECT_EQ(toolbarGroups(EditorMode::annotate).first(), (QStringList{"arrow", "rect", "note", "pen", "ink"}));
    EXPECT_EQ(toolbarGroups(EditorMode::annotateNote).size(), 5);
    EXPECT_EQ(toolbarGroups(EditorMode::annotateNote)[1], (QStringList{"note", "noteColor", "noteSize"}));
    EXPECT_EQ(toolbarGroups(EditorMode::stitch).last(), (QStringList{"done", "stitchCancel"}));
    EXPECT_EQ(toolbarGroups(EditorMode::watermark).last(), (QStringList{"done", "wmCancel"}));
}

// A button of the editor's own modes, and the menu its right click opens, names a tool or an
// action the window performs: one that names neither does nothing when pressed.
TEST(EditorModes, EveryButtonOfTheEditorsModesNamesAToolOrAnAction)
{
    for (const EditorMode mode : {EditorMode::preview, EditorMode::annotate, EditorMode::annotateNote}) {
        for (const QStringList& group : toolbarGroups(mode)) {
            for (const QString& id : group) {
                // A button leads to its own identifier and, where it has a secondary menu, to that
                // menu's action as well; both have to be handled.
                QStringList reached{id};
                if (const auto menu = vq::skin::secondaryMenuAction(id)) {
                    reached << *menu;
                }
                for (const QString& each : reached) {
                    const bool tool = toolRegistry().byToolbarId(each) || toolRegistry().byStrokeMenuId(each);
                    const bool action = editorToolbarActionOf(each).has_value();
                    // The inequality is an exclusive or: it fails when neither lookup knows the
                    // identifier and also when both do, as it would then be unclear which one a
                    // press means.
                    EXPECT_TRUE(tool != action)
                        << each.toStdString() << (tool ? " names a tool and an action" : " is not handled");
                }
            }
        }
    }
}

TEST(EditorModes, EnabledButtons)
{
    const EditorModeInputs busy = with([](auto& i) { i.busy = true; });
    for (const QStringList& group : toolbarGroups(EditorMode::preview)) {
        for (const QString& id : group) {
            // Everything is disabled while busy except "redact", which cancels the running
            // recognition in that state, and "close".
            EXPECT_EQ(buttonEnabled(id, busy), id == "redact" || id == "close") << id.toStdString();
        }
    }
    // With default inputs the history counts as empty. Either a card preview or a history with
    // steps is enough to enable undo, as the next two checks show separately.
    EXPECT_FALSE(buttonEnabled("undo", {}));
    EXPECT_TRUE(buttonEnabled("undo", with([](auto& i) { i.cardPreview = true; })));
    EXPECT_TRUE(buttonEnabled("undo", with([](auto& i) { i.historyEmpty = false; })));
    // A watermark draft without a mark has nothing to clear, so being in the mode is not enough.
    EXPECT_FALSE(buttonEnabled("wmClear", with([](auto& i) { i.watermarkDraft = true; })));
    EXPECT_TRUE(buttonEnabled("wmClear", with([](auto& i) {
                                  i.watermarkDraft = true;
                                  i.watermarkHasMark = true;
                              })));
    const EditorModeInputs logo = with([](auto& i) {
        i.watermarkDraft = true;
        i.watermarkIsLogo = true;
    });
    EXPECT_FALSE(buttonEnabled("wmColor", logo));
    // The disabled button explains itself: its title says that text watermarks are the ones whose
    // colour can be changed.
    EXPECT_EQ(buttonTitle("wmColor", logo, {}, {}), "文字水印支持改色");
}

TEST(EditorModes, TitlesThatFollowTheState)
{
    struct TitleCase {
        QString id;
        EditorModeInputs in;
        QString title;
    };
    const TitleCase cases[] = {
        {"redact", {}, "智能打码 · 当前：黑色遮盖（右键或长按切换样式）"},
        {"redact", with([](auto& i) { i.busy = true; }), "取消智能识别"},
        {"redact", with([](auto& i) { i.hasSmartRects = true; }),
         "取消智能打码 · 当前：黑色遮盖（右键或长按切换样式）"},
        {"manual", with([](auto& i) { i.manual = true; }), "退出手动打码 · 当前：黑色遮盖（右键或长按切换样式）"},
        {"copy", {}, "复制图片"},
        {"copy", with([](auto& i) { i.inspection = InspectionMode::picker; }), "复制色号"},
        {"copy", with([](auto& i) { i.inspection = InspectionMode::ruler; }), "复制测量值"},
        {"arrow", {}, "箭头（标准）· 再点切换粗细 / 右键或长按选档"},
        {"done", with([](auto& i) { i.stitchDraft = true; }), "完成拼图"},
        {"done", {}, "完成"},
        {"save", {}, ""}, // keeps its default
    };
    for (const TitleCase& c : cases) {
        // The two strings are the current mask style and the arrow size. They are placed inside
        // the titles, so "黑色遮盖" has to turn up after "当前：" for the masking buttons and "标准" in the
        // brackets for the arrow. An empty result tells the caller to keep the button's default
        // title.
        EXPECT_EQ(buttonTitle(c.id, c.in, "黑色遮盖", "标准"), c.title) << c.id.toStdString();
    }
}

TEST(EditorModes, NoteSizeStepperBounds)
{
    // 100 x 100: base 5, smallest 10, cap 36, largest min(round(2.6 x 14), 36) = 36.
    NoteSizeStepper s = noteSizeStepper(QSize(100, 100), 10);
    EXPECT_EQ(s.smallest, 10);
    EXPECT_EQ(s.largest, 36);
    // The size passed in equals the smallest one, so only growing is possible; at 36, the largest,
    // the same holds the other way round.
    EXPECT_FALSE(s.canDecrease);
    EXPECT_TRUE(s.canIncrease);
    EXPECT_EQ(s.text, "10px");
    s = noteSizeStepper(QSize(100, 100), 36);
    EXPECT_FALSE(s.canIncrease);
    // A 1920 x 1080 capture: base 54, smallest round(54 x 0.22) = 12, largest round(2.6 x 54) = 140.
    s = noteSizeStepper(QSize(1920, 1080), 28.4);
    EXPECT_EQ(s.smallest, 12);
    EXPECT_EQ(s.largest, 140);
    // The size may lie between whole pixels, and the label shows it rounded: 28.4 reads 28px.
    EXPECT_EQ(s.text, "28px");
}

// The default inputs are the plain preview, where notes can be touched. Annotating without
// choosing a tool gives false, so it is the note tool and not the mode that allows it; a card
// preview or an inspection mode blocks it too.
TEST(EditorModes, NoteInteractionOnlyInPreviewOrWithTheNoteTool)
{
    EXPECT_TRUE(noteInteractionEnabled({}));
    EXPECT_TRUE(noteInteractionEnabled(with([](auto& i) {
        i.annotating = true;
        i.annotation = ToolId::note;
    })));
    EXPECT_FALSE(noteInteractionEnabled(with([](auto& i) { i.annotating = true; })));
    EXPECT_FALSE(noteInteractionEnabled(with([](auto& i) { i.cardPreview = true; })));
    EXPECT_FALSE(noteInteractionEnabled(with([](auto& i) { i.inspection = InspectionMode::text; })));
}
