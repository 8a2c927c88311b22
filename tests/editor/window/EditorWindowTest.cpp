// The editor window on the offscreen platform, with fake screens, clipboard, clock and compositor.
#include "EditorWindowFixture.h"

#include "editor/EditorDocument.h"
#include "editor/ImageMemory.h"
#include "foundation/Pasteboard.h"
#include "foundation/StandInImage.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/stitch/StitchMode.h"
#include "editor/window/Editor.h"
#include "editor/window/EditorGeometry.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewMotion.h"
#include "editor/window/PreviewSurface.h"
#include "editor/window/ZoomControls.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/HUDLabel.h"
#include "skin/Motion.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QThreadPool>
#include <QWheelEvent>

using namespace vq;
using namespace vq::editor;

namespace {

// The channels repeat every 251, 241 and 239 pixels, so neighbouring pixels differ and a shifted
// or rescaled copy fails an equality check. Pixel (300, 250), for example, is red 300 % 251 = 49,
// green 250 % 241 = 9 and blue 550 % 239 = 72. qRgb gives full alpha, so premultiplying leaves the
// colours as they are and a PNG round trip can be compared exactly.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x % 251, y % 241, (x + y) % 239));
        }
    }
    return image;
}

// Keys go straight to the editor's key handler, and time moves when a test advances the fake
// clock, so a test can check the state between two steps without sleeping. The clock, clipboard,
// preferences and compositing objects come from the base fixture.
struct EditorWindow : test::EditorWindowFixture {
    // An editor with the shelf's hint whose closes are counted.
    std::unique_ptr<Editor> open(const QImage& image, std::function<void(EditorOpenOptions&)> change = {})
    {
        // The test's own change runs after the hint is set, so it can replace the hint as well as
        // the other options.
        auto opened = makeEditor(image, [&](EditorOpenOptions& options) {
            options.hint = QStringLiteral("双击预览 · ⌘C 复制 · Esc 关闭");
            if (change) {
                change(options);
            }
        });
        // The counter is connected once makeEditor has returned, so a close during construction
        // would not be counted. Tests that open two editors add both closes into the same counter.
        QObject::connect(opened.get(), &Editor::closed, [this] { ++closed; });
        return opened;
    }

    // This bypasses Qt's focus and shortcut handling and returns the handler's own answer. A test
    // can therefore tell a key that was taken from one that was ignored, even when the key has no
    // visible effect.
    static bool press(Editor& editor, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return editor.keys().handleKeyDown(&event);
    }

    // Window geometry from Qt has y growing downwards. It is converted here so that it can be
    // compared with the anchor and with placeEditorWindow's result.
    QRectF yUpFrame(const Editor& editor) const
    {
        return platform::GlobalCoordinates::current().rectFromQt(editor.window()->geometry());
    }

    int closed = 0;
};

} // namespace

TEST_F(EditorWindow, OpensFittedCentredWithItsHintAndToolbar)
{
    const QRect qt = QGuiApplication::primaryScreen()->geometry();
    auto editor = open(pattern(1920, 1080));
    ASSERT_TRUE(editor->window()->isVisible());
    const QRectF frame = yUpFrame(*editor);
    // Half the screen's size is its centre because the screen is taken to start at (0, 0). The
    // tolerance of 1 leaves room for a window geometry in whole pixels.
    EXPECT_NEAR(frame.center().x(), qt.width() / 2.0, 1);
    EXPECT_NEAR(frame.center().y(), qt.height() / 2.0, 1);
    // The hint and the zoom tips name the Linux keys.
    EXPECT_EQ(editor->surface()->badge()->text(), "双击预览 · Ctrl+C 复制 · Esc 关闭");
    const auto* fit = editor->window()->findChild<QPushButton*>(QStringLiteral("pirk-zoom-fit"));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->toolTip(), "适应窗口 · Ctrl+0");
    EXPECT_TRUE(editor->surface()->badge()->isVisible());
    EXPECT_EQ(editor->surface()->pill()->configuredGroups(), toolbarGroups(EditorMode::preview));
    // The image is fitted inside the viewport and centred there.
    ImageViewport* viewport = editor->surface()->viewport();
    const QRectF shown = viewport->canvas()->imageRect();
    // The image rect is fractional while the viewport has whole pixels, hence the half pixel of
    // slack.
    EXPECT_LE(shown.width(), viewport->width() + 0.5);
    EXPECT_LE(shown.height(), viewport->height() + 0.5);
    EXPECT_NEAR(shown.center().x(), viewport->width() / 2.0, 0.5);
    EXPECT_TRUE(viewport->followsFit());
    // The badge disappears 2.5 s after it showed.
    clock->advance(2.4);
    EXPECT_TRUE(editor->surface()->badge()->isVisible());
    clock->advance(0.2);
    EXPECT_FALSE(editor->surface()->badge()->isVisible());
    // The legacy mask colour is gone.
    EXPECT_FALSE(preferences->contains("redactionColor"));
}

