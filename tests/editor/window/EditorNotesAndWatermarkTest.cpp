// Notes and the watermark mode in the editor window: each user operation is one undo step, and
// the editing views sit where the image shows.
#include "annotations/NoteConfirmPill.h"
#include "annotations/NoteInput.h"
#include "annotations/NoteInteraction.h"
#include "annotations/NotePreview.h"
#include "annotations/WatermarkDrawing.h"
#include "annotations/WatermarkOverlay.h"
#include "editor/EditorDocument.h"
#include "foundation/Pasteboard.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/notes/EditorNotes.h"
#include "editor/watermark/WatermarkMode.h"
#include "editor/window/Editor.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewSurface.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/AlphaFade.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QThreadPool>

using namespace vq;
using namespace vq::editor;

namespace {

// Each test starts with a newly opened editor on the plain picture, so histories and drafts do not
// carry over. The editor, the fake clock and the fake clipboard come from the base fixture.
struct EditorNotesAndWatermark : vq::editor::test::EditorWindowFixture {
    void SetUp() override { openEditor(plainPicture()); }

    ImageCanvas* canvas() const { return editor->surface()->canvas(); }
    EditorDocument* document() const { return editor->document(); }

    // A press and release on the canvas at an image pixel.
    void click(QPointF pixel)
    {
        // The picture is 640 x 400 pixels but may be shown at another size and offset, so the
        // pixel is scaled into the canvas. With an image rect of 320 x 200 at (20, 10), pixel
        // (100, 100) lands on (70, 60).
        const QRectF r = canvas()->imageRect();
        const QPointF at(r.x() + pixel.x() * r.width() / 640, r.y() + pixel.y() * r.height() / 400);
        QMouseEvent press(QEvent::MouseButtonPress, at, canvas()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas(), &press);
        // On release the left button is the one that changed, but it is no longer held, so the
        // held buttons are none. sendEvent delivers before it returns, so a test can check the
        // result straight after a click.
        QMouseEvent release(QEvent::MouseButtonRelease, at, canvas()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            {});
        QCoreApplication::sendEvent(canvas(), &release);
    }
};

} // namespace

TEST_F(EditorNotesAndWatermark, APlacedNoteIsOneUndoStepAndIsCopied)
{
    editor->performToolbarAction(QStringLiteral("note"));
    annotations::NoteInteraction& notes = editor->notes()->interaction();
    ASSERT_EQ(notes.mode(), annotations::NoteInteraction::Mode::typing);
    EXPECT_EQ(notes.preview()->parentWidget(), canvas());
    // Each character is sent as its own event with key 0, so it acts as text and matches no
    // shortcut.
    for (const QChar c : QStringLiteral("Hello")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(notes.preview()->input(), &key);
    }
    // Read after the typing, so the one step expected below belongs to placing the note.
    const qsizetype before = document()->history().size();
    const quint64 copies = clipboard->changeCount();
    click(QPointF(100, 100));
    ASSERT_EQ(document()->state().notes.size(), 1);
    EXPECT_EQ(document()->state().notes[0].text, "Hello");
    EXPECT_EQ(document()->history().size(), before + 1);
    // The count only has to grow; how many changes one copy makes on the clipboard is not fixed
    // here.
    EXPECT_GT(clipboard->changeCount(), copies);
    annotations::NoteConfirmPill* pill = editor->notes()->pill();
    EXPECT_TRUE(pill->isVisible()) << "the stored note is selected, with its pill";
    EXPECT_EQ(skin::currentAlpha(pill), 0.0) << "the pill fades in as it appears";
    // The fade follows the fake clock, which has not moved since the pill appeared. This is why
    // the alpha is exactly 0 before this step and exactly 1 after it, whatever the speed of the
    // machine.
    clock->advance(0.2);
    EXPECT_EQ(skin::currentAlpha(pill), 1.0);

    editor->undo();
    EXPECT_TRUE(document()->state().notes.isEmpty());
}

