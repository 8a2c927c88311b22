/*
 * Checks the functions that turn a key press and the editor's state into an action, by calling
 * them with plain values and comparing the result. The key-down test runs a table in which each
 * row joins a press built by key() with one of a few contexts, so a row costs one line and needs
 * no window or event loop. The cancel test works the other way: it starts with every layer open in
 * one context and closes them one by one, which makes its order of steps part of what is checked.
 */
#include "editor/window/EditorKeys.h"

#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

using namespace vq::editor;

namespace {

// The modifiers stay at their defaults unless mods sets them, and the physical key is not filled
// in here, so a row that needs one has to set it on the returned press.
EditorKeyPress key(int k, QString characters = {}, std::function<void(EditorKeyPress&)> mods = {})
{
    EditorKeyPress press;
    press.key = k;
    press.characters = std::move(characters);
    // Calling an empty std::function throws, and rows without modifiers pass none.
    if (mods) {
        mods(press);
    }
    return press;
}
const auto ctrl = [](EditorKeyPress& p) { p.ctrl = true; };
const auto ctrlShift = [](EditorKeyPress& p) {
    p.ctrl = true;
    p.shift = true;
};
const auto meta = [](EditorKeyPress& p) { p.meta = true; };
const auto metaShift = [](EditorKeyPress& p) {
    p.meta = true;
    p.shift = true;
};
const auto alt = [](EditorKeyPress& p) { p.alt = true; };
const auto shift = [](EditorKeyPress& p) { p.shift = true; };

} // namespace

TEST(EditorKeys, KeyDownTable)
{
    struct Case {
        const char* name;
        EditorKeyPress press;
        EditorKeyContext context;
        EditorKeyAction action;
    };
    // Most rows use this untouched context; the ones below change a single field, so a different
    // action for the same key comes from that field alone. Return, for example, gives copyAndClose
    // here but done once annotating is set.
    const EditorKeyContext plain;
    EditorKeyContext picker;
    // The mode is a plain number in this context: the rows below expect 1 to make Return copy the
    // hovered colour and 2 to make it copy all text.
    picker.inspectionMode = 1;
    EditorKeyContext text;
    text.inspectionMode = 2;
    EditorKeyContext annotating;
    annotating.annotating = true;
    EditorKeyContext stitch;
    stitch.stitchDraft = true;
    EditorKeyContext watermark;
    watermark.watermarkDraft = true;
    // Copied from the watermark context, so both flags are set. A second space press then has to
    // be swallowed, where the first one turned the preview on.
    EditorKeyContext spaceHeld = watermark;
    spaceHeld.spacePreview = true;
    EditorKeyPress physicalI = key(Qt::Key_G, "g"); // another layout's letter on the I key
    // Key and characters both say G, so the picker action expected below can come only from this
    // field.
    physicalI.physical = QLatin1Char('i');
    const Case cases[] = {
        {"Esc", key(Qt::Key_Escape), plain, EditorKeyAction::cancel},
        {"Esc with Ctrl", key(Qt::Key_Escape, {}, ctrl), plain, EditorKeyAction::cancel},
        {"Return copies and closes", key(Qt::Key_Return), plain, EditorKeyAction::copyAndClose},
        {"Ctrl+Return is Return", key(Qt::Key_Return, {}, ctrl), plain, EditorKeyAction::copyAndClose},
        {"Enter", key(Qt::Key_Enter), plain, EditorKeyAction::copyAndClose},
        {"Return with the picker", key(Qt::Key_Return), picker, EditorKeyAction::copyHoveredColor},
        {"Return in text selection", key(Qt::Key_Return), text, EditorKeyAction::copyAllText},
        {"Return annotating", key(Qt::Key_Return), annotating, EditorKeyAction::done},
        {"Return in stitch", key(Qt::Key_Return), stitch, EditorKeyAction::finishStitch},
        {"Return in watermark", key(Qt::Key_Return), watermark, EditorKeyAction::applyWatermark},
        {"space in watermark", key(Qt::Key_Space, " "), watermark, EditorKeyAction::spacePreviewOn},
        {"space repeated", key(Qt::Key_Space, " "), spaceHeld, EditorKeyAction::swallow},
        {"Ctrl+space not taken", key(Qt::Key_Space, " ", ctrl), watermark, EditorKeyAction::none},
        {"I", key(Qt::Key_I, "i"), plain, EditorKeyAction::picker},
        {"Shift+T still switches", key(Qt::Key_T, "t", shift), plain, EditorKeyAction::text},
        {"R", key(Qt::Key_R, "r"), plain, EditorKeyAction::ruler},
        {"Alt+R does nothing", key(Qt::Key_R, "r", alt), plain, EditorKeyAction::none},
        {"the I key on another layout", physicalI, plain, EditorKeyAction::picker},
        {"a plain letter", key(Qt::Key_X, "x"), plain, EditorKeyAction::none},
        {"Ctrl+=", key(Qt::Key_Equal, "=", ctrl), plain, EditorKeyAction::zoomIn},
        {"Ctrl++", key(Qt::Key_Plus, "+", ctrlShift), plain, EditorKeyAction::zoomIn},
        {"Ctrl+-", key(Qt::Key_Minus, "-", ctrl), plain, EditorKeyAction::zoomOut},
        {"Ctrl+0", key(Qt::Key_0, "0", ctrl), plain, EditorKeyAction::fit},
        {"Ctrl+1", key(Qt::Key_1, "1", ctrl), plain, EditorKeyAction::actualPixels},
        {"Ctrl+A outside text", key(Qt::Key_A, "a", ctrl), plain, EditorKeyAction::none},
        {"Ctrl+A in text", key(Qt::Key_A, "a", ctrl), text, EditorKeyAction::selectAllText},
        {"Ctrl+Z", key(Qt::Key_Z, "z", ctrl), plain, EditorKeyAction::undo},
        {"Meta+Z undoes too", key(Qt::Key_Z, "z", meta), plain, EditorKeyAction::undo},
        {"Ctrl+Shift+Z", key(Qt::Key_Z, "z", ctrlShift), plain, EditorKeyAction::redo},
        {"Ctrl+C", key(Qt::Key_C, "c", ctrl), plain, EditorKeyAction::copy},
        {"Ctrl+S", key(Qt::Key_S, "s", ctrl), plain, EditorKeyAction::save},
        {"Meta+Shift+S", key(Qt::Key_S, "s", metaShift), plain, EditorKeyAction::saveAs},
        {"Ctrl+W", key(Qt::Key_W, "w", ctrl), plain, EditorKeyAction::close},
        {"Ctrl+Q is not the editor's", key(Qt::Key_Q, "q", ctrl), plain, EditorKeyAction::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editorKeyDown(c.press, c.context), c.action) << c.name;
    }
}