TEST_F(EditorWindow, OpensBesideItsAnchorWithinTheScreen)
{
    const QRect qt = QGuiApplication::primaryScreen()->geometry();
    const QRectF anchor(10, 300, 50, 200);
    auto editor = open(pattern(300, 200), [&](EditorOpenOptions& o) { o.anchor = anchor; });
    const QRectF frame = yUpFrame(*editor);
    // The anchor's right edge is 10 + 50 = 60, so the window starts at x = 74. QRectF::right() is
    // x plus width, without the off-by-one of QRect.
    EXPECT_EQ(frame.left(), anchor.right() + 14); // to its right
    // The position is also compared with the placement function itself, given the window's real
    // size, so the vertical position is covered without repeating the rule here.
    EXPECT_EQ(frame.topLeft(), placeEditorWindow(frame.size(), QRectF(0, 0, qt.width(), qt.height()), anchor));
    EXPECT_GE(editor->window()->minimumHeight(), 240);
}

TEST_F(EditorWindow, ZoomKeysWheelAndTheirPercentage)
{
    auto editor = open(pattern(4000, 3000));
    ImageViewport* viewport = editor->surface()->viewport();
    const double fit = viewport->magnification();
    // The image has to be larger than the viewport. With a fit of 1, Ctrl+0 and Ctrl+1 would lead
    // to the same zoom and the checks below could not tell them apart.
    ASSERT_LT(fit, 1);
    EXPECT_EQ(editor->surface()->zoom()->percentText(), zoomPercentText(fit));
    EXPECT_TRUE(press(*editor, Qt::Key_Equal, Qt::ControlModifier, "="));
    EXPECT_DOUBLE_EQ(viewport->magnification(), fit * 1.25);
    EXPECT_EQ(editor->surface()->zoom()->percentText(), zoomPercentText(fit * 1.25));
    // An angle delta of 120 is one notch of an ordinary wheel, which is why the expected factor is
    // wheelZoomFactor for one step. Ctrl is held for the zoom, and the pointer is at the
    // viewport's centre.
    QWheelEvent wheel(QPointF(viewport->width() / 2.0, viewport->height() / 2.0), QPointF(), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_NEAR(viewport->magnification(), fit * 1.25 * wheelZoomFactor(1, false), 1e-9);
    // The reset has to land on the fit value itself and also turn fit-following back on. Dividing
    // the earlier steps out again would satisfy neither check.
    EXPECT_TRUE(press(*editor, Qt::Key_0, Qt::ControlModifier, "0"));
    EXPECT_DOUBLE_EQ(viewport->magnification(), fit);
    EXPECT_TRUE(viewport->followsFit());
    EXPECT_TRUE(press(*editor, Qt::Key_1, Qt::ControlModifier, "1"));
    EXPECT_EQ(editor->surface()->zoom()->percentText(), "100%");
    // A step out divides by the 1.25 that a step in multiplies by: 1 / 1.25 = 0.8, shown as 80%.
    EXPECT_TRUE(press(*editor, Qt::Key_Minus, Qt::ControlModifier, "-"));
    EXPECT_EQ(editor->surface()->zoom()->percentText(), "80%");
}

TEST_F(EditorWindow, EscBacksOutOneLayerPerPressThenCloses)
{
    auto editor = open(pattern(200, 100));
    // Two layers are stacked here: annotating, with the ruler on top of it. The asserts below
    // confirm that the ruler does not end annotating; otherwise the Esc presses would have fewer
    // layers to leave.
    editor->performToolbarAction("annot");
    editor->performToolbarAction("ruler");
    ASSERT_TRUE(editor->annotating());
    ASSERT_EQ(editor->inspectionMode(), InspectionMode::ruler);

    // The order checked is the ruler, then the unfinished stroke, then annotating, then the
    // window. Each press must leave the layers beneath it alone, so the close count is still 0
    // after the third.
    EXPECT_TRUE(press(*editor, Qt::Key_Escape));
    EXPECT_EQ(editor->inspectionMode(), InspectionMode::none);
    EXPECT_EQ(editor->surface()->badge()->text(), "已退出工具");
    // A stroke under way (the drawing tools fill it).
    editor->surface()->canvas()->setPoints({QPointF(1, 1), QPointF(5, 5)});
    EXPECT_TRUE(press(*editor, Qt::Key_Escape));
    EXPECT_TRUE(editor->surface()->canvas()->points().isEmpty());
    EXPECT_EQ(editor->surface()->badge()->text(), "已取消这一笔");
    EXPECT_TRUE(press(*editor, Qt::Key_Escape));
    EXPECT_FALSE(editor->annotating());
    EXPECT_EQ(editor->surface()->badge()->text(), "已退出标注");
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(press(*editor, Qt::Key_Escape));
    EXPECT_TRUE(editor->closing());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(editor->window()->isVisible());
    EXPECT_TRUE(clipboard->formats().isEmpty()); // Esc copies nothing
}

TEST_F(EditorWindow, ReturnCopiesThePNGAndClosesAndThePasteOutlivesTheWindow)
{
    const QImage image = pattern(320, 200);
    auto editor = open(image);
    EXPECT_TRUE(press(*editor, Qt::Key_Return));
    EXPECT_EQ(closed, 1);
    // Work handed to the global thread pool is finished before the clipboard is read, so the
    // result does not depend on how fast the threads run.
    QThreadPool::globalInstance()->waitForDone();
    // The editor's images are gone; the clipboard still answers with the whole PNG.
    EXPECT_EQ(editor->document(), nullptr);
    const auto png = clipboard->read("image/png");
    ASSERT_TRUE(png);
    QImage pasted;
    ASSERT_TRUE(pasted.loadFromData(*png, "PNG"));
    // QImage's == also compares the pixel format, and the PNG loader chooses its own, so the
    // pasted image is converted to the pattern's format first.
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_ARGB32_Premultiplied), image);
}

