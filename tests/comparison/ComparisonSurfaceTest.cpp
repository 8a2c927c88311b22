// The comparison window on the offscreen platform with fake services: per-pane history, the
// tool pill and its dispatch, masks that change their look, notes, keys, copy and save.
#include "comparison/ComparisonController.h"
#include "comparison/ComparisonPane.h"
#include "comparison/ComparisonSurface.h"
#include "annotations/NoteConfirmPill.h"
#include "annotations/NoteDecoration.h"
#include "annotations/NoteInput.h"
#include "annotations/NoteInteraction.h"
#include "annotations/NoteOverlay.h"
#include "annotations/NotePreview.h"
#include "editor/EditorDocument.h"
#include "foundation/Pasteboard.h"
#include "editor/RenderPasses.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/notes/EditorNotes.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewMotion.h"
#include "editor/window/ZoomControls.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeMounts.h"
#include "platform/FakeScreens.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/HUDLabel.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"
#include "support/TempHome.h"
#include "editor/DocumentEdits.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QScreen>
#include <QApplication>
#include <QWheelEvent>
#include <QThreadPool>
#include <QtTest/QTest>

using namespace vq;
using vq::editor::ToolId;
using namespace vq::comparison;

namespace {

// One solid colour, so reading a single pixel tells whether an edit reached that spot. The format
// takes four bytes a pixel, which the figures in the history budget test rest on.
QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Each call makes a new id, so two calls give two separate notes. To change a stored note, a test
// stores the same object again, with its id kept.
annotations::NoteAnnotation noteAt(QPointF origin, const QString& text)
{
    annotations::NoteAnnotation note;
    note.id = QUuid::createUuid();
    note.text = text;
    note.origin = origin;
    note.fontSize = 14;
    note.leaderColor = Qt::red;
    note.textColor = Qt::white;
    return note;
}

// Sets the source image only; the notes and every other part of the state keep their defaults.
editor::EditorState stateOf(const QImage& source)
{
    editor::EditorState state;
    state.source = source;
    return state;
}

// Opens a comparison window on fake platform services. The fakes are held by shared pointers so a
// test can steer them (refuse clipboard writes, turn compositing on) while the window reaches them
// as services. Edits that the surface announces collect in reported as pairs of pane index and
// image, in the order they were made.
struct Surface : ::testing::Test {
    test::TempHome home;
    std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();
    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::FakeCompositing> compositing = std::make_shared<platform::FakeCompositing>();
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    std::shared_ptr<platform::FakeDesktopAppearance> appearance = std::make_shared<platform::FakeDesktopAppearance>();
    std::shared_ptr<platform::FakeMounts> mounts = std::make_shared<platform::FakeMounts>();
    // Members are destroyed in reverse order, so the guards go before the fakes they were given,
    // and the controller declared below them goes before the guards.
    platform::ScopedService<platform::Screens> screensGuard{screens};
    platform::ScopedService<platform::Clipboard> clipboardGuard{clipboard};
    platform::ScopedService<platform::Clock> clockGuard{clock};
    platform::ScopedService<platform::Compositing> compositingGuard{compositing};
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    platform::ScopedService<platform::DesktopAppearance> appearanceGuard{appearance};
    platform::ScopedService<platform::Mounts> mountsGuard{mounts};
    std::unique_ptr<ComparisonController> controller;
    QList<std::pair<int, QImage>> reported;
    int dismissed = 0;

    void SetUp() override
    {
        // The fake display takes the size of Qt's own primary screen, so window geometry worked
        // out from the service agrees with what the platform plugin reports.
        const QRect qt = QGuiApplication::primaryScreen()->geometry();
        screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, qt.width(), qt.height()))});
        // Off unless a test asks for it; the test of an interrupted closing motion turns it on to
        // get the shrinking panel.
        compositing->setRunning(false);
    }
    void TearDown() override
    {
        // The order matters. The window goes first so that it starts no more work, then running
        // pool jobs finish and the events they posted are delivered, and only then is the shared
        // cache emptied. Purged earlier, it could be filled again by a late job and carry images
        // into the next test.
        controller.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        editor::MotionImageCache::shared().purge();
        foundation::restorePasteboardItems({});
    }

    // Listening starts after the controller is built, so reported holds nothing from the opening
    // itself. The returned reference belongs to the current controller; a second call replaces
    // that controller.
    ComparisonSurface& open(const QList<QImage>& images)
    {
        controller = std::make_unique<ComparisonController>(images, std::nullopt);
        ComparisonSurface& surface = *controller->surface();
        hearEdits(surface);
        return surface;
    }
    // Kept apart from open() for the test that builds its controller from sizes and reduced
    // pictures.
    void hearEdits(ComparisonSurface& surface)
    {
        QObject::connect(&surface, &ComparisonSurface::paneImageChanged, [this](int index, const QImage& image) {
            reported.append({index, image});
        });
    }
    // Commits a two-point stroke straight to the surface, without mouse events, from the top left
    // to the bottom right of r in image pixels. The default runs from (10, 10) to (40, 30).
    static void drag(ComparisonSurface& surface, ToolId canvasTool, int pane, QRectF r = QRectF(10, 10, 30, 20))
    {
        surface.commitStroke({r.topLeft(), r.bottomRight()}, canvasTool, QColor(Qt::red), pane);
    }
    // Hands the key to the surface directly, so focus plays no part. The result tells whether the
    // surface took the key.
    static bool key(ComparisonSurface& surface, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        return surface.handleKey(&event);
    }
};

} // namespace

