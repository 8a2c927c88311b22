// The editor surface's top-row controls driven through the real window's widgets: the watermark's
// clean-preview button and hint, the ruler's copy button and hint, the zoom row that each mode
// moves or hides.
#include "annotations/NoteConfirmPill.h"
#include "annotations/NoteInput.h"
#include "annotations/NoteInteraction.h"
#include "annotations/NotePreview.h"
#include "annotations/WatermarkGuides.h"
#include "annotations/WatermarkOverlay.h"
#include "editor/EditorDocument.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/inspect/EditorInspection.h"
#include "editor/notes/EditorNotes.h"
#include "editor/watermark/WatermarkMode.h"
#include "editor/window/Editor.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewSurface.h"
#include "editor/window/ZoomControls.h"
#include "foundation/Localized.h"
#include "foundation/Pasteboard.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/HUDLabel.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QThreadPool>

#include <cmath>

using namespace vq;
using namespace vq::editor;

namespace {

// Each test starts with the plain picture open in a real editor and drives it through mouse and
// key events sent to its widgets. Positions on the picture are given in image pixels and converted
// by viewPoint, so the tests do not depend on the zoom.
struct SurfaceControls : vq::editor::test::EditorWindowFixture {
    void SetUp() override { openEditor(plainPicture()); }

    PreviewSurface* surface() const { return editor->surface(); }
    ImageCanvas* canvas() const { return surface()->canvas(); }

    // The button that caused the event and the buttons held after it are passed separately, as Qt
    // keeps them: a press has Left in both, a move just in the second, a release just in the
    // first.
    static void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, {});
        QCoreApplication::sendEvent(widget, &event);
    }
    static void clickWidget(QWidget* widget)
    {
        const QPointF at = QRectF(widget->rect()).center();
        send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    skin::HUDButton* toolbarButton(const QString& id) const
    {
        for (skin::HUDButton* button : surface()->pill()->buttons()) {
            if (button->identifierName() == id) {
                return button;
            }
        }
        return nullptr;
    }
    void pressToolbar(const QString& id)
    {
        skin::HUDButton* button = toolbarButton(id);
        // A failed ASSERT leaves this helper but not the test that called it. The test is marked
        // as failed and goes on.
        ASSERT_TRUE(button) << id.toStdString();
        clickWidget(button);
    }
    // Maps a pixel of the 640 x 400 picture to the canvas and has to change if that size does.
    // With an image rect starting at x = 10 and 320 wide, pixel 100 lands at 10 + 100 * 320 / 640
    // = 60.
    QPointF viewPoint(QPointF pixel) const
    {
        const QRectF r = canvas()->imageRect();
        return {r.x() + pixel.x() * r.width() / 640, r.y() + pixel.y() * r.height() / 400};
    }
    void clickCanvas(QPointF pixel)
    {
        send(canvas(), QEvent::MouseButtonPress, viewPoint(pixel), Qt::LeftButton, Qt::LeftButton);
        send(canvas(), QEvent::MouseButtonRelease, viewPoint(pixel), Qt::LeftButton, Qt::NoButton);
    }
    void dragCanvas(QPointF from, QPointF to)
    {
        send(canvas(), QEvent::MouseButtonPress, viewPoint(from), Qt::LeftButton, Qt::LeftButton);
        // The move to the halfway point makes this a drag in progress before the end point is
        // reached, as with a real mouse.
        send(canvas(), QEvent::MouseMove, viewPoint((from + to) / 2), Qt::NoButton, Qt::LeftButton);
        send(canvas(), QEvent::MouseMove, viewPoint(to), Qt::NoButton, Qt::LeftButton);
        send(canvas(), QEvent::MouseButtonRelease, viewPoint(to), Qt::LeftButton, Qt::NoButton);
    }
    // Annotate mode and its note tool from the toolbar, text typed, and a click placing the note
    // at an image pixel.
    void placeNote(const QString& text, QPointF pixel)
    {
        pressToolbar(QStringLiteral("annot"));
        pressToolbar(QStringLiteral("note"));
        annotations::NoteInteraction& notes = editor->notes()->interaction();
        ASSERT_EQ(notes.mode(), annotations::NoteInteraction::Mode::typing);
        for (const QChar c : text) {
            // The character travels in the event's text with a key code of 0, so letters need no
            // key mapping. The events go to the preview's input itself and do not depend on the
            // keyboard focus.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(notes.preview()->input(), &key);
        }
        clickCanvas(pixel);
        ASSERT_EQ(editor->document()->state().notes.size(), 1);
    }
    QRectF bubbleOnSurface() const
    {
        const auto bubble = editor->notes()->shownNoteBubble();
        // Without a shown bubble the rect is empty, and an empty rect intersects nothing. A test
        // for an overlap therefore has to check for it first.
        return bubble ? *bubble : QRectF();
    }
    void resizeWindow(int width)
    {
        editor->window()->resize(width, editor->window()->height());
        // The layout is run at once, so the controls' positions can be read without going through
        // the event loop.
        surface()->layoutNow();
    }
};

} // namespace