TEST_F(EditorWindow, ClosingTwiceClosesOnceAndTheModesToolbarFollows)
{
    auto editor = open(pattern(200, 100));
    editor->performToolbarAction("annot");
    EXPECT_EQ(editor->surface()->pill()->configuredGroups(), toolbarGroups(EditorMode::annotate));
    editor->performToolbarAction("note");
    EXPECT_EQ(editor->surface()->pill()->configuredGroups(), toolbarGroups(EditorMode::annotateNote));
    EXPECT_TRUE(editor->surface()->pill()->button("note")->active());
    editor->performToolbarAction("arrow");
    // The arrow's toolbar is checked by its number of groups, 4, to show that leaving the note
    // tool rebuilds the bar.
    EXPECT_EQ(editor->surface()->pill()->configuredGroups().size(), 4);
    // Both ways of closing are mixed on purpose: whichever comes after the first must not emit
    // closed again.
    editor->dismiss();
    editor->dismiss();
    editor->prepareToClose();
    EXPECT_EQ(closed, 1);
}

TEST_F(EditorWindow, MotionOnlyWithACompositorAndWithoutReducedMotion)
{
    // The compositor has to be running before the editor opens, because the opening motion starts
    // inside open() and is checked straight after it.
    compositing->setRunning(true);
    // The source rect has the image's 16:9 shape (80 / 45 = 1600 / 900), so the picture can grow
    // from it without distortion.
    auto editor = open(pattern(1600, 900), [](EditorOpenOptions& o) { o.motionSource = QRectF(10, 10, 80, 45); });
    EXPECT_TRUE(previewmotion::isRunning(editor->window()));
    EXPECT_EQ(previewmotion::panelCount(), 1);
    EXPECT_DOUBLE_EQ(editor->window()->windowOpacity(), 0); // keyed, invisible under the picture
    // 0.3 s is past the end of the motion. The panel must be gone and the window opaque again, or
    // the editor would be left invisible.
    clock->advance(0.3);
    EXPECT_FALSE(previewmotion::isRunning(editor->window()));
    EXPECT_EQ(previewmotion::panelCount(), 0);
    EXPECT_DOUBLE_EQ(editor->window()->windowOpacity(), 1);

    // Closing shrinks a picture; the window goes at once and closes when the motion ends.
    editor->dismiss();
    EXPECT_EQ(previewmotion::panelCount(), 1);
    EXPECT_FALSE(editor->window()->isVisible());
    // A second dismiss during the shrinking must neither add a panel nor bring the close forward:
    // closed stays 0 until the clock passes the motion's end.
    editor->dismiss();
    EXPECT_EQ(closed, 0);
    clock->advance(0.3);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(previewmotion::panelCount(), 0);

    // Reduced motion (or no compositor): no panel at all.
    skin::setReducedMotionProvider([] { return true; });
    auto still = open(pattern(100, 100));
    EXPECT_EQ(previewmotion::panelCount(), 0);
    EXPECT_TRUE(still->window()->isVisible());
    still->dismiss();
    // One close came from the first editor and one from this one. It is counted without advancing
    // the clock because no closing motion has to finish.
    EXPECT_EQ(closed, 2);
    skin::setReducedMotionProvider({});
}