// The release is taken only when it is the space key and the preview is on; with either condition
// missing the event is left for others.
TEST(EditorKeys, SpaceUpEndsTheCleanPreviewOnly)
{
    EditorKeyContext held;
    held.spacePreview = true;
    EXPECT_EQ(editorKeyUp(key(Qt::Key_Space, " "), held), EditorKeyAction::swallow);
    EXPECT_EQ(editorKeyUp(key(Qt::Key_Space, " "), {}), EditorKeyAction::none);
    EXPECT_EQ(editorKeyUp(key(Qt::Key_Escape), held), EditorKeyAction::none);
}

// All seven layers are open at once, so each answer shows which layer wins over those still open.
// Step 0 expects stitch and clears stitchDraft, step 1 then expects watermark, and so on.
TEST(EditorKeys, EscCascadeTakesOneLayerAtATime)
{
    CancelContext c;
    c.annotating = true;
    c.manual = true;
    c.unfinishedStroke = true;
    c.inspectionMode = 3;
    c.noteBusy = true;
    c.watermarkDraft = true;
    c.stitchDraft = true;
    const CancelStep order[] = {CancelStep::stitch,     CancelStep::watermark, CancelStep::noteDraft,
                                CancelStep::inspection, CancelStep::stroke,    CancelStep::annotate,
                                CancelStep::manual,     CancelStep::close};
    // Entry n is the flag that produces order[n], so both arrays have to be changed together.
    // Entry 3 is null because the inspection mode is a number and cannot be reached through a bool
    // pointer.
    bool* layers[] = {&c.stitchDraft,      &c.watermarkDraft, &c.noteBusy, nullptr,
                      &c.unfinishedStroke, &c.annotating,     &c.manual};
    // Eight rounds for seven layers: in the last one nothing is left open and the answer is to
    // close. That round clears nothing, since layers has no entry 7.
    for (int step = 0; step < 8; ++step) {
        EXPECT_EQ(cancelStep(c), order[step]) << step;
        if (step == 3) {
            c.inspectionMode = 0;
        } else if (step < 7) {
            *layers[step] = false;
        }
    }
}