// Ctrl+Z reaches the window as a person presses it: inside a note's text it undoes the typing
// and leaves the image's history alone; outside, the step that removes the selected note leaves
// neither its border nor its pill behind.
TEST_F(EditorNotesAndWatermark, CtrlZUndoesANotesTypingInsideItAndTheHistoryOutside)
{
    editor->window()->show();
    editor->performToolbarAction(QStringLiteral("note"));
    annotations::NoteInteraction& notes = editor->notes()->interaction();
    annotations::NoteInput* input = notes.preview()->input();
    // The target is named for each press because the same Ctrl+Z means different things to the
    // note's input and to the canvas.
    const auto press = [](QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(target, &event);
    };
    const auto type = [&](const QString& text) {
        for (const QChar c : text) {
            press(input, 0, Qt::NoModifier, QString(c));
        }
    };
    type(QStringLiteral("Hello"));
    click(QPointF(100, 100));
    ASSERT_EQ(document()->state().notes.size(), 1);
    // Taken once the note is placed, so the undo and redo inside the text can be shown to leave
    // this count alone.
    const qsizetype steps = document()->history().size();

    notes.beginEditInPlace(document()->state().notes[0]);
    // The caret is moved to the end first, so the typed text follows "Hello" wherever the edit
    // began.
    press(input, Qt::Key_End, {}, {});
    type(QStringLiteral(" world"));
    press(input, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
    // One undo takes back all six characters of " world", so a run of typing is undone together
    // and not letter by letter.
    EXPECT_EQ(notes.draft()->text, "Hello");
    EXPECT_EQ(notes.mode(), annotations::NoteInteraction::Mode::editing);
    EXPECT_EQ(document()->history().size(), steps) << "the image's history is not touched";
    press(input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("Z"));
    EXPECT_EQ(notes.draft()->text, "Hello world");
    // Goes back to "Hello" once more after the redo, so the text stored by Ctrl+Return equals the
    // text placed at first.
    press(input, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
    press(input, Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    ASSERT_EQ(notes.mode(), annotations::NoteInteraction::Mode::idle);
    EXPECT_EQ(document()->state().notes[0].text, "Hello");
    // Finishing the edit leaves the note selected with its pill on show. The undo below needs that
    // state, because it has to clear the selection along with the note.
    ASSERT_TRUE(notes.selectedID());
    EXPECT_TRUE(editor->notes()->pill()->isVisible());

    // On the canvas the key is the image's undo: the note goes, and so do its border and pill.
    canvas()->setFocus();
    press(canvas(), Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
    EXPECT_TRUE(document()->state().notes.isEmpty());
    // The selection, the pill's target, the pill and the border are checked separately, since
    // removing the note from the document does not by itself show that each of them has gone.
    EXPECT_FALSE(notes.selectedID());
    EXPECT_FALSE(notes.pillTarget());
    EXPECT_FALSE(editor->notes()->pill()->isVisible());
    EXPECT_FALSE(notes.decoration()->isVisible());
    // Redone, the note is back unselected.
    press(canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("Z"));
    EXPECT_EQ(document()->state().notes.size(), 1);
    EXPECT_FALSE(editor->notes()->pill()->isVisible());
}

TEST_F(EditorNotesAndWatermark, TheWatermarkModeAppliesAsOneStepThatUndoRemoves)
{
    editor->performToolbarAction(QStringLiteral("wm"));
    WatermarkMode* mode = editor->watermarkMode();
    ASSERT_TRUE(mode->active());
    EXPECT_TRUE(mode->overlay()->flags().active);
    EXPECT_EQ(canvas()->tool(), ToolId::watermark);
    const qsizetype before = document()->history().size();
    // The guide's centre is computed for the full 640 x 400 picture, so it is in image pixels,
    // which is what click() expects. The click therefore meets the guide at any zoom.
    click(
        watermarkGuideCentre(annotations::WatermarkPosition::topRight, mode->overlay()->placement(), QSizeF(640, 400)));
    // The mark lives in the mode's draft until it is applied, which is why the history has the
    // same length as before the click.
    ASSERT_TRUE(mode->draft()->mark);
    EXPECT_EQ(document()->history().size(), before) << "nothing reaches the image before applying";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The event goes straight to the key handler, so the result does not depend on which widget
    // has the focus; true means that the handler took the key.
    EXPECT_TRUE(editor->keys().handleKeyDown(&enter));
    EXPECT_FALSE(mode->active());
    ASSERT_TRUE(document()->state().watermark);
    EXPECT_EQ(document()->state().watermark->position, annotations::WatermarkPosition::topRight);
    EXPECT_EQ(document()->history().size(), before + 1);
    EXPECT_FALSE(mode->overlay()->flags().active);

    editor->undo();
    EXPECT_FALSE(document()->state().watermark);

    // Esc leaves the mode without touching the image.
    editor->performToolbarAction(QStringLiteral("wm"));
    click(watermarkGuideCentre(annotations::WatermarkPosition::center, mode->overlay()->placement(), QSizeF(640, 400)));
    editor->keys().cancel();
    EXPECT_FALSE(mode->active());
    // The undo above removed the applied watermark, so one found here could only come from the
    // cancelled draft.
    EXPECT_FALSE(document()->state().watermark);
}

// What a screen reader finds in the window: the note's input by its name, the watermark overlay
// with its six positions while the mode is on, each placing the mark.
TEST_F(EditorNotesAndWatermark, TheNoteInputAndTheWatermarkPositionsReachTheAccessibilityTree)
{
    editor->window()->show();
    // The interface of a widget, found from the window's down through the children.
    const std::function<QAccessibleInterface*(QAccessibleInterface*, const QObject*)> find =
        [&](QAccessibleInterface* at, const QObject* wanted) -> QAccessibleInterface* {
        // A child may have no interface; the branch then counts as not found and the search goes
        // on with the next child.
        if (!at) {
            return nullptr;
        }
        if (at->object() == wanted) {
            return at;
        }
        for (int i = 0; i < at->childCount(); ++i) {
            if (QAccessibleInterface* found = find(at->child(i), wanted)) {
                return found;
            }
        }
        return nullptr;
    };
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(editor->window());

    editor->performToolbarAction(QStringLiteral("note"));
    QAccessibleInterface* input = find(window, editor->notes()->interaction().preview()->input());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text(QAccessible::Name), "注释内容");
    EXPECT_EQ(input->text(QAccessible::Description), "直接输入说明，点图片放置；⌘+ ⌘− 调字号，⌘回车完成，Esc 取消");
    // Ends the note being typed before the watermark mode starts, so the second half begins
    // without a draft.
    editor->keys().cancel();

    WatermarkMode* mode = editor->watermarkMode();
    // The overlay is looked up while the mode is off. It is in the tree even then, and its
    // invisible state is what hides it from a reader; the same interface is read again once the
    // mode is on.
    QAccessibleInterface* overlay = find(window, mode->overlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->state().invisible) << "no element outside the mode";
    editor->performToolbarAction(QStringLiteral("wm"));
    ASSERT_TRUE(mode->active());
    EXPECT_FALSE(overlay->state().invisible);
    EXPECT_EQ(overlay->role(), QAccessible::Grouping);
    EXPECT_EQ(overlay->text(QAccessible::Name), "水印位置：四角或中心；鼠标涂抹代表铺满");
    QAccessibleActionInterface* actions = overlay->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The names are both what a reader speaks and the keys that doAction is called with below, so
    // changing a label also changes how the action is invoked.
    EXPECT_EQ(actions->actionNames(),
              QStringList({"左上水印", "右上水印", "左下水印", "右下水印", "居中水印", "铺满水印"}));
    actions->doAction(QStringLiteral("右下水印"));
    ASSERT_TRUE(mode->draft()->mark);
    EXPECT_EQ(mode->draft()->mark->position, annotations::WatermarkPosition::bottomRight);
    actions->doAction(QStringLiteral("铺满水印"));
    EXPECT_EQ(mode->draft()->mark->position, annotations::WatermarkPosition::tiled);
    editor->keys().cancel();
    // The action interface obtained during the mode is still held here, so a call can arrive after
    // the mode has ended and must not start it again or create a mark.
    actions->doAction(QStringLiteral("左上水印"));
    EXPECT_FALSE(mode->active()) << "an action outside the mode does nothing";
    EXPECT_TRUE(overlay->state().invisible);
}

// The colour button shows the mark's colour: graphite until another is chosen.
TEST_F(EditorNotesAndWatermark, TheWatermarkColourButtonShowsTheMarksColour)
{
    // Looks the button up again on each call, so it reads the colour now on the toolbar.
    const auto swatch = [&]() -> QColor {
        for (skin::HUDButton* button : editor->surface()->pill()->buttons()) {
            if (button->identifierName() == QLatin1String("wmColor")) {
                return button->ink();
            }
        }
        // The fatal assertions of the test library return nothing and cannot be used in a lambda
        // that returns a colour. This records the failure and goes on with an invalid colour,
        // which does not equal the expected one either.
        ADD_FAILURE() << "no colour button";
        return {};
    };
    editor->performToolbarAction(QStringLiteral("wm"));
    EXPECT_EQ(swatch(), QColor(0x4C, 0x53, 0x5E));
    // A click takes the next preset, white.
    editor->performToolbarAction(QStringLiteral("wmColor"));
    // The draft and the button are checked separately: the first shows that the choice was made,
    // the second that the toolbar followed it.
    EXPECT_EQ(editor->watermarkMode()->draft()->content.color, (annotations::WatermarkColor{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(swatch(), QColor(Qt::white));
    // Cancelled and started again, the stored choice shows.
    editor->keys().cancel();
    editor->performToolbarAction(QStringLiteral("wm"));
    EXPECT_EQ(swatch(), QColor(Qt::white));
}

TEST_F(EditorNotesAndWatermark, ClosingKeepsTextTypedIntoAStoredNoteOrStaysOpenWhenItCannotBeStored)
{
    editor->performToolbarAction(QStringLiteral("note"));
    annotations::NoteInteraction& notes = editor->notes()->interaction();
    const auto type = [&](const QString& text) {
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(notes.preview()->input(), &key);
        }
    };
    type(QStringLiteral("Hello"));
    click(QPointF(100, 100));
    ASSERT_EQ(document()->state().notes.size(), 1);

    // Too long to be stored: the close is refused and the note stays in editing.
    notes.beginEditInPlace(document()->state().notes[0]);
    ASSERT_EQ(notes.mode(), annotations::NoteInteraction::Mode::editing);
    // 2001 characters are enough for the note to be refused. The text is set in one call, as
    // typing it would take as many events.
    notes.preview()->input()->setText(QString(2001, QLatin1Char('x')));
    editor->dismiss();
    // A refused close must leave the editor usable: it is not closing, and the text is still in
    // the input to be shortened.
    EXPECT_FALSE(editor->closing());
    EXPECT_EQ(notes.mode(), annotations::NoteInteraction::Mode::editing);

    // The session handed to the opener is what the card keeps once the window is gone.
    QList<annotations::NoteAnnotation> kept;
    // Connected after the refused close, so what is recorded comes from the second attempt.
    QObject::connect(editor.get(), &Editor::sessionChanged,
                     [&](const EditorSession& session) { kept = session.state.notes; });
    // Short enough to be stored, so the same dismiss call now saves the edit first and then
    // closes, without a separate confirmation.
    notes.preview()->input()->setText(QStringLiteral("Hello world"));
    editor->dismiss();
    EXPECT_TRUE(editor->closing());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].text, "Hello world");
}

// The counterpart of the test above: text typed into a note that was never placed belongs to no
// stored note, so it does not hold up the close and is not handed over.
TEST_F(EditorNotesAndWatermark, ClosingDropsANewNotesDraft)
{
    editor->performToolbarAction(QStringLiteral("note"));
    annotations::NoteInteraction& notes = editor->notes()->interaction();
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(notes.preview()->input(), &key);
    // Makes sure that the key really reached a draft; without one, the close would have nothing to
    // drop and the test would prove nothing.
    ASSERT_TRUE(notes.draft());
    bool stored = false;
    QObject::connect(editor.get(), &Editor::sessionChanged,
                     [&](const EditorSession& session) { stored = !session.state.notes.isEmpty(); });
    editor->dismiss();
    EXPECT_TRUE(editor->closing());
    EXPECT_FALSE(stored);
}