TEST_F(EditorWindow, ClosingDuringTheOpeningCancelsIt)
{
    compositing->setRunning(true);
    auto editor = open(pattern(400, 300));
    ASSERT_TRUE(previewmotion::isRunning(editor->window()));
    // Unlike dismiss with motion, prepareToClose removes the panel and reports the close at once,
    // before the clock moves.
    editor->prepareToClose();
    EXPECT_EQ(previewmotion::panelCount(), 0);
    EXPECT_EQ(closed, 1);
    // A whole second is enough to fire a timer left over from the opening. If one survived the
    // cancel, it could show here as a second close.
    clock->advance(1);
    EXPECT_EQ(closed, 1);
}

TEST_F(EditorWindow, ACopyThatFailsIsReportedAndTheWindowStays)
{
    // The refusal is set before opening because copyOnOpen makes its copy while the editor opens.
    clipboard->refuseWrites(true);
    auto editor = open(pattern(100, 100), [](EditorOpenOptions& o) { o.copyOnOpen = true; });
    EXPECT_TRUE(editor->surface()->badge()->failure());
    EXPECT_EQ(editor->surface()->badge()->text(), "剪贴板写入失败，请重试复制");
    EXPECT_TRUE(press(*editor, Qt::Key_Return)); // copy fails; Return still closes
    EXPECT_EQ(closed, 1);
}

