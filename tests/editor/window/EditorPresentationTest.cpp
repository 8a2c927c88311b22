// How the editor shows its state: the image before the shapes beneath, and over it the shapes as
// vectors, the notes and the mask patches, driven by the toolbar and the mouse on a real window.
#include "CanvasSupport.h"

#include "annotations/NoteInput.h"
#include "annotations/NoteInteraction.h"
#include "annotations/NoteOverlay.h"
#include "annotations/NotePreview.h"
#include "annotations/WatermarkDrawing.h"
#include "annotations/WatermarkOverlay.h"
#include "editor/EditorDocument.h"
#include "editor/EditorStatePresentation.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/notes/EditorNotes.h"
#include "editor/tools/ShapeDrawing.h"
#include "editor/watermark/WatermarkMode.h"
#include "editor/inspect/EditorInspection.h"
#include "editor/window/Editor.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewSurface.h"
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "inspection/MeasurementText.h"
#include "inspection/RulerDrawing.h"
#include "inspection/RulerLabel.h"
#include "inspection/RulerOverlay.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThreadPool>

#include <cstdlib>

using namespace vq;
using namespace vq::editor;

namespace {

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Pixels of area (inside both images) whose colours differ by more than limit in some channel.
int differingPixels(const QImage& a, const QImage& b, const QRect& area, int limit = 48)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += channelDistance(a.pixel(x, y), b.pixel(x, y)) > limit ? 1 : 0;
        }
    }
    return count;
}

struct EditorPresentation : vq::editor::test::EditorWindowFixture {
    QImage image = test::canvasFixture(320, 200);

    void SetUp() override { openEditor(image); }

    ImageCanvas* canvas() const { return editor->surface()->canvas(); }
    const EditorState& state() const { return editor->document()->state(); }
    annotations::NoteOverlay* overlay(const char* name) const
    {
        return canvas()->findChild<annotations::NoteOverlay*>(QLatin1String(name));
    }