// Strokes go into two of three panes, then undo and redo run in the second alone. Since reported
// records what the surface tells its owner, the test also shows that an undo back to the start
// announces the opening image and not a rendered copy that merely resembles it.
TEST_F(Surface, EachPaneKeepsItsOwnUndoAndBackAtTheStartReportsTheImageItOpenedWith)
{
    const QImage first = filled(120, 80, Qt::white);
    const QImage second = filled(120, 80, Qt::gray);
    ComparisonSurface& surface = open({first, second, filled(60, 60, Qt::blue)});
    drag(surface, ToolId::arrow, 0);
    drag(surface, ToolId::box, 1);
    EXPECT_EQ(surface.activeIndex(), 1);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[1].first, 1);
    // The box starts at (10, 10), so that pixel lies on its outline and must have changed.
    EXPECT_NE(reported[1].second.pixel(10, 10), second.pixel(10, 10));

    surface.undo(); // in pane 2 only
    EXPECT_TRUE(editor::isSameImage(reported.last().second, second));
    EXPECT_TRUE(editor::isSameImage(surface.pane(1).displayed(), second));
    EXPECT_EQ(surface.pane(0).document().history().size(), 1);
    EXPECT_EQ(surface.badge()->text(), QStringLiteral("已撤销一步"));

    // Redo announces the edited image again. The undo after it leaves one step to redo, which the
    // pen stroke below has to discard.
    surface.redo();
    EXPECT_FALSE(editor::isSameImage(reported.last().second, second));
    surface.undo();
    drag(surface, ToolId::pen, 1, QRectF(5, 5, 1, 1)); // a two-point pen stroke commits
    EXPECT_EQ(surface.pane(1).document().history().size(), 1);
    EXPECT_TRUE(surface.pane(1).document().redoHistory().isEmpty());

    surface.undoAll();
    EXPECT_TRUE(editor::isSameImage(surface.pane(1).displayed(), second));
    // Counted after undoAll, so a report made by undoAll itself is not mistaken for one made by
    // the redo.
    const qsizetype before = reported.size();
    surface.redo(); // undo all cannot be redone
    EXPECT_EQ(reported.size(), before);
}

// The drag runs from (10, 10) to (12, 11), too short for an arrow. The minimum depends on the
// tool, as a pen stroke from (5, 5) to (6, 6) does commit in the test above.
TEST_F(Surface, AShortDragCommitsNothingButActivatesItsPane)
{
    ComparisonSurface& surface = open({filled(100, 100, Qt::white), filled(100, 100, Qt::white)});
    drag(surface, ToolId::arrow, 1, QRectF(10, 10, 2, 1));
    EXPECT_EQ(surface.activeIndex(), 1);
    EXPECT_TRUE(surface.pane(1).document().history().isEmpty());
    EXPECT_TRUE(reported.isEmpty());
}

// Works on bare documents with the panes' byte budget, so no window or fake service is needed.
// Three documents separate the limits: one reaches the entry count, one the bytes, and one is over
// the budget with a single entry.
TEST(PaneHistory, TwentyEntriesAndTheByteBudgetButNeverFewerThanOne)
{
    editor::EditorDocument counted(filled(10, 10, Qt::white), kPaneHistoryBytes);
    // An image of 10 x 10 is 400 bytes, so 21 pushes stay far below the budget and only the limit
    // on entries drops the oldest.
    for (int i = 0; i < 21; ++i) {
        counted.pushUndo();
    }
    EXPECT_EQ(counted.history().size(), 20);

    // 2880 x 1800 at 11,520 bytes a row: the fifth entry passes 96,000,000 bytes.
    editor::EditorDocument large(filled(2880, 1800, Qt::white), kPaneHistoryBytes);
    // Each pass puts in a newly made image, so no two entries share pixels. Four entries come to
    // 82,944,000 bytes; a fifth would make 103,680,000, so the oldest has to go.
    for (int i = 0; i < 5; ++i) {
        editor::test::putState(large, [&](editor::EditorState& s) { s = stateOf(filled(2880, 1800, Qt::white)); });
        large.pushUndo();
    }
    EXPECT_EQ(large.history().size(), 4);
    EXPECT_EQ(large.history().bytes(), 4 * 20'736'000);

    // 6000 x 4100 at four bytes a pixel is 98,400,000 bytes, over the budget on its own. The entry
    // is still kept, so that the latest edit can be undone.
    editor::EditorDocument oversized(filled(6000, 4100, Qt::white), kPaneHistoryBytes);
    oversized.pushUndo();
    EXPECT_EQ(oversized.history().size(), 1);
}

// The look of a mask can be changed after it is drawn for as long as it is the pane's last edit.
// The history size after each choice shows which calls share an undo entry.
TEST_F(Surface, TheLastMaskChangesItsLookWithOneUndoEntryPerChoice)
{
    ComparisonSurface& surface = open({filled(100, 80, Qt::white), filled(100, 80, Qt::white)});
    const QRectF box(20, 20, 40, 30);
    drag(surface, ToolId::solidMask, 0, box);
    EXPECT_EQ(surface.badge()->text(), QStringLiteral("已打码 · 可撤销"));
    // A reference, so the sizes and pixels read below are those of the pane after each further
    // edit.
    const editor::EditorDocument& document = surface.pane(0).document();
    ASSERT_EQ(document.history().size(), 1);
    // The mask covers x 20 to 60 and y 20 to 50, so (30, 30) lies well inside it.
    EXPECT_EQ(document.displayed().pixelColor(30, 30), QColor(Qt::black));

    // Dragging through the panel's colours is one undo entry.
    surface.setMaskColor(foundation::MaskColor{200, 0, 0}, false, true);
    surface.setMaskColor(foundation::MaskColor{0, 200, 0}, false, true);
    surface.setMaskColor(foundation::MaskColor{0, 0, 200}, false, true);
    // One entry for drawing the mask and one for the three colours together; the picture shows the
    // last of them.
    EXPECT_EQ(document.history().size(), 2);
    EXPECT_EQ(document.displayed().pixelColor(30, 30), QColor(0, 0, 200));
    // A menu choice is one each.
    surface.setMaskColor(foundation::MaskColor{255, 255, 255}, true, false);
    EXPECT_EQ(document.history().size(), 3);
    surface.setMaskStyle(true);
    EXPECT_EQ(document.history().size(), 4);
    EXPECT_EQ(surface.badge()->text(), QStringLiteral("已切换为像素马赛克"));

    // Undo leaves the user's mask style alone.
    surface.undo();
    EXPECT_TRUE(editor::redactionStyleIsMosaic());

    // After another edit the choice only sets the look of the next mask.
    drag(surface, ToolId::arrow, 0, QRectF(70, 10, 20, 20));
    // Taken after the arrow, which is now the last edit in place of the mask. The colour choice
    // that follows must therefore leave the history as it is.
    const qsizetype entries = document.history().size();
    surface.setMaskColor(foundation::MaskColor{200, 0, 0}, true, false);
    EXPECT_EQ(document.history().size(), entries);
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces.
    EXPECT_EQ(surface.maskColor(), (foundation::MaskColor{200, 0, 0}));
}