TEST_F(EditorWindow, TheReductionIsMadeOnceAndPurgedOnClose)
{
    const QImage image = pattern(4000, 2000);
    auto editor = open(image);
    // The reduction is made on the thread pool, so the cache can be asked for it once the pool is
    // idle.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(MotionImageCache::shared().contains(image));
    // The longer side comes down to 1600: 4000 x 2000 times 0.4 is 1600 x 800.
    EXPECT_EQ(MotionImageCache::shared().lookup(image).size(), QSize(1600, 800));
    // The cache is shared by the whole process and may already count reductions from earlier
    // tests. The number is therefore kept as a baseline and not expected to be 1.
    const int reductions = MotionImageCache::shared().reductions();
    // A new layout and a viewport reset are two occasions on which the picture could be reduced
    // again. The wait after them lets a reduction that was wrongly started reach the counter
    // before it is compared.
    editor->surface()->layoutNow();
    editor->surface()->viewport()->resetToImage();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(MotionImageCache::shared().reductions(), reductions);
    editor->dismiss();
    EXPECT_FALSE(MotionImageCache::shared().contains(image));
}

TEST_F(EditorWindow, TheNoteSizeStepperStepsWithinTheImagesBounds)
{
    // 1000 x 600: the note size runs from 10 to 78 px.
    auto editor = open(pattern(1000, 600));
    editor->performToolbarAction("note");
    // The button is looked up again for each use, since a step can set the toolbar up anew and a
    // kept pointer might then dangle.
    const auto sizeButton = [&] { return editor->surface()->pill()->button("noteSize"); };
    ASSERT_NE(sizeButton(), nullptr);
    const QString first = sizeButton()->stepperText();
    ASSERT_TRUE(first.endsWith("px"));
    const auto stepAll = [&](int direction) {
        // The limit keeps a stepper that ignores its bound from looping forever. Sixty passes
        // allow 59 steps and a final check, so the 68 px from 78 down to 10 are covered when a
        // step averages about 1.2 px or more.
        for (int i = 0; i < 60; ++i) {
            skin::HUDButton* button = sizeButton();
            if (!(direction > 0 ? button->stepperCanIncrease() : button->stepperCanDecrease())) {
                return;
            }
            // Emitting the button's signal steps the size without having to hit the plus or minus
            // area with a mouse position.
            Q_EMIT button->stepped(direction);
        }
        ADD_FAILURE() << "the stepper never reached its bound";
    };
    stepAll(+1);
    EXPECT_EQ(sizeButton()->stepperText(), "78px");
    EXPECT_TRUE(sizeButton()->title().contains("78px")) << sizeButton()->title().toStdString();
    EXPECT_TRUE(sizeButton()->stepperCanDecrease());
    stepAll(-1);
    EXPECT_EQ(sizeButton()->stepperText(), "10px");
    EXPECT_FALSE(sizeButton()->stepperCanDecrease());
    EXPECT_EQ(editor->surface()->pill()->configuredGroups(), toolbarGroups(EditorMode::annotateNote));
}