TEST_F(SurfaceControls, TheWatermarkPreviewButtonTogglesTheCleanPreviewAndSpaceHidesIt)
{
    pressToolbar(QStringLiteral("wm"));
    WatermarkMode* mode = editor->watermarkMode();
    ASSERT_TRUE(mode->active());
    EXPECT_FALSE(surface()->zoom()->isVisible()) << "no zoom row in the watermark mode";
    EXPECT_FALSE(surface()->zoomHint()->isVisible());
    EXPECT_FALSE(surface()->watermarkPreview()->isVisible()) << "nothing to preview before a mark";
    EXPECT_TRUE(surface()->watermarkHint()->isVisible());
    EXPECT_EQ(surface()->watermarkHint()->text(), QStringLiteral("点击四角或中心放置 · 鼠标涂抹代表铺满"));
    EXPECT_TRUE(toolbarButton(QStringLiteral("wmText"))->title().contains(QStringLiteral("（100%）")));
    EXPECT_TRUE(toolbarButton(QStringLiteral("wmLogo"))->title().contains(QStringLiteral("（100%）")));

    // The guide's centre is worked out in the picture's own 640 x 400 pixels, which is what
    // clickCanvas expects.
    clickCanvas(
        watermarkGuideCentre(annotations::WatermarkPosition::topRight, mode->overlay()->placement(), QSizeF(640, 400)));
    ASSERT_TRUE(mode->draft()->mark);
    QPushButton* preview = surface()->watermarkPreview();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->text(), QStringLiteral("纯净预览"));
    EXPECT_EQ(surface()->watermarkHint()->text(), QStringLiteral("已放置 · 移开光标或按住空格可纯净查看"));
    const QRect hint = surface()->watermarkHint()->geometry();
    EXPECT_LE(hint.right(), preview->x() - 10) << "the hint stays left of the button";
    EXPECT_GE(hint.x(), 14);
    // QRect::right() is the last pixel inside, one less than x plus width. Adding 1 gives the true
    // edge, which lies 14 px from the surface's side.
    EXPECT_EQ(preview->geometry().right() + 1, surface()->width() - 14);

    // The label names what the next click will do, so it changes together with the overlay's flag.
    clickWidget(preview);
    EXPECT_TRUE(mode->overlay()->flags().cleanPreview);
    EXPECT_EQ(preview->text(), QStringLiteral("显示定位点"));
    clickWidget(preview);
    EXPECT_FALSE(mode->overlay()->flags().cleanPreview);
    EXPECT_EQ(preview->text(), QStringLiteral("纯净预览"));

    // Holding Space previews without the button and the hint; releasing it brings both back.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(editor->keys().handleKeyDown(&space));
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(surface()->watermarkHint()->isVisible());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(editor->keys().handleKeyUp(&up));
    EXPECT_TRUE(preview->isVisible());

    // Cancelling leaves the watermark mode: its two controls go and the zoom row that the mode had
    // hidden comes back.
    editor->keys().cancel();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(surface()->watermarkHint()->isVisible());
    EXPECT_TRUE(surface()->zoom()->isVisible());
}