// The pill has to follow three things: the chosen tool, the history of whichever pane is active,
// and the range of note sizes the active image allows. The images differ in size so that the last
// of these can be seen at its limit.
TEST_F(Surface, ThePillFollowsTheToolAndTheActivePanesHistory)
{
    ComparisonSurface& surface = open({filled(100, 40, Qt::white), filled(300, 200, Qt::white)});
    skin::PillBar* pill = surface.pill();
    // The done button is there only while a tool is chosen. Because the set of buttons changes,
    // the test looks them up by name each time it needs one.
    EXPECT_EQ(pill->button(QStringLiteral("done")), nullptr);
    EXPECT_FALSE(pill->button(QStringLiteral("undo"))->isEnabled());

    surface.performTool(QStringLiteral("rect"));
    EXPECT_EQ(surface.activeTool(), QStringLiteral("rect"));
    EXPECT_NE(pill->button(QStringLiteral("done")), nullptr);
    // The tool reaches the canvas of the second pane although the first is the active one, so a
    // drag can begin in either.
    EXPECT_EQ(surface.pane(1).canvas()->tool(), ToolId::box);

    drag(surface, ToolId::box, 1);
    EXPECT_TRUE(pill->button(QStringLiteral("undo"))->isEnabled());
    // The first pane has no edits, so undo goes off again although the second pane still has one.
    surface.activatePane(0);
    EXPECT_FALSE(pill->button(QStringLiteral("undo"))->isEnabled());

    // A 100 x 40 image allows 10 px notes only: both stepper ends are off for one.
    surface.performTool(QStringLiteral("note"));
    surface.pane(0).notes()->interaction().setFontScale(0.45);
    // The scale was set on the interaction and not through the surface, so the toolbar is
    // refreshed by hand before its stepper is read.
    surface.refreshToolbar();
    skin::HUDButton* size = pill->button(QStringLiteral("noteSize"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->stepperText(), QStringLiteral("10px"));
    EXPECT_FALSE(size->stepperCanDecrease());
    EXPECT_FALSE(size->stepperCanIncrease());

    // Leaving the note tool drops the unfinished note.
    surface.performTool(QStringLiteral("arrow"));
    EXPECT_EQ(surface.pane(0).notes()->interaction().mode(), annotations::NoteInteraction::Mode::idle);
    EXPECT_FALSE(surface.pane(0).notes()->interaction().enabled());
}

// The first call only picks the pen. Each later call with the pen already active moves it to the
// next preset.
TEST_F(Surface, ClickingTheActiveShapeToolStepsItsWidth)
{
    ComparisonSurface& surface = open({filled(100, 100, Qt::white), filled(100, 100, Qt::white)});
    surface.performTool(QStringLiteral("pen"));
    EXPECT_DOUBLE_EQ(surface.strokeScales().forTool(ToolId::pen), 1.0);
    // From 1.0 the steps go up through 1.6 and 2.4, then wrap to the smallest, 0.65, and return to
    // 1.0.
    for (double expected : {1.6, 2.4, 0.65, 1.0}) {
        surface.performTool(QStringLiteral("pen"));
        EXPECT_DOUBLE_EQ(surface.strokeScales().forTool(ToolId::pen), expected);
    }
    // 1.3 lies between the presets 1.0 and 1.6, and the step goes to the next larger one.
    surface.setStrokeScale(QStringLiteral("pen"), 1.3); // no preset: the next is 粗
    surface.performTool(QStringLiteral("pen"));
    EXPECT_DOUBLE_EQ(surface.strokeScales().forTool(ToolId::pen), 1.6);
    // Widths are kept for each tool, so stepping the pen has left the arrow at its default.
    EXPECT_DOUBLE_EQ(surface.strokeScales().forTool(ToolId::arrow), 1.0);
}

// Three panes make wrapping visible in both directions. Esc is then pressed three times, and each
// press must undo just one layer: the unfinished note, the chosen tool, and last the window.
TEST_F(Surface, TabCyclesThePanesAndEscBacksOutOneLayerAtATime)
{
    ComparisonSurface& surface =
        open({filled(200, 100, Qt::white), filled(200, 100, Qt::white), filled(200, 100, Qt::white)});
    // Heard here instead of by the controller, which would close the window.
    QObject::disconnect(&surface, &ComparisonSurface::dismissRequested, controller.get(), nullptr);
    const QMetaObject::Connection heard =
        QObject::connect(&surface, &ComparisonSurface::dismissRequested, [this] { ++dismissed; });
    // Going back from the first pane wraps to the third, and Tab from there wraps to the first.
    EXPECT_TRUE(key(surface, Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(surface.activeIndex(), 2);
    EXPECT_TRUE(key(surface, Qt::Key_Tab));
    EXPECT_EQ(surface.activeIndex(), 0);
    // With Ctrl held the surface refuses the key, and the active pane stays as it was.
    EXPECT_FALSE(key(surface, Qt::Key_Tab, Qt::ControlModifier));

    surface.performTool(QStringLiteral("note"));
    EXPECT_NE(surface.pane(0).notes()->interaction().mode(), annotations::NoteInteraction::Mode::idle);
    // This press ends only the unfinished note. The tool stays chosen, so the next press has
    // something to leave before the window is asked to close.
    EXPECT_TRUE(key(surface, Qt::Key_Escape));
    EXPECT_EQ(surface.pane(0).notes()->interaction().mode(), annotations::NoteInteraction::Mode::idle);
    EXPECT_EQ(surface.activeTool(), QStringLiteral("note"));
    key(surface, Qt::Key_Escape);
    EXPECT_TRUE(surface.activeTool().isEmpty());
    EXPECT_EQ(surface.badge()->text(), QStringLiteral("已退出标注"));
    EXPECT_EQ(dismissed, 0);
    key(surface, Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    // With the listener gone, Ctrl+W can no longer raise the count, and only the return value
    // shows that the key was taken.
    QObject::disconnect(heard);
    EXPECT_TRUE(key(surface, Qt::Key_W, Qt::ControlModifier)); // taken even without a listener
    EXPECT_EQ(dismissed, 1);
}

// The second pane is masked over half its width, so the pixels alone tell an edited pane from its
// original and from the other pane, both in the clipboard's PNG and in the saved file.
TEST_F(Surface, CopyPutsTheActivePaneOnTheClipboardAndSaveWritesANewShot)
{
    const QString folder = home.file(QStringLiteral("Shots"));
    // The folder is set through the preference, as a user's choice would be, so the save asks
    // nothing and writes inside the temporary home.
    preferences->setValue(foundation::kScreenshotSaveFolderKey, folder);
    ComparisonSurface& surface = open({filled(40, 30, Qt::white), filled(40, 30, Qt::green)});
    key(surface, Qt::Key_Tab);
    // The mask covers x 0 to 20 of the 40 px width: (5, 5) turns black and (30, 5) stays green.
    drag(surface, ToolId::solidMask, 1, QRectF(0, 0, 20, 30));
    EXPECT_TRUE(key(surface, Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(surface.badge()->text(), QStringLiteral("已复制图片 2"));
    const auto png = clipboard->read(QStringLiteral("image/png"));
    ASSERT_TRUE(png);
    const QImage copied = QImage::fromData(*png, "PNG");
    EXPECT_EQ(copied.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(copied.pixelColor(30, 5), QColor(Qt::green));

    EXPECT_TRUE(key(surface, Qt::Key_S, Qt::ControlModifier));
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The name is random, so only its form is checked: a UUID of 36 characters without braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Shot_[0-9a-fA-F-]{36}\\.png$")).match(files[0]).hasMatch())
        << files[0].toStdString();
    EXPECT_EQ(QImage(QDir(folder).filePath(files[0])).pixelColor(30, 5), QColor(Qt::green));
    EXPECT_EQ(surface.badge()->text(), QStringLiteral("已保存到「Shots」"));

    // The badge must mark a refused write as a failure and not repeat the message of a successful
    // copy.
    clipboard->refuseWrites(true);
    surface.copyActiveImage();
    EXPECT_TRUE(surface.badge()->failure());
}

// Follows one note through being stored, stored again unchanged, changed, undone and masked over.
// The id stays the same throughout, which makes a later store a change to the note and not a
// second note.
TEST_F(Surface, ANoteIsOneUndoEntryAndConfirmingItUnchangedAddsNone)
{
    ComparisonSurface& surface = open({filled(200, 100, Qt::white), filled(200, 100, Qt::white)});
    editor::EditorNotes& notes = *surface.pane(1).notes();
    annotations::NoteAnnotation note;
    note.id = QUuid::createUuid();
    note.text = QStringLiteral("before");
    note.origin = {20, 20};
    note.fontSize = 14;
    note.leaderColor = Qt::red;
    note.textColor = Qt::white;
    ASSERT_TRUE(notes.storeNote(note));
    EXPECT_EQ(surface.pane(1).document().history().size(), 1);
    // Storing an identical note succeeds, yet it must not leave an undo step that would appear to
    // do nothing.
    EXPECT_TRUE(notes.storeNote(note));
    EXPECT_EQ(surface.pane(1).document().history().size(), 1);

    note.text = QStringLiteral("after");
    ASSERT_TRUE(notes.storeNote(note));
    EXPECT_EQ(surface.pane(1).document().state().notes.size(), 1);
    // Undo works on the active pane. Activating the second pane here makes sure the step is taken
    // back where the note is.
    surface.activatePane(1);
    surface.undo();
    EXPECT_EQ(surface.pane(1).document().state().notes.value(0).text, QStringLiteral("before"));
    // A mask over the note burns it in and takes it off the list; undo brings it back.
    drag(surface, ToolId::solidMask, 1, QRectF(15, 15, 60, 40));
    // The mask spans (15, 15) to (75, 55) and so covers the note's origin at (20, 20).
    EXPECT_TRUE(surface.pane(1).document().state().notes.isEmpty());
    surface.undo();
    EXPECT_EQ(surface.pane(1).document().state().notes.size(), 1);
    EXPECT_TRUE(surface.pane(0).document().history().isEmpty());
}

// A note typed and clicked into a pane is left selected with its border and pill; the pane's
// undo, redo and undo-all (keys, button, hold) take the selection with them, so neither an empty
// border nor a stray pill stays behind.
TEST_F(Surface, UndoAndRedoInAPaneLeaveNoNoteSelected)
{
    ComparisonSurface& surface = open({filled(200, 100, Qt::white), filled(200, 100, Qt::white)});
    // A widget counts as visible only when its window is shown, so without this the checks on the
    // pill and the border would prove nothing.
    surface.window()->show();
    editor::EditorNotes& notes = *surface.pane(0).notes();
    annotations::NoteInteraction& interaction = notes.interaction();
    editor::ImageCanvas* canvas = surface.pane(0).canvas();
    // Delivers the key through Qt to a given widget, unlike the fixture's key(), which calls the
    // surface. The way from the focused canvas to the undo is thereby tested too.
    const auto send = [](QWidget* target, int code, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
        QCoreApplication::sendEvent(target, &event);
    };
    // Press and release fall on the same point, which makes this a click and not a drag. The
    // release reports no button held, as Qt does for a real one.
    const auto click = [](QWidget* target, QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(target, &release);
    };
    // Places a note as a user would: choose the tool, type into the floating preview, then click
    // the canvas. The position is a fraction of the shown image, so it holds at whatever scale the
    // pane displays it.
    const auto place = [&](const QString& text, QPointF fraction) {
        surface.performTool(QStringLiteral("note"));
        for (const QChar c : text) {
            send(interaction.preview()->input(), 0, Qt::NoModifier, QString(c));
        }
        const QRectF r = canvas->imageRect();
        const QPointF at(r.x() + r.width() * fraction.x(), r.y() + r.height() * fraction.y());
        click(canvas, at);
    };
    const auto expectNothingSelected = [&] {
        EXPECT_FALSE(interaction.selectedID());
        EXPECT_FALSE(notes.pill()->isVisible());
        // There may be no border object at all, which counts as nothing selected just as a hidden
        // one does.
        EXPECT_FALSE(interaction.decoration() && interaction.decoration()->isVisible());
    };
    place(QStringLiteral("Hi"), {0.3, 0.3});
    ASSERT_EQ(surface.pane(0).document().state().notes.size(), 1);
    ASSERT_TRUE(interaction.selectedID());
    ASSERT_TRUE(notes.pill()->isVisible());

    canvas->setFocus();
    send(canvas, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
    EXPECT_TRUE(surface.pane(0).document().state().notes.isEmpty());
    expectNothingSelected();
    // Redo brings the note back into the state, but it must not bring the selection back with it.
    send(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("Z"));
    EXPECT_EQ(surface.pane(0).document().state().notes.size(), 1);
    expectNothingSelected();

    skin::HUDButton* undo = surface.pill()->button(QStringLiteral("undo"));
    ASSERT_NE(undo, nullptr);
    // Placed away from the first note, which the redo has restored, so the click falls on an empty
    // spot. Undoing it leaves that first note, hence the count of one below.
    place(QStringLiteral("Yo"), {0.7, 0.6});
    ASSERT_TRUE(interaction.selectedID());
    click(undo, QRectF(undo->rect()).center());
    EXPECT_EQ(surface.pane(0).document().state().notes.size(), 1);
    expectNothingSelected();

    place(QStringLiteral("Go"), {0.7, 0.6});
    ASSERT_TRUE(interaction.selectedID());
    Q_EMIT undo->longPressed(); // what holding the button does
    // A long press undoes everything, so the first note goes as well as the one just placed.
    EXPECT_TRUE(surface.pane(0).document().state().notes.isEmpty());
    expectNothingSelected();
}

// Covers the deletion of a note that exists and then of one already gone. The second must count as
// success while leaving no trace in the history or on the clipboard.
TEST_F(Surface, DeletingANoteIsOneUndoEntryWithItsBadgeAndAGoneNoteDeletesSilently)
{
    ComparisonSurface& surface = open({filled(200, 100, Qt::white), filled(200, 100, Qt::white)});
    editor::EditorNotes& notes = *surface.pane(0).notes();
    annotations::NoteAnnotation note;
    note.id = QUuid::createUuid();
    note.text = QStringLiteral("gone");
    note.origin = {20, 20};
    note.fontSize = 14;
    ASSERT_TRUE(notes.storeNote(note));
    ASSERT_TRUE(notes.deleteNote(note.id));
    EXPECT_TRUE(surface.pane(0).document().state().notes.isEmpty());
    // One entry for storing the note and one for deleting it.
    EXPECT_EQ(surface.pane(0).document().history().size(), 2);
    EXPECT_EQ(surface.badge()->text(), QStringLiteral("已删除注释 · 可撤销"));
    EXPECT_FALSE(surface.badge()->failure());

    // Emptied first, so anything found below could only come from the second deletion.
    clipboard->clear();
    EXPECT_TRUE(notes.deleteNote(note.id));
    EXPECT_EQ(surface.pane(0).document().history().size(), 2);
    EXPECT_FALSE(clipboard->read(QStringLiteral("image/png")));
}

// The controller gets the real sizes and small pictures to show until decoding ends. During that
// time each way into the document is tried and must change nothing. Afterwards the same window has
// to take edits that start from the decoded images.
TEST_F(Surface, AWindowOpenedOnReducedPicturesTakesNoEditUntilItsImagesArrive)
{
    controller = std::make_unique<ComparisonController>(QList<QSize>{{120, 80}, {120, 80}},
                                                        QList<QImage>{filled(12, 8, Qt::red), filled(12, 8, Qt::blue)},
                                                        std::nullopt);
    ComparisonSurface& surface = *controller->surface();
    hearEdits(surface);
    EXPECT_TRUE(surface.waitingForImages());
    // The label gives the size of the real image, not that of the 12 x 8 picture on show.
    EXPECT_EQ(surface.pane(0).labelText(), QStringLiteral("图片 1 · 120 × 80"));
    // Reads what the canvas actually paints at the middle of its image. The widget position is
    // used directly as a pixel of the grab, which holds at a device pixel ratio of 1.
    const auto centreOf = [](ComparisonPane& pane) {
        editor::ImageCanvas* canvas = pane.canvas();
        return canvas->grab().toImage().pixelColor(canvas->imageRect().center().toPoint());
    };
    EXPECT_EQ(centreOf(surface.pane(0)), QColor(Qt::red));

    // Nothing is drawn into, copied from or noted on a picture that is not the image yet.
    drag(surface, ToolId::arrow, 0);
    // The key is taken although there is nothing to copy yet; the empty clipboard below shows that
    // no reduced picture was put there.
    EXPECT_TRUE(key(surface, Qt::Key_C, Qt::ControlModifier));
    annotations::NoteAnnotation note;
    note.id = QUuid::createUuid();
    note.text = QStringLiteral("early");
    note.origin = {20, 20};
    note.fontSize = 14;
    EXPECT_FALSE(surface.pane(0).notes()->storeNote(note));
    EXPECT_TRUE(surface.pane(0).document().history().isEmpty());
    EXPECT_FALSE(clipboard->read(QStringLiteral("image/png")));

    const QImage first = filled(120, 80, Qt::white);
    const QImage second = filled(120, 80, Qt::gray);
    controller->imagesDecoded({first, second});
    EXPECT_FALSE(surface.waitingForImages());
    EXPECT_TRUE(editor::isSameImage(surface.pane(1).displayed(), second));
    EXPECT_EQ(centreOf(surface.pane(0)), QColor(Qt::white));
    EXPECT_TRUE(reported.isEmpty()); // the images arriving is no edit of the items

    drag(surface, ToolId::arrow, 0);
    EXPECT_EQ(surface.pane(0).document().history().size(), 1);
    surface.undo();
    // The arrow is one report and its undo the other. The undo leads back to the decoded image, so
    // the history did not start from the reduced picture.
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(editor::isSameImage(reported.last().second, first));
}

// Three requests to close arrive in a row, two with motion and one immediate, and the owner may
// hear of the close only once.
TEST_F(Surface, ClosingRunsTheCloseCallbackOnceAndReleasesTheImages)
{
    int closed = 0;
    open({filled(800, 600, Qt::white), filled(800, 600, Qt::white)});
    QObject::connect(controller.get(), &ComparisonController::closed, [&] { ++closed; });
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Vorquell · 2 张图片对比"));
    controller->closeWithMotion();
    controller->closeWithMotion();
    controller->closeImmediately();
    EXPECT_EQ(closed, 1);
    // The controller and its surface outlive the close, so the pane can still be asked. Its
    // picture has shrunk to a pixel at most, which frees the memory of the full image.
    EXPECT_LE(controller->surface()->pane(0).displayed().width(), 1);
}

// Marks are shown as an overlay over an unmarked base image, and a mask drawn later has to hide
// the marks beneath it. The test reads the overlay's presentation after each edit to see which
// shapes, patches and notes it holds.
TEST_F(Surface, ShapesAndNotesAreDrawnOverTheImageBeforeTheFirstShapeAndLaterMasksCoverThem)
{
    const QImage white = filled(200, 100, Qt::white);
    ComparisonSurface& surface = open({white, filled(200, 100, Qt::white)});
    ComparisonPane& pane = surface.pane(0);
    // Asks the overlay anew on each use, since each edit can change what it presents or remove it
    // altogether.
    const auto shown = [&] { return pane.overlays().notes()->presentation(); };
    EXPECT_FALSE(shown());

    drag(surface, ToolId::arrow, 0);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->shapes.size(), 1);
    ASSERT_TRUE(pane.canvas()->presentationBase());
    // The base is the image from before the arrow. Were the arrow already rendered into it, the
    // overlay would draw it a second time.
    EXPECT_TRUE(editor::isSameImage(*pane.canvas()->presentationBase(), white));

    // A mask laid after the shape: its area, cut from the rendered pane, lies over the shapes.
    drag(surface, ToolId::solidMask, 0, QRectF(100, 40, 40, 30));
    ASSERT_EQ(shown()->patches.size(), 1);
    // The mask's area of 40 x 30 at (100, 40), widened by 6 px on the left and right and by 4 px
    // above and below.
    EXPECT_EQ(shown()->patches[0].rect, QRectF(94, 36, 52, 38));
    // (26, 19) is the middle of the patch and stands for (120, 55) in the image, inside the mask.
    EXPECT_EQ(shown()->patches[0].image.pixelColor(26, 19), QColor(Qt::black));
    EXPECT_EQ(pane.overlays().masks()->presentation()->patches.size(), 1);

    // A note edited in place leaves the overlay until it is back.
    editor::EditorNotes& notes = *pane.notes();
    annotations::NoteAnnotation note;
    note.id = QUuid::createUuid();
    note.text = QStringLiteral("look");
    note.origin = {10, 60};
    note.fontSize = 14;
    ASSERT_TRUE(notes.storeNote(note));
    EXPECT_EQ(shown()->notes.size(), 1);
    // The signal is sent by hand in place of opening the note for editing. Only the note with this
    // id leaves the overlay; the arrow stays.
    Q_EMIT notes.interaction().noteExcluded(note.id);
    EXPECT_TRUE(shown()->notes.isEmpty());
    EXPECT_EQ(shown()->shapes.size(), 1);
    Q_EMIT notes.interaction().noteRestored();
    EXPECT_EQ(shown()->notes.size(), 1);

    surface.undoAll();
    // With no marks left there is neither overlay nor separate base, and the canvas shows the
    // document's own image.
    EXPECT_FALSE(shown());
    EXPECT_FALSE(pane.canvas()->presentationBase());
}

// With compositing on, the close runs as a motion that is still under way when the immediate close
// arrives. The panel count is taken before and after to show that the second close removes what
// the first put up.
TEST_F(Surface, AClosingMotionCutShortByAnImmediateCloseLeavesNoPanelAndClosesOnce)
{
    compositing->setRunning(true);
    int closed = 0;
    open({filled(800, 600, Qt::white), filled(800, 600, Qt::gray)});
    QObject::connect(controller.get(), &ComparisonController::closed, [&] { ++closed; });
    controller->closeWithMotion();
    EXPECT_EQ(editor::previewmotion::panelCount(), 1); // the window's picture shrinks
    // The owner is not told yet, because the motion has not finished.
    EXPECT_EQ(closed, 0);
    controller->closeImmediately();
    EXPECT_EQ(editor::previewmotion::panelCount(), 0);
    EXPECT_EQ(closed, 1);
}

// Each kind of edit is tried with a renderer that throws. The pane must keep its picture, state
// and both histories, report nothing and show a failure badge. Redo is tried last, since it needs
// a successful undo before it.
TEST_F(Surface, AnEditWhoseRenderFailsLeavesThePaneItsPictureAndItsHistory)
{
    ComparisonSurface& surface = open({filled(240, 120, Qt::white), filled(240, 120, Qt::white)});
    ComparisonPane& pane = surface.pane(0);
    editor::EditorNotes& notes = *pane.notes();
    // Notes make every render of the pane run the note pass, which is made to fail below.
    ASSERT_TRUE(notes.storeNote(noteAt({10, 10}, QStringLiteral("a"))));
    ASSERT_TRUE(notes.storeNote(noteAt({10, 70}, QStringLiteral("b"))));
    // Drawn clear of both notes, so they stay in the list and keep the note pass running. The
    // history holds three entries: two notes and this mask.
    drag(surface, ToolId::solidMask, 0, QRectF(180, 10, 40, 30));
    ASSERT_EQ(pane.document().history().size(), 3);
    // Needed by the two mask edits below: without a last mask to redraw, a new colour or style
    // would only be kept for the next mask and nothing would be rendered.
    ASSERT_TRUE(pane.lastMaskOperation());

    // A copy of the working passes, used both as the base for the failing set and to switch
    // rendering back on before the redo.
    const auto passes = editor::editorRenderPasses();
    // Runs on an early return from a failed ASSERT too, so the throwing pass cannot reach later
    // tests.
    const auto restore = qScopeGuard([] { editor::restoreEditorRenderPasses(); });
    const auto failRenders = [&] {
        editor::EditorRenderPasses failing = passes;
        failing.drawNotes = [](QImage&, const QImage&, const QList<annotations::NoteAnnotation>&) {
            throw foundation::PirkError(QStringLiteral("图片过大或无法分配内存"));
        };
        editor::setEditorRenderPasses(failing);
    };
    // Works in two halves: the call records the pane as it is now, and the function it returns
    // compares the pane with that record after the edit. The document is captured by reference to
    // read the new state, the recorded values by copy.
    const auto expectUnchanged = [&](const char* edit) {
        const editor::EditorDocument& document = pane.document();
        const editor::EditorState state = document.state();
        const QImage shown = document.displayed();
        const qsizetype undo = document.history().size();
        const qsizetype redo = document.redoHistory().size();
        const qsizetype reports = reported.size();
        return [&document, &surface, state, shown, undo, redo, reports, this, edit] {
            SCOPED_TRACE(edit);
            EXPECT_TRUE(editor::isSameImage(document.state().source, state.source));
            EXPECT_EQ(document.state().notes.size(), state.notes.size());
            EXPECT_EQ(document.state().smartMaskColor, state.smartMaskColor);
            EXPECT_TRUE(editor::isSameImage(document.displayed(), shown));
            EXPECT_EQ(document.history().size(), undo);
            EXPECT_EQ(document.redoHistory().size(), redo);
            EXPECT_EQ(reported.size(), reports) << "nothing reported as changed";
            EXPECT_TRUE(surface.badge()->failure());
        };
    };
    // The edits run one after another on the same pane. As each must leave it unchanged, they all
    // start from the same three entries.
    const QList<std::pair<const char*, std::function<void()>>> edits = {
        {"arrow", [&] { drag(surface, ToolId::arrow, 0, QRectF(120, 80, 40, 20)); }},
        {"mask", [&] { drag(surface, ToolId::solidMask, 0, QRectF(120, 80, 40, 20)); }},
        {"mask colour",
         [&] {
             surface.setMaskColor(foundation::MaskColor{200, 0, 0}, true, false);
         }},
        {"mask style", [&] { surface.setMaskStyle(true); }},
        {"undo", [&] { surface.undo(); }},
        {"note",
         [&] {
             // A note, unlike the other edits, also tells its caller of the failure through the
             // return value.
             EXPECT_FALSE(notes.storeNote(noteAt({120, 60}, QStringLiteral("c"))));
         }},
    };
    failRenders();
    for (const auto& [name, edit] : edits) {
        // A neutral badge replaces the failure left by the previous edit, which would otherwise
        // satisfy the check for this one.
        surface.showBadge(QStringLiteral("-"), false, 5);
        const auto check = expectUnchanged(name);
        edit();
        check();
    }

    // The undo has to render successfully to leave something to redo, so the working passes return
    // for this one step.
    editor::setEditorRenderPasses(passes);
    surface.undo();
    ASSERT_EQ(pane.document().redoHistory().size(), 1);
    failRenders();
    const auto check = expectUnchanged("redo");
    surface.redo();
    check();
    EXPECT_TRUE(surface.pane(1).document().history().isEmpty());
}

// Counts layout passes by listening to the comparison's debug log. The yardstick is measured, not
// fixed: one toolbar refresh gives the number of lines that the arrival of four images may cost.
TEST_F(Surface, DecodedImagesArrivingTogetherLayTheWindowOutOnce)
{
    QList<QSize> sizes(4, QSize(120, 80));
    QList<QImage> reduced(4, filled(12, 8, Qt::red));
    controller = std::make_unique<ComparisonController>(sizes, reduced, std::nullopt);
    ComparisonSurface& surface = *controller->surface();
    // Once the first frame is painted, every layout pass logs where the panes and tools lie.
    QLoggingCategory::setFilterRules(QStringLiteral("vorquell.comparison.debug=true"));
    // Static, because a Qt message handler is a plain function pointer and its lambda can capture
    // nothing. The list is emptied at once, as a static keeps its lines when the test is run again
    // in the same process.
    static QStringList lines;
    lines.clear();
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        lines.append(text);
        if (previous) {
            previous(type, context, text);
        }
    });
    // Set up before the first ASSERT, so the handler and the logging rules are put back even when
    // the test stops early.
    const auto restore = qScopeGuard([] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });
    const auto count = [](const char* prefix) {
        return std::count_if(lines.cbegin(), lines.cend(),
                             [prefix](const QString& l) { return l.startsWith(QLatin1String(prefix)); });
    };
    controller->window()->show();
    // Waits for the first painted frame, since layout lines are logged only from then on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("comparison layout") > 0; }, 60000));

    // As many passes as one refresh of the toolbar, not one per pane.
    lines.clear();
    surface.refreshToolbar();
    const auto onePass = count("comparison layout");
    // If nothing were logged, the comparison below would pass as zero against zero.
    ASSERT_GT(onePass, 0);
    lines.clear();
    controller->imagesDecoded(QList<QImage>(4, filled(120, 80, Qt::white)));
    EXPECT_FALSE(surface.waitingForImages());
    EXPECT_EQ(count("comparison layout"), onePass);
    // Laying out once must not mean repainting once: each pane has to show its white image in
    // place of the red picture.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(surface.pane(i).canvas()->grab().toImage().pixelColor(
                      surface.pane(i).canvas()->imageRect().center().toPoint()),
                  QColor(Qt::white));
    }
}

// The dark card is judged by rendered pixels and the light card by the text colour in the palette,
// because on a light ground the brightest pixel would be the card and not the text.
TEST_F(Surface, TheZoomPercentageStandsOutOnTheDarkCard)
{
    ComparisonSurface& surface = open({filled(200, 100, Qt::white), filled(200, 100, Qt::white)});
    // Returns the brightest grey value found in the area. Smoothed letter edges blend into the
    // card, so the peak comes nearer to the text colour than an average would; the card itself
    // comes to a grey of about 31.
    const auto brightest = [&surface] {
        // The percentage's own area, rendered with the card behind it.
        const QWidget* percent = surface.zoom()->findChild<QWidget*>(QStringLiteral("pirk-zoom-percent"));
        // Grabbed from the surface and not from the label, so that the card is painted behind the
        // text.
        const QImage shot = surface.grab(QRect(percent->mapTo(&surface, QPoint()), percent->size())).toImage();
        int best = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                best = std::max(best, qGray(shot.pixel(x, y)));
            }
        }
        return best;
    };
    surface.setDark(true);
    EXPECT_GT(brightest(), 160); // light text on #1E1F23
    surface.setDark(false);
    EXPECT_LT(qGray(surface.zoom()
                        ->findChild<QWidget*>(QStringLiteral("pirk-zoom-percent"))
                        ->palette()
                        .color(QPalette::WindowText)
                        .rgb()),
              128);
}