// Opened on a reduced picture over a stand-in of the image's size: the window is placed for the
// full image, nothing is edited or copied meanwhile, a key that needs the image waits for it, and
// the decoded image is where editing starts (the opener hears of no change).
TEST_F(EditorWindow, OpenedOnAReducedPictureWaitsForTheImage)
{
    const QImage image = pattern(320, 200);
    const QImage reduced = image.scaled(80, 50);
    QImage standIn(image.size(), QImage::Format_ARGB32_Premultiplied);
    standIn.fill(Qt::transparent);
    auto editor = open(standIn, [&](EditorOpenOptions& options) { options.reduced = reduced; });
    const QRect frame = editor->window()->geometry();
    int changes = 0;
    QObject::connect(editor.get(), &Editor::imageChanged, [&] { ++changes; });
    ASSERT_TRUE(editor->waitingForImage());
    // This has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(editor->surface()->canvas()->presentationBase());
    EXPECT_TRUE(isSameImage(*editor->surface()->canvas()->presentationBase(), reduced));

    editor->performToolbarAction("annot");
    EXPECT_FALSE(editor->annotating());
    // The stroke is committed directly, past the toolbar that has just refused to start
    // annotating. This shows that the commit is refused by itself and leaves no undo entry.
    editor->commitCanvasStroke({QPointF(10, 10), QPointF(60, 60)}, ToolId::box, Qt::red);
    EXPECT_TRUE(editor->document()->history().isEmpty());
    editor->copy();
    // The key handler still reports these keys as taken although nothing is copied. Return is also
    // remembered: it takes effect inside imageDecoded below, which is why closed is 0 here and 1
    // afterwards.
    EXPECT_TRUE(press(*editor, Qt::Key_C, Qt::ControlModifier, "c"));
    EXPECT_TRUE(press(*editor, Qt::Key_Return));
    EXPECT_TRUE(clipboard->formats().isEmpty());
    EXPECT_EQ(closed, 0);

    editor->imageDecoded(image);
    EXPECT_FALSE(editor->waitingForImage());
    EXPECT_FALSE(editor->surface()->canvas()->presentationBase());
    EXPECT_EQ(editor->window()->geometry(), frame);
    EXPECT_EQ(changes, 0);
    // The Return that waited copies the image and closes.
    EXPECT_EQ(closed, 1);
    QThreadPool::globalInstance()->waitForDone();
    const auto png = clipboard->read("image/png");
    ASSERT_TRUE(png);
    QImage pasted;
    ASSERT_TRUE(pasted.loadFromData(*png, "PNG"));
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_ARGB32_Premultiplied), image);
}

// The first edits of a 4K capture find two bitmaps' memory ready, but writing it waits until the
// window's first frame is on the screen: beside the opening it held that frame back.
TEST_F(EditorWindow, ALargeImagesSpareBitmapsAreWrittenOnceTheFirstFrameIsShown)
{
    auto editor = open(foundation::standInImage(QSize(3840, 2160)),
                       [](EditorOpenOptions& options) { options.reduced = pattern(384, 216); });
    // Bitmaps being written and bitmaps ready are added together, so work that has merely been
    // started would show up too.
    EXPECT_EQ(BitmapRecycling::preparing() + BitmapRecycling::kept(), 0);
    // The optional separates "not painted yet" from a count of 0. Once it is set, value_or returns
    // the stored number, so a second paint cannot overwrite what the first one saw.
    std::optional<int> duringTheFrame;
    QObject::connect(editor->surface()->canvas(), &ImageCanvas::painted, [&] {
        duringTheFrame = duringTheFrame.value_or(BitmapRecycling::preparing() + BitmapRecycling::kept());
    });
    // update() merely schedules a paint, so the loop runs the event queue until the painted signal
    // has arrived.
    editor->surface()->canvas()->update();
    while (!duringTheFrame) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(*duringTheFrame, 0);
    QCoreApplication::processEvents();
    // The events after the frame start the writing. The sum is already complete here whether the
    // threads are still busy or not; after the wait, the finished bitmaps alone must make up the
    // number.
    EXPECT_EQ(BitmapRecycling::preparing() + BitmapRecycling::kept(), BitmapRecycling::kKept);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(BitmapRecycling::kept(), BitmapRecycling::kKept);
}

TEST_F(EditorWindow, EscClosesAWindowStillWaitingAndALateImageIsIgnored)
{
    QImage standIn(320, 200, QImage::Format_ARGB32_Premultiplied);
    standIn.fill(Qt::transparent);
    auto editor = open(standIn, [](EditorOpenOptions& options) { options.reduced = pattern(80, 50); });
    // Esc does not wait for the image as Return does, because closing without a copy needs no
    // pixels.
    EXPECT_TRUE(press(*editor, Qt::Key_Escape));
    EXPECT_EQ(closed, 1);
    editor->imageDecoded(pattern(320, 200));
    EXPECT_TRUE(editor->waitingForImage()) << "nothing is taken into a closed window";
    EXPECT_TRUE(clipboard->formats().isEmpty());
}