TEST_F(SurfaceControls, TheRulerCopyButtonCopiesSaysCopiedAndComesBack)
{
    // At 900 the surface is wide enough to keep the zoom row beside the ruler's controls, which is
    // checked below.
    resizeWindow(900);
    pressToolbar(QStringLiteral("ruler"));
    ASSERT_EQ(editor->inspection()->mode(), InspectionMode::ruler);
    QPushButton* copy = surface()->rulerCopy();
    ASSERT_TRUE(copy->isVisible());
    EXPECT_EQ(copy->text(), QStringLiteral("复制数据 Ctrl+C"));
    EXPECT_FALSE(copy->isEnabled()) << "nothing measured yet";
    EXPECT_FALSE(surface()->copyText()->isVisible()) << "the text mode's button is not reused";
    EXPECT_EQ(surface()->zoom()->x(), 14);
    EXPECT_TRUE(surface()->zoom()->isVisible());

    std::vector<double> captured;
    QObject::connect(editor.get(), &Editor::measurementCaptured, [&](double w, double h, double, double) {
        captured = {w, h};
    });
    dragCanvas(QPointF(100, 100), QPointF(400, 140));
    ASSERT_EQ(captured.size(), 2u) << "a finished drag reaches the island";
    // The drag spans 400 - 100 = 300 by 140 - 100 = 40 image pixels. The tolerance of 2 covers
    // rounding on the way from image to view and back.
    EXPECT_NEAR(captured[0], 300, 2);
    EXPECT_NEAR(captured[1], 40, 2);
    EXPECT_TRUE(copy->isEnabled());

    clickWidget(copy);
    EXPECT_FALSE(clipboard->read(QStringLiteral("text/plain")).value_or(QByteArray()).isEmpty());
    EXPECT_EQ(copy->text(), QStringLiteral("已复制 ✓"));
    // The clicks come at 0 s and 1 s and the label lasts 1.4 s. At 2 s the first click's time has
    // run out but the second's has not, so the label must stay; at 2.5 s, 1.5 s after the second
    // click, it goes back. A timer that was not restarted would fail the middle check.
    clock->advance(1.0);
    clickWidget(copy);
    clock->advance(1.0);
    EXPECT_EQ(copy->text(), QStringLiteral("已复制 ✓")) << "1.4 s after the second copy";
    clock->advance(0.5);
    EXPECT_EQ(copy->text(), QStringLiteral("复制数据 Ctrl+C"));

    pressToolbar(QStringLiteral("ruler"));
    EXPECT_FALSE(copy->isVisible());
    EXPECT_FALSE(surface()->rulerHint()->isVisible());
}