// The table pairs each tool with the badge its commit shows; only the solid mask has wording of
// its own. The second half checks that placing a note and copying the result are separate
// outcomes.
TEST_F(Surface, EachCommitInAPaneSaysWhatItDidAndAPlacedNoteSaysWhenItsCopyFailed)
{
    ComparisonSurface& surface = open({filled(200, 100, Qt::white), filled(200, 100, Qt::white)});
    const struct {
        ToolId tool;
        const char* badge;
    } strokes[] = {
        {ToolId::solidMask, "已打码 · 可撤销"},
        {ToolId::mosaicMask, "已标注 · Ctrl+Z 可撤销"},
        {ToolId::arrow, "已标注 · Ctrl+Z 可撤销"},
    };
    for (const auto& stroke : strokes) {
        SCOPED_TRACE(stroke.badge);
        drag(surface, stroke.tool, 0);
        EXPECT_EQ(surface.badge()->text(), QString::fromUtf8(stroke.badge));
        EXPECT_FALSE(surface.badge()->failure());
    }

    // Refused only now, after the strokes, so their badges are checked with a working clipboard.
    clipboard->refuseWrites(true);
    // The note is stored and the call succeeds although the copy fails. The badge alone carries
    // the failure, so the user does not place the note twice.
    ASSERT_TRUE(surface.pane(1).notes()->storeNote(noteAt({20, 20}, QStringLiteral("kept"))));
    EXPECT_EQ(surface.pane(1).document().state().notes.size(), 1);
    EXPECT_EQ(surface.badge()->text(), QStringLiteral("注释已放置，复制失败，可点复制重试"));
    EXPECT_TRUE(surface.badge()->failure());
}

