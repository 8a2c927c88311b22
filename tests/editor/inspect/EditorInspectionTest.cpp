// The editor's picker, text and ruler modes on the offscreen platform, with fake screens,
// clipboard, clock and recogniser: what each copies, its badges, and late results dropped.
#include "EditorWindowFixture.h"

#include "editor/EditorDocument.h"
#include "editor/SensitiveText.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/inspect/EditorInspection.h"
#include "editor/inspect/TextActionPill.h"
#include "editor/inspect/TextSelectionBar.h"
#include "editor/window/Editor.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewSurface.h"
#include "platform/Compositing.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/FakeTextRecognizer.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/AlphaFade.h"
#include "skin/HUDLabel.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QThreadPool>

using namespace vq;
using namespace vq::editor;
using namespace vq::inspection;

namespace {

struct EditorInspectionModes : test::EditorWindowFixture {
    void SetUp() override
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(QColor(0x34, 0x78, 0xF6));
        image.setPixelColor(20, 30, QColor(0xFF, 0x80, 0x00));
        openEditor(image, [](EditorOpenOptions& options) { options.activate = false; });
    }
    // Lets the pool's work finish and its results arrive.
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Processes events until done answers true (the fake's held work never ends by itself, so
    // settle cannot wait for it); fails after a minute rather than hanging.
    static bool processUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 60'000) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return true;
    }
    // Waits, without processing events, until the recogniser has handed over count parts (their
    // lines are then queued for the main thread).
    void waitForPartsHanded(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (recognizer->partsHanded() < count && timer.elapsed() < 60'000) {
            QThread::yieldCurrentThread();
        }
        ASSERT_GE(recognizer->partsHanded(), count);
    }
    QStringList blockTexts()
    {
        QStringList texts;
        for (const TextBlock& b : tools().textBlocks())
            texts.append(b.text);
        return texts;
    }
    EditorInspection& tools() { return *editor->inspection(); }
    QString copied() const
    {
        return QString::fromUtf8(clipboard->read(QStringLiteral("text/plain")).value_or(QByteArray()));
    }
    QString badge() const { return editor->surface()->badge()->text(); }
    static void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, {});
        QCoreApplication::sendEvent(widget, &event);
    }
    static void click(QWidget* widget)
    {
        const QPointF at = QRectF(widget->rect()).center();
        send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(EditorInspectionModes, TheRulerCopiesItsMeasurementOrAsksForADrag)
{
    editor->performToolbarAction(QStringLiteral("ruler"));
    ASSERT_EQ(editor->inspectionMode(), InspectionMode::ruler);
    EXPECT_EQ(editor->surface()->canvas()->tool(), ToolId::ruler);
    editor->surface()->canvas()->setPoints({QPointF(10, 10)});
    editor->copy();
    EXPECT_EQ(badge(), QStringLiteral("先在图片上拖动测量"));
    EXPECT_TRUE(copied().isEmpty());
    double measured = 0;
    QObject::connect(editor.get(), &Editor::measurementCaptured,
                     [&](double, double, double d, double) { measured = d; });
    editor->surface()->canvas()->setPoints({QPointF(10, 10), QPointF(40, 50)});
    tools().rulerChanged();
    EXPECT_TRUE(tools().rulerOverlay()->isVisibleTo(editor->surface()));
    editor->copy();
    EXPECT_EQ(copied(), QStringLiteral("宽度: 30 px\n高度: 40 px\n距离: 50.0 px"));
    EXPECT_DOUBLE_EQ(measured, 50);
    // The same button again leaves the mode.
    editor->performToolbarAction(QStringLiteral("ruler"));
    EXPECT_EQ(editor->inspectionMode(), InspectionMode::none);
    EXPECT_EQ(badge(), QStringLiteral("已退出工具"));
}

TEST_F(EditorInspectionModes, ThePickerCopiesTheHexOfThePixelOnceItsSamplerIsReady)
{
    editor->performToolbarAction(QStringLiteral("picker"));
    // Before any pixel was seen, Return has nothing to copy.
    tools().returnInMode();
    EXPECT_EQ(badge(), QStringLiteral("把光标移到图片上，再点击取色"));
    tools().sampleHoveredColor(true, QPointF(20.5, 30.5));
    if (!tools().samplerReady()) {
        EXPECT_EQ(badge(), QStringLiteral("正在准备吸色，请稍候"));
    }
    settle();
    ASSERT_TRUE(tools().samplerReady());
    std::optional<SampleColor> sampled;
    QObject::connect(editor.get(), &Editor::colorSampled, [&](const SampleColor& c) { sampled = c; });
    tools().sampleHoveredColor(true, QPointF(20.5, 30.5));
    EXPECT_EQ(copied(), QStringLiteral("#FF8000"));
    EXPECT_EQ(sampled, SampleColor::fromRGBA(0xFF, 0x80, 0x00));
    EXPECT_TRUE(tools().loupe()->isVisibleTo(editor->surface()));
    // Past the image the loupe goes; Return copies the last colour seen.
    tools().sampleHoveredColor(false, QPointF(400, 10));
    EXPECT_FALSE(tools().hoverColor());
    EXPECT_FALSE(tools().loupe()->isVisibleTo(editor->surface()));
    tools().sampleHoveredColor(false, QPointF(100, 100));
    clipboard->clear();
    tools().pointerLeft();
    tools().returnInMode();
    EXPECT_EQ(copied(), QStringLiteral("#3478F6"));
}

// An editor that reads no text loads no recognition models: they come with the first read.
TEST_F(EditorInspectionModes, AnOpenedEditorLoadsNoRecognitionModels)
{
    EXPECT_TRUE(recognizer->prepared().isEmpty());
    EXPECT_EQ(recognizer->calls(), 0);
}

TEST_F(EditorInspectionModes, TextIsRecognisedSelectedByDraggingAndCopied)
{
    recognizer->setAnswer([](const QImage&) {
        return QList<platform::RecognizedTextLine>{{QStringLiteral("second line"), QRectF(20, 80, 200, 20), {}},
                                                   {QStringLiteral("first line"), QRectF(20, 40, 200, 20), {}}};
    });
    editor->performToolbarAction(QStringLiteral("text"));
    editor->copy();
    EXPECT_EQ(badge(), QStringLiteral("正在识别文字，请稍候"));
    settle();
    EXPECT_EQ(tools().recognizedText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(badge(), QStringLiteral("拖动选取文字后可点复制或复制全部 · Esc 退出"));
    editor->copy();
    EXPECT_EQ(badge(), QStringLiteral("请先选中文字 · 全文请点复制全部"));
    // A drag over the second line shows the bar; Ctrl+C copies that line.
    editor->commitCanvasStroke({QPointF(10, 78), QPointF(150, 95)}, ToolId::textSelection, Qt::red);
    EXPECT_EQ(tools().selectedText(), QStringLiteral("second line"));
    EXPECT_TRUE(tools().selectionBar()->isVisibleTo(editor->surface()));
    editor->copy();
    EXPECT_EQ(copied(), QStringLiteral("second line"));
    EXPECT_FALSE(tools().selectionBar()->isVisibleTo(editor->surface()));
    // A drag over nothing says so; copy all takes everything.
    editor->commitCanvasStroke({QPointF(300, 200), QPointF(350, 250)}, ToolId::textSelection, Qt::red);
    EXPECT_EQ(badge(), QStringLiteral("选区内没有识别到文字"));
    click(tools().selectionBar()->copyAllButton());
    EXPECT_EQ(copied(), QStringLiteral("first line\nsecond line"));
}

// The bar after a drag with the mouse: above the selection, fading in, its pills with symbols;
// a zoom leaves the selection elsewhere and the bar goes.
TEST_F(EditorInspectionModes, TheSelectionBarSitsAboveItsTextFadesInAndGoesOnZoom)
{
    recognizer->setAnswer([](const QImage&) {
        return QList<platform::RecognizedTextLine>{{QStringLiteral("lower line"), QRectF(20, 220, 200, 20), {}}};
    });
    // This editor opens without activating its window; the bar needs the laid-out surface.
    editor->window()->show();
    QCoreApplication::processEvents();
    editor->performToolbarAction(QStringLiteral("text"));
    settle();
    ImageCanvas* canvas = editor->surface()->canvas();
    const QRectF r = canvas->imageRect();
    const auto view = [&](QPointF p) {
        return QPointF(r.x() + p.x() * r.width() / 400, r.y() + p.y() * r.height() / 300);
    };
    send(canvas, QEvent::MouseButtonPress, view({10, 215}), Qt::LeftButton, Qt::LeftButton);
    send(canvas, QEvent::MouseMove, view({100, 230}), Qt::NoButton, Qt::LeftButton);
    send(canvas, QEvent::MouseMove, view({230, 245}), Qt::NoButton, Qt::LeftButton);
    send(canvas, QEvent::MouseButtonRelease, view({230, 245}), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(tools().selectedText(), QStringLiteral("lower line"));
    TextSelectionBar* bar = tools().selectionBar();
    ASSERT_TRUE(bar->isVisibleTo(editor->surface()));
    const QRectF now = canvas->imageRect();
    const QPointF anchor = canvas->mapTo(
        editor->surface(), QPointF(now.x() + 120 * now.width() / 400, now.y() + 245 * now.height() / 300));
    EXPECT_EQ(now, r) << "laid out again";
    EXPECT_EQ(bar->geometry().bottom() + 1, std::lround(anchor.y() - 14)) << "above the selection's bottom";
    EXPECT_NEAR(bar->geometry().center().x(), anchor.x(), 2);
    EXPECT_EQ(bar->height(), 34);
    EXPECT_EQ(bar->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(bar->copyAllButton()->symbol(), QStringLiteral("doc.on.doc.fill"));
    EXPECT_EQ(bar->copyAllButton()->x(), bar->copyButton()->geometry().right() + 2) << "a divider between";
    EXPECT_EQ(skin::currentAlpha(bar), 0.0);
    clock->advance(0.2);
    EXPECT_EQ(skin::currentAlpha(bar), 1.0);

    QKeyEvent zoomIn(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("="));
    editor->keys().handleKeyDown(&zoomIn);
    EXPECT_FALSE(bar->isVisibleTo(editor->surface()));
    EXPECT_EQ(skin::currentAlpha(bar), 1.0);
}

TEST(TextSelectionBarPlacement, AboveWhenThereIsRoomElseBelowAndASmallViewportFallsBack)
{
    const QSizeF bar(180, 34);
    const QRectF viewport(16, 52, 600, 400); // area: 24...608 x 60...444
    struct Case {
        const char* name;
        QPointF anchor;
        QRectF viewport;
        QPointF expected;
    };
    const Case cases[] = {
        {"above", {300, 300}, viewport, {210, 252}},
        {"clamped left", {30, 300}, viewport, {24, 252}},
        {"clamped right", {600, 300}, viewport, {428, 252}},
        {"no room above: below", {300, 100}, viewport, {210, 116}},
        {"below, kept inside", {300, 90}, QRectF(16, 52, 600, 80), {210, 90}},
        {"tiny viewport", {300, 200}, QRectF(16, 52, 150, 30), {210, 152}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextSelectionBar::placement(c.anchor, bar, c.viewport, 632, 500), c.expected);
    }
}

TEST_F(EditorInspectionModes, TheSameImageIsReadOnceAndAChangedOneAgain)
{
    recognizer->setAnswer([](const QImage&) {
        return QList<platform::RecognizedTextLine>{{QStringLiteral("only line"), QRectF(20, 40, 200, 20), {}}};
    });
    editor->performToolbarAction(QStringLiteral("text"));
    settle();
    ASSERT_EQ(recognizer->calls(), 1);
    editor->performToolbarAction(QStringLiteral("text"));
    EXPECT_EQ(editor->inspectionMode(), InspectionMode::none);
    EXPECT_TRUE(tools().recognizedText().isEmpty());

    // Back in the mode on the same image: its lines are selectable at once.
    editor->performToolbarAction(QStringLiteral("text"));
    EXPECT_TRUE(tools().textAnalysisComplete());
    EXPECT_EQ(tools().recognizedText(), QStringLiteral("only line"));
    EXPECT_EQ(badge(), QStringLiteral("拖动选取文字后可点复制或复制全部 · Esc 退出"));
    settle();
    EXPECT_EQ(recognizer->calls(), 1);

    // An edited image is read anew.
    editor->performToolbarAction(QStringLiteral("text"));
    QImage edited = editor->document()->displayed().copy();
    edited.setPixelColor(0, 0, Qt::white);
    editor->document()->setDisplayed(edited);
    editor->performToolbarAction(QStringLiteral("text"));
    EXPECT_FALSE(tools().textAnalysisComplete());
    settle();
    EXPECT_EQ(recognizer->calls(), 2);
    EXPECT_EQ(tools().recognizedText(), QStringLiteral("only line"));
}

TEST_F(EditorInspectionModes, ALateRecognitionAfterAModeSwitchIsDropped)
{
    recognizer->setAnswer([](const QImage&) {
        return QList<platform::RecognizedTextLine>{{QStringLiteral("late"), QRectF(20, 40, 200, 20), {}}};
    });
    editor->performToolbarAction(QStringLiteral("text"));
    editor->performToolbarAction(QStringLiteral("ruler"));
    settle();
    EXPECT_EQ(editor->inspectionMode(), InspectionMode::ruler);
    EXPECT_TRUE(tools().recognizedText().isEmpty());
    EXPECT_TRUE(editor->surface()->canvas()->preview().textBlocks.isEmpty());
    // A failing recogniser says so and leaves the mode.
    recognizer->setFailure(true);
    editor->performToolbarAction(QStringLiteral("text"));
    settle();
    EXPECT_EQ(editor->inspectionMode(), InspectionMode::none);
    EXPECT_EQ(badge(), QStringLiteral("文字识别失败，请重试"));
}

namespace {
platform::RecognizedTextLine line(const char* text, double top)
{
    return {QString::fromUtf8(text), QRectF(20, top, 200, 20), {}};
}
} // namespace

// Lines and a whole reading that arrive after the window closed reach nothing (and crash nothing).
TEST_F(EditorInspectionModes, ReadingThatEndsAfterTheEditorClosedIsDropped)
{
    recognizer->setAnswerInParts([](const QImage&) {
        return QList<QList<platform::RecognizedTextLine>>{{line("second line", 80)}, {line("first line", 40)}};
    });
    recognizer->holdAfterFirstPart();
    editor->performToolbarAction(QStringLiteral("text"));
    waitForPartsHanded(1);
    editor.reset();
    recognizer->letGo();
    settle();
    EXPECT_EQ(recognizer->calls(), 1);
}

// The lines of each part of the image become selectable as it is read: a selection and its copy
// work at once and stay as they are when the rest arrives; copy all waits for the whole image.
TEST_F(EditorInspectionModes, LinesAreSelectableAsTheirPartIsRead)
{
    recognizer->setAnswerInParts([](const QImage&) {
        return QList<QList<platform::RecognizedTextLine>>{{line("second line", 80)}, {line("first line", 40)}};
    });
    recognizer->holdAfterFirstPart();
    editor->performToolbarAction(QStringLiteral("text"));
    ASSERT_TRUE(processUntil([&] { return !tools().textBlocks().isEmpty(); }));
    EXPECT_FALSE(tools().textAnalysisComplete());
    EXPECT_EQ(blockTexts(), QStringList{QStringLiteral("second line")});
    EXPECT_EQ(editor->surface()->canvas()->preview().textBlocks.size(), 1);
    editor->commitCanvasStroke({QPointF(10, 78), QPointF(150, 95)}, ToolId::textSelection, Qt::red);
    EXPECT_TRUE(tools().selectionBar()->isVisibleTo(editor->surface()));
    editor->copy();
    EXPECT_EQ(copied(), QStringLiteral("second line"));
    // Copy all and select all never take a part for the whole.
    EXPECT_FALSE(editor->surface()->copyText()->isEnabled());
    tools().copyAllRecognizedText();
    EXPECT_EQ(badge(), QStringLiteral("正在识别文字，请稍候"));
    tools().selectAllRecognizedText();
    EXPECT_EQ(badge(), QStringLiteral("正在识别文字，请稍候"));
    EXPECT_EQ(copied(), QStringLiteral("second line"));

    recognizer->letGo();
    settle();
    ASSERT_TRUE(tools().textAnalysisComplete());
    EXPECT_EQ(blockTexts(), QStringList({QStringLiteral("first line"), QStringLiteral("second line")}));
    EXPECT_EQ(tools().selectedText(), QStringLiteral("second line"));
    editor->copy();
    EXPECT_EQ(copied(), QStringLiteral("second line"));
    EXPECT_TRUE(editor->surface()->copyText()->isEnabled());
    tools().copyAllRecognizedText();
    EXPECT_EQ(copied(), QStringLiteral("first line\nsecond line"));
}

// A part read for a stay that has ended is dropped, even when its lines were already on their way
// to the main thread: after leaving the mode, after another image is shown, and after a new stay
// in the text mode (another inspection identifier).
TEST_F(EditorInspectionModes, LatePartsOfAnEndedStayAreDropped)
{
    struct Case {
        const char* name;
        std::function<void(Editor&)> end;
        InspectionMode after;
    };
    const QList<Case> cases{
        {"mode left", [](Editor& e) { e.performToolbarAction(QStringLiteral("ruler")); }, InspectionMode::ruler},
        {"image changed",
         [](Editor& e) {
             QImage edited = e.document()->displayed().copy();
             edited.setPixelColor(0, 0, Qt::white);
             e.document()->setDisplayed(edited);
         },
         InspectionMode::none},
        {"mode entered again",
         [](Editor& e) {
             e.performToolbarAction(QStringLiteral("text"));
             e.performToolbarAction(QStringLiteral("text"));
         },
         InspectionMode::text},
    };
    int shade = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An image of its own, which no earlier case read.
        QImage fresh = editor->document()->displayed().copy();
        fresh.setPixelColor(1, 1, QColor(++shade, 0, 0));
        editor->document()->setDisplayed(fresh);
        std::atomic_int calls{0};
        recognizer->setAnswerInParts([&calls](const QImage&) {
            if (calls++ == 0) {
                return QList<QList<platform::RecognizedTextLine>>{{line("old first", 40)}, {line("old second", 80)}};
            }
            return QList<QList<platform::RecognizedTextLine>>{{line("new", 40)}};
        });
        const int handed = recognizer->partsHanded();
        recognizer->holdAfterFirstPart();
        editor->performToolbarAction(QStringLiteral("text"));
        waitForPartsHanded(handed + 1);
        c.end(*editor);
        QCoreApplication::processEvents();
        EXPECT_FALSE(blockTexts().join(QLatin1Char(' ')).contains(QStringLiteral("old")));
        recognizer->letGo();
        settle();
        EXPECT_EQ(editor->inspectionMode(), c.after);
        EXPECT_FALSE(blockTexts().join(QLatin1Char(' ')).contains(QStringLiteral("old")));
        EXPECT_FALSE(tools().recognizedText().contains(QStringLiteral("old")));
        if (c.after == InspectionMode::text) {
            EXPECT_EQ(tools().recognizedText(), QStringLiteral("new"));
        } else {
            EXPECT_TRUE(editor->surface()->canvas()->preview().textBlocks.isEmpty());
        }
        tools().exit(true);
    }
}

// The picker on an image whose text was read builds its sampler (the lines read are for the text
// mode only).
TEST_F(EditorInspectionModes, ThePickerAfterTheTextModeSamplesTheImage)
{
    recognizer->setAnswer([](const QImage&) { return QList<platform::RecognizedTextLine>{line("only line", 40)}; });
    editor->performToolbarAction(QStringLiteral("text"));
    settle();
    ASSERT_TRUE(tools().textAnalysisComplete());
    editor->performToolbarAction(QStringLiteral("picker"));
    EXPECT_EQ(badge(), QStringLiteral("移动查看颜色 · 点击复制色号 · Esc 退出"));
    settle();
    ASSERT_TRUE(tools().samplerReady());
    EXPECT_TRUE(editor->surface()->canvas()->preview().textBlocks.isEmpty());
    tools().sampleHoveredColor(true, QPointF(20.5, 30.5));
    EXPECT_EQ(copied(), QStringLiteral("#FF8000"));
}

} // namespace