namespace {

// Returns null when the current toolbar has no such button, so callers assert on the result before
// using it.
skin::HUDButton* toolbarButton(Editor& editor, const QString& id)
{
    for (skin::HUDButton* button : editor.surface()->pill()->buttons()) {
        if (button->identifierName() == id) {
            return button;
        }
    }
    return nullptr;
}

void mouse(QWidget* widget, QEvent::Type type, QPointF at)
{
    // Qt distinguishes the button that caused an event from the buttons held during it. A move has
    // no causing button but Left is held; a release is caused by Left and leaves none held.
    // Without the held button the moves would look like hovering, not a drag.
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST_F(EditorWindow, AStitchOpensOnItsStandInAndItsGapSliderWritesOnceOnRelease)
{
    const QList<QImage> sources{pattern(300, 100), pattern(300, 100)};
    StitchRequest waiting;
    waiting.picture = pattern(60, 42);
    waiting.frames = {QRectF(0, 0, 300, 100), QRectF(0, 110, 300, 100)};
    auto editor =
        open(QImage(300, 210, QImage::Format_ARGB32_Premultiplied), [&](EditorOpenOptions& o) { o.stitch = waiting; });
    ImageCanvas* canvas = editor->surface()->canvas();
    ASSERT_TRUE(canvas->presentationBase());
    // Nothing is copied or finished on the stand-in.
    EXPECT_TRUE(press(*editor, Qt::Key_C, Qt::ControlModifier));
    EXPECT_TRUE(press(*editor, Qt::Key_Return));
    EXPECT_FALSE(editor->closing());
    // Counting attempts is stricter than looking at the clipboard's contents, since a write that
    // failed would also leave it empty.
    EXPECT_EQ(clipboard->writeAttempts(), 0);

    StitchRequest request;
    request.images = sources;
    const QImage composed = pattern(300, 210);
    editor->stitchComposed(composed, request);
    EXPECT_FALSE(canvas->presentationBase());
    // Equal cache keys mean that the document shares the composed image's data and did not make a
    // copy.
    EXPECT_EQ(editor->document()->displayed().cacheKey(), composed.cacheKey());
    EXPECT_TRUE(clipboard->formats().contains(QStringLiteral("image/png")))
        << "the composed stitch is on the clipboard";

    int reports = 0;
    QObject::connect(
        editor->stitchMode(), &StitchMode::preferenceChanged,
        [&reports](stitching::Direction, qint64, qint64, const skin::StitchBackgroundColor&) { ++reports; });
    skin::HUDButton* gap = toolbarButton(*editor, QStringLiteral("stitchGap"));
    ASSERT_NE(gap, nullptr);
    const double y = gap->height() / 2.0;
    mouse(gap, QEvent::MouseButtonPress, {gap->width() * 0.2, y});
    for (double t = 0.3; t <= 0.9; t += 0.1) {
        mouse(gap, QEvent::MouseMove, {gap->width() * t, y});
    }
    // No value has been stored at this point, so this also shows that taking in the composed
    // stitch does not write the preference.
    EXPECT_FALSE(preferences->value(QStringLiteral("vorQuell.stitchGapPx"))) << "written while dragging";
    EXPECT_EQ(reports, 0);
    mouse(gap, QEvent::MouseButtonRelease, {gap->width() * 0.9, y});
    EXPECT_EQ(reports, 1);
    const auto stored = preferences->value(QStringLiteral("vorQuell.stitchGapPx"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toLongLong(), editor->stitchMode()->draft()->gapPx);
    // The drag ran from 0.2 to 0.9 of the slider's width, so the gap must end above the 10 px
    // between the frames at the top of the test.
    EXPECT_GT(editor->stitchMode()->draft()->gapPx, 10);
}

} // namespace