// The wheel turns over the first pane while the second is watched, so the link between the panes
// is tested together with the quick drawing. Both the pane's flag and its pixels are read, since
// the flag alone would not show how the image was painted.
TEST_F(Surface, AWheelStepDrawsThePanesUnsmoothedUntilTheWheelStopsThenRepaintsThemSmoothly)
{
    // A one-pixel checkerboard shown at a fraction of its size: smoothed it is grey, unsmoothed
    // each pixel stays black or white.
    QImage grain(2400, 1600, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grain.height(); ++y) {
        for (int x = 0; x < grain.width(); ++x) {
            grain.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
        }
    }
    ComparisonSurface& surface = open({grain, grain});
    controller->window()->show();
    // The canvas has to be on screen before paints can be counted on, and the last check depends
    // on one that comes unasked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    editor::ImageViewport* viewport = surface.pane(0).viewport();
    editor::ImageCanvas* other = surface.pane(1).canvas();
    QList<bool> quickAtPaint;
    // Notes at each paint whether it was a quick one. The end of the test needs this to show that
    // a smooth paint took place and not merely that the flag was cleared.
    QObject::connect(other, &editor::ImageCanvas::painted,
                     [&quickAtPaint, other] { quickAtPaint.append(other->isDrawingQuickly()); });
    // The share of black or white pixels in the middle of the image as the pane shows it.
    const auto starkShare = [other] {
        // Stays 30 px inside the visible image, so the card and the image's edges do not count.
        const QRect middle = other->imageRect().toRect().intersected(other->rect()).adjusted(30, 30, -30, -30);
        const QImage shot = other->grab(middle).toImage();
        int stark = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const int g = qGray(shot.pixel(x, y));
                // Smoothing mixes black and white to a grey near 127, far from both limits, while
                // an untouched pixel is 0 or 255.
                stark += g < 30 || g > 225;
            }
        }
        return double(stark) / std::max(1, shot.width() * shot.height());
    };
    ASSERT_FALSE(other->isDrawingQuickly()); // opening is no zoom step
    // The starting point: the image is drawn smoothly at rest, so a high share later can only come
    // from the wheel.
    ASSERT_LT(starkShare(), 0.5);

    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // A delta of 120 is one notch of an ordinary wheel, and the Ctrl key makes it a zoom.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    // Sent synchronously, so the flag is read before the event loop can run and end the quick
    // drawing.
    QApplication::sendEvent(viewport, &wheel);
    // The linked pane zoomed too and draws unsmoothed while the wheel turns.
    ASSERT_TRUE(other->isDrawingQuickly());
    EXPECT_GT(starkShare(), 0.9);

    // Without another step it repaints smoothly on its own.
    quickAtPaint.clear();
    // Ends when the newest paint on record was a smooth one, or fails after five seconds. The
    // record was emptied after the last grab, so a paint from before cannot satisfy it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quickAtPaint.isEmpty() && !quickAtPaint.last(); }, 5000));
    EXPECT_LT(starkShare(), 0.5);
}