    static void mouse(QWidget* widget, QEvent::Type type, QPointF at, int clicks = 1)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const QEvent::Type sent = clicks == 2 && type == QEvent::MouseButtonPress ? QEvent::MouseButtonDblClick : type;
        QMouseEvent event(sent, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    void clickButton(const QString& id)
    {
        for (skin::HUDButton* button : editor->surface()->pill()->buttons()) {
            if (button->identifierName() == id) {
                const QPointF centre(button->width() / 2.0, button->height() / 2.0);
                mouse(button, QEvent::MouseButtonPress, centre);
                mouse(button, QEvent::MouseButtonRelease, centre);
                return;
            }
        }
        FAIL() << "no toolbar button " << id.toStdString();
    }
    QPointF onCanvas(QPointF pixel) const
    {
        const QRectF r = canvas()->imageRect();
        return {r.x() + pixel.x() * r.width() / image.width(), r.y() + pixel.y() * r.height() / image.height()};
    }
    void drag(QPointF from, QPointF to)
    {
        mouse(canvas(), QEvent::MouseButtonPress, onCanvas(from));
        for (int i = 1; i <= 8; ++i) {
            const QPointF at = from + (to - from) * (i / 8.0);
            QMouseEvent move(QEvent::MouseMove, onCanvas(at), canvas()->mapToGlobal(onCanvas(at)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(canvas(), &move);
        }
        mouse(canvas(), QEvent::MouseButtonRelease, onCanvas(to));
    }
    void clickImage(QPointF pixel, int clicks = 1)
    {
        mouse(canvas(), QEvent::MouseButtonPress, onCanvas(pixel), clicks);
        mouse(canvas(), QEvent::MouseButtonRelease, onCanvas(pixel));
    }
    // 400 % around an image point, as the zoom keys and the wheel set it.
    void zoomTo400(QPointF pixel)
    {
        editor->surface()->viewport()->setZoom(4.0, pixel, true);
        QCoreApplication::processEvents();
    }
    // img drawn over the canvas's image rectangle as the canvas draws it up close (no smoothing).
    QImage upscaled(const QImage& img) const
    {
        QImage out(canvas()->size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.drawImage(canvas()->imageRect(), img);
        return out;
    }
    // Image pixels in the canvas, kept off its edges and rounded corners.
    QRect canvasArea(const QRectF& pixels) const
    {
        return QRectF(onCanvas(pixels.topLeft()), onCanvas(pixels.bottomRight()))
            .toAlignedRect()
            .intersected(canvas()->rect().adjusted(16, 16, -16, -16));
    }
};

} // namespace

// At 400 % an arrow is as crisp as the vector drawing at that scale; the flattened image
// blown up (what was shown before) is not.
TEST_F(EditorPresentation, AnArrowUpCloseIsDrawnAsAVector)
{
    clickButton(QStringLiteral("annot"));
    drag({60, 50}, {250, 140});
    ASSERT_TRUE(state().shapePresentation);
    ASSERT_EQ(state().shapePresentation->shapes.size(), 1);
    ASSERT_TRUE(canvas()->presentationBase());
    EXPECT_TRUE(isSameImage(*canvas()->presentationBase(), state().shapePresentation->base));
    zoomTo400({155, 95});
    ASSERT_NEAR(editor->surface()->viewport()->pixelZoom(), 4.0, 1e-6);

    const QImage shown = test::renderCanvas(*canvas());
    QImage reference = upscaled(state().shapePresentation->base);
    {
        QPainter painter(&reference);
        const QRectF r = canvas()->imageRect();
        painter.translate(r.topLeft());
        painter.scale(r.width() / image.width(), r.height() / image.height());
        painter.setRenderHint(QPainter::Antialiasing);
        drawShape(painter, state().shapePresentation->shapes[0], QSizeF(image.size()));
    }
    const QRect area = canvasArea(shapeReach(state().shapePresentation->shapes[0], QSizeF(image.size())));
    ASSERT_GT(area.width() * area.height(), 10000);
    const QImage flattened = upscaled(editor->document()->displayed());
    const int blocky = differingPixels(flattened, reference, area);
    EXPECT_GT(blocky, 400) << "the enlarged flat image has stair steps along the edges";
    EXPECT_LE(differingPixels(shown, reference, area), blocky / 20) << "the screen matches the vector drawing";
    // The output is still the flattened image.
    EXPECT_FALSE(isSameImage(editor->document()->displayed(), state().shapePresentation->base));
}

// A manual mask laid over an arrow covers it on screen too: its patch is drawn above the shapes.
TEST_F(EditorPresentation, AManualMaskCoversTheArrowBeneathIt)
{
    clickButton(QStringLiteral("annot"));
    drag({40, 100}, {280, 100});
    clickButton(QStringLiteral("mosaic"));
    drag({140, 80}, {180, 120});
    ASSERT_TRUE(state().shapePresentation);
    ASSERT_EQ(state().shapePresentation->rects.size(), 1);
    annotations::NoteOverlay* masks = overlay("vorquell-mask-overlay");
    ASSERT_TRUE(masks && masks->presentation());
    ASSERT_EQ(masks->presentation()->patches.size(), 1);
    EXPECT_EQ(masks->presentation()->patches[0].rect, QRectF(134, 76, 52, 48)) << "grown by 6 and 4 pixels";
    zoomTo400({160, 100});
    const QImage shown = test::renderCanvas(*canvas());
    const QRgb ink = shown.pixel(onCanvas({100, 100}).toPoint());
    const QRgb masked = shown.pixel(onCanvas({160, 100}).toPoint());
    const QRgb flat = editor->document()->displayed().pixel(160, 100);
    EXPECT_EQ(channelDistance(masked, flat), 0) << "the mask's own pixels, not the arrow";
    EXPECT_GT(channelDistance(ink, masked), 48);
    EXPECT_GT(channelDistance(ink, image.pixel(100, 100)), 48) << "the arrow is shown outside the mask";
}

// A note is drawn by the overlay, not burnt into what the canvas shows; while it is edited in
// place it leaves the overlay, and it is back once editing ends.
TEST_F(EditorPresentation, ANoteIsShownAboveTheBaseAndLeavesItWhileEdited)
{
    clickButton(QStringLiteral("annot"));
    clickButton(QStringLiteral("note"));
    annotations::NoteInteraction& notes = editor->notes()->interaction();
    ASSERT_EQ(notes.mode(), annotations::NoteInteraction::Mode::typing);
    for (const QChar c : QStringLiteral("Hello")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(notes.preview()->input(), &key);
    }
    clickImage({100, 100});
    ASSERT_EQ(state().notes.size(), 1);
    annotations::NoteOverlay* shapes = overlay("vorquell-note-overlay");
    ASSERT_TRUE(shapes && shapes->presentation());
    EXPECT_TRUE(shapes->isVisible());
    EXPECT_EQ(shapes->presentation()->notes.size(), 1);
    ASSERT_TRUE(canvas()->presentationBase());
    EXPECT_TRUE(isSameImage(*canvas()->presentationBase(), state().source)) << "the base holds no note";

    const QRectF body = state().notes[0].bodyRect(QSizeF(image.size()));
    clickImage(body.center(), 2);
    ASSERT_EQ(notes.mode(), annotations::NoteInteraction::Mode::editing);
    EXPECT_TRUE(shapes->presentation()->notes.isEmpty()) << "the edited note is drawn by its editing views alone";
    EXPECT_TRUE(isSameImage(*canvas()->presentationBase(), state().source));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    editor->keys().handleKeyDown(&escape);
    EXPECT_NE(notes.mode(), annotations::NoteInteraction::Mode::editing);
    ASSERT_EQ(state().notes.size(), 1);
    EXPECT_EQ(shapes->presentation()->notes.size(), 1);
}

// The colour picker and the text tool look at the flat image: no base and the overlays off;
// leaving gives the overlays back.
TEST_F(EditorPresentation, InspectionShowsTheFlatImage)
{
    clickButton(QStringLiteral("annot"));
    drag({60, 50}, {250, 140});
    clickButton(QStringLiteral("done"));
    ASSERT_TRUE(canvas()->presentationBase());
    clickButton(QStringLiteral("picker"));
    EXPECT_FALSE(canvas()->presentationBase());
    EXPECT_FALSE(overlay("vorquell-note-overlay")->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    editor->keys().handleKeyDown(&escape);
    EXPECT_TRUE(canvas()->presentationBase());
    EXPECT_TRUE(overlay("vorquell-note-overlay")->isVisible());
}

// An applied watermark is drawn by its overlay over the base without it, as the output has it:
// once, above the shapes.
TEST_F(EditorPresentation, AnAppliedWatermarkIsShownOnceAboveTheShapes)
{
    clickButton(QStringLiteral("annot"));
    drag({60, 50}, {250, 140});
    clickButton(QStringLiteral("done"));
    clickButton(QStringLiteral("wm"));
    WatermarkMode* mode = editor->watermarkMode();
    ASSERT_TRUE(mode->active());
    clickImage(watermarkGuideCentre(annotations::WatermarkPosition::bottomRight, mode->overlay()->placement(),
                                    QSizeF(image.size())));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    editor->keys().handleKeyDown(&enter);
    ASSERT_FALSE(mode->active());
    ASSERT_TRUE(state().watermark);
    ASSERT_TRUE(canvas()->presentationBase());
    EXPECT_TRUE(isSameImage(*canvas()->presentationBase(), state().shapePresentation->base));
    EXPECT_TRUE(mode->overlay()->mark()) << "the overlay draws the applied mark";
    const QImage shown = test::renderCanvas(*canvas());
    const QImage flattened = upscaled(editor->document()->displayed());
    EditorState unmarked = state();
    unmarked.watermark.reset();
    // The bottom right quarter, where the mark lies, short of the image's rounded corner.
    const QRect all = QRectF(onCanvas({150, 100}), onCanvas({306, 192})).toAlignedRect();
    // The mark is faint: a small difference counts.
    const int marked = differingPixels(flattened, upscaled(unmarked.render()), all, 8);
    ASSERT_GT(marked, 50) << "the mark's pixels";
    EXPECT_LE(differingPixels(shown, flattened, all, 8), marked / 10) << "the screen shows what the output holds";
}

// A ruler near the bottom edge has its summary above it; its width label then goes inside the
// box instead of under the summary.
TEST_F(EditorPresentation, TheRulersWidthLabelStaysVisibleBesideItsSummary)
{
    clickButton(QStringLiteral("ruler"));
    drag({100, 110}, {230, 188});
    inspection::RulerOverlay* ruler = editor->inspection()->rulerOverlay();
    ASSERT_TRUE(ruler && ruler->isVisible() && ruler->a && ruler->b);
    const QRectF box = QRectF(*ruler->a, *ruler->b).normalized();
    ASSERT_LT(inspection::rulerSummaryLabelCentre(box, ruler->size()).y(), box.top()) << "the summary is above the box";
    QImage shown(ruler->size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    ruler->render(&shown);
    // The width label is a blue pill; count its pixels just inside the box's top edge.
    const auto labelPixels = [&](double top) {
        int count = 0;
        for (int y = int(top); y < int(top) + 12; ++y) {
            for (int x = int(box.center().x()) - 12; x < int(box.center().x()) + 12; ++x) {
                count += channelDistance(shown.pixel(x, y), inspection::rulerBlue().rgb()) < 40 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(labelPixels(box.top() + 9), 120) << "the width label inside the box";
    const inspection::RulerMeasurement& m = *ruler->measurement;
    const QRectF summary = rulerLabelRect(inspection::measurementLabelText(QString(), 1, m.width, m.height, m.distance),
                                          inspection::RulerLabelSize::regular,
                                          inspection::rulerSummaryLabelCentre(box, ruler->size()), ruler->size());
    EXPECT_LT(qGray(shown.pixel(QPointF(summary.left() + 4, summary.center().y()).toPoint())), 80)
        << "the dark summary pill above it";
}

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(colour);
    return out;
}

} // namespace

// The rule itself, for the cases the window reaches only through stored sessions and cards.
TEST(StatePresentation, WhenTheOverlaysShowAndWhatTheCanvasDraws)
{
    EditorState masked;
    masked.source = filled({100, 60}, Qt::white);
    masked.smartRects = {QRectF(90, 50, 20, 20)}; // over the bottom right corner
    const QImage flat = filled({100, 60}, Qt::black);

    struct Case {
        const char* what;
        CardTheme card;
        QSize displayed;
        bool inspecting;
        bool overlay;
        bool base;
    };
    const Case cases[] = {
        {"plain live state", CardTheme::none, {100, 60}, false, true, true},
        {"a card", CardTheme::dark, {100, 60}, false, false, false},
        {"an image of another size", CardTheme::none, {140, 90}, false, false, false},
        {"colour picking", CardTheme::none, {100, 60}, true, true, false},
    };
    for (const Case& c : cases) {
        PresentationInputs inputs;
        inputs.displayed = c.displayed == flat.size() ? flat : filled(c.displayed, Qt::black);
        inputs.cardTheme = c.card;
        inputs.inspecting = c.inspecting;
        const StatePresentation shown = presentState(masked, inputs);
        EXPECT_EQ(shown.overlay.has_value(), c.overlay) << c.what;
        EXPECT_EQ(shown.base.has_value(), c.base) << c.what;
        if (shown.overlay) {
            ASSERT_EQ(shown.overlay->patches.size(), 1) << c.what;
            EXPECT_EQ(shown.overlay->patches[0].rect, QRectF(84, 46, 16, 14)) << "grown, then clipped to the image";
            EXPECT_EQ(shown.overlay->patches[0].image.size(), QSize(16, 14));
        }
    }

    // Nothing to draw: no overlay, and the displayed image alone unless a watermark is involved.
    EditorState plain;
    plain.source = masked.source;
    PresentationInputs inputs;
    inputs.displayed = plain.source;
    EXPECT_FALSE(presentState(plain, inputs).overlay);
    EXPECT_FALSE(presentState(plain, inputs).base);
    inputs.watermarkDraftOpen = true;
    EXPECT_TRUE(presentState(plain, inputs).base) << "the draft is drawn over the image without a mark";
    plain.watermark = annotations::WatermarkMark{};
    inputs.displayed = filled({140, 90}, Qt::black);
    EXPECT_FALSE(presentState(plain, inputs).base) << "a stitch preview is not replaced by the state's source";
}

// With a watermark over masks the patches are cut from the render without it, so the mark the
// overlay draws is not doubled inside them; a failed render falls back to the displayed image.
TEST(StatePresentation, PatchesUnderAWatermarkComeFromTheImageWithoutIt)
{
    EditorState state;
    state.source = filled({100, 60}, Qt::white);
    state.smartRects = {QRectF(20, 20, 10, 10)};
    state.watermark = annotations::WatermarkMark{};
    PresentationInputs inputs;
    inputs.displayed = filled({100, 60}, Qt::red);
    inputs.renderWithoutWatermark = [] { return filled({100, 60}, Qt::black); };
    StatePresentation shown = presentState(state, inputs);
    ASSERT_TRUE(shown.overlay && shown.overlay->patches.size() == 1);
    EXPECT_EQ(shown.overlay->patches[0].image.pixel(3, 3), QColor(Qt::black).rgb());
    EXPECT_TRUE(shown.base);

    inputs.renderWithoutWatermark = []() -> QImage { throw foundation::PirkError(QStringLiteral("图像处理失败")); };
    shown = presentState(state, inputs);
    ASSERT_TRUE(shown.overlay && shown.overlay->patches.size() == 1);
    EXPECT_EQ(shown.overlay->patches[0].image.pixel(3, 3), QColor(Qt::red).rgb());
}