TEST_F(SurfaceControls, TheRulerHintShortensWithTheRoomAndANarrowSurfaceDropsTheZoomRow)
{
    // A bare surface, so that widths below an editor window's minimum can be laid out.
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    PreviewSurface bare(image);
    bare.setRulerMode(true);
    // This is the width of the zoom row. It starts at 14 and has 10 px after it, so a hint beside
    // it starts at 14 + zw + 10, the zw + 24 used below.
    const double zw = bare.zoom()->fitButtonWidth() + 116;
    struct Case {
        bool wide; // 600 or more: the zoom row at the left, the hint after it
        int room; // from the hint's left edge to 10 before the copy button
        const char* hint;
    };
    // The cases sit on the edges of the thresholds: one pixel less than 370 already drops the
    // longest wording, and 330 and 244 are for the surface without the zoom row.
    const Case cases[] = {
        {true, 370, "拖动测量 · Ctrl+C 复制测量数据 · Shift 横/竖 · Esc 退出"},
        {true, 369, "拖动测量 · Ctrl+C 复制数据 · Esc 退出"},
        {false, 330, "拖动测量 · Ctrl+C 复制数据 · Esc 退出"},
        {false, 244, "Ctrl+C 复制数据 · Esc 退出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        const int copy = bare.rulerCopy()->width();
        const double left = c.wide ? zw + 24 : 14;
        // The width is built backwards from the room wanted: left edge, room, 10 px gap, copy
        // button, 14 px margin. Rounding up adds less than a pixel, so the 369 case stays below
        // 370.
        bare.resize(int(std::ceil(left + c.room + 10 + copy + 14)), 500);
        bare.layoutNow();
        // These two guard the case itself: its width must fall on the intended side of 600, and
        // the copy button must still have the width that went into the sum.
        ASSERT_EQ(bare.width() >= 600, c.wide);
        ASSERT_EQ(bare.rulerCopy()->width(), copy);
        EXPECT_EQ(bare.rulerHint()->text(), QString::fromUtf8(c.hint));
        // isHidden is asked instead of isVisible because the bare surface is not shown on the
        // screen, and a child of a hidden parent is not visible whatever its own state.
        EXPECT_EQ(!bare.zoom()->isHidden(), c.wide);
        EXPECT_EQ(bare.zoom()->x(), 14);
        EXPECT_GE(bare.rulerHint()->x(), int(left));
        EXPECT_LE(bare.rulerHint()->geometry().right(), bare.rulerCopy()->x() - 10);
        EXPECT_EQ(bare.rulerCopy()->geometry().right() + 1, bare.width() - 14);
    }
    // A hint wider than its room (a longer translation, or a font wider than the thresholds
    // assume) takes the next shorter one, never a second line over the image.
    for (const char* language : {"zh-Hans", "de"}) {
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        for (const int room : {370, 300, 245}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(room));
            bare.resize(int(std::ceil(14 + room + 10 + bare.rulerCopy()->width() + 14)), 500);
            bare.layoutNow();
            EXPECT_TRUE(bare.rulerHint()->isSingleLine()) << bare.rulerHint()->text().toStdString();
        }
    }
    // The language override applies to the whole process, so it is lifted here to keep later tests
    // from running with German texts.
    foundation::overrideUILanguagesForTesting(std::nullopt);
    bare.teardown();
}

// A note placed at the top centre, where the badge goes: the badge moves off it; its pill sits
// below it. A note at the image's bottom edge gets its pill above.
TEST_F(SurfaceControls, TheBadgeAndTheConfirmPillKeepClearOfTheNote)
{
    placeNote(QStringLiteral("Top of the image"), QPointF(320, 24));
    const QRectF bubble = bubbleOnSurface();
    ASSERT_FALSE(bubble.isEmpty());
    skin::HUDLabel* badge = surface()->badge();
    ASSERT_TRUE(badge->isVisible());
    // The bubble is grown by 8 px on each side first, so the badge has to keep that distance and
    // not merely avoid touching it.
    EXPECT_FALSE(QRectF(badge->geometry()).intersects(bubble.adjusted(-8, -8, 8, 8)))
        << "badge " << badge->y() << " bubble " << bubble.top() << "..." << bubble.bottom();
    annotations::NoteConfirmPill* pill = editor->notes()->pill();
    ASSERT_TRUE(pill->isVisible());
    EXPECT_GE(pill->y(), bubble.bottom()) << "below the bubble";
    EXPECT_TRUE(QRectF(surface()->viewport()->geometry()).contains(pill->geometry()));
}

TEST_F(SurfaceControls, ANoteAtTheBottomEdgeHasItsPillAbove)
{
    // Pixel 392 of 400 leaves 8 px of picture under the note's point, too little for the pill to
    // fit below the bubble.
    placeNote(QStringLiteral("Bottom"), QPointF(320, 392));
    const QRectF bubble = bubbleOnSurface();
    annotations::NoteConfirmPill* pill = editor->notes()->pill();
    ASSERT_TRUE(pill->isVisible());
    EXPECT_LE(pill->geometry().bottom(), bubble.top()) << "pill " << pill->y() << " bubble " << bubble.top();
}

TEST_F(SurfaceControls, ANotePlacedWhileTheClipboardRefusesSaysSo)
{
    // Placing a note also copies the picture, so the refusal has to be set before placeNote. Its
    // last assert shows that the note is kept although the copy fails.
    clipboard->refuseWrites(true);
    placeNote(QStringLiteral("Kept"), QPointF(200, 200));
    EXPECT_EQ(surface()->badge()->text(), QStringLiteral("注释已放置，复制失败，可点复制重试"));
    EXPECT_TRUE(surface()->badge()->failure());
}
