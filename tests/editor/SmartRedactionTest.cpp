// The smart-redaction button and the redrawing of masks in a new look, on a document with a
// recording host and a recogniser the test controls.
#include "editor/EditorActionHost.h"
#include "editor/EditorDocument.h"
#include "editor/EditorSettings.h"
#include "editor/MaskRendering.h"
#include "editor/SensitiveRegions.h"
#include "editor/SmartRedaction.h"
#include "editor/tools/CanvasStrokeCommit.h"
#include "editor/tools/MaskRestyle.h"
#include "editor/tools/ShapeDrawing.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/TesseractTextRecognizer.h"
#include "support/KeptPictures.h"

#include "TextFixtureSupport.h"
#include "editor/DocumentEdits.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <condition_variable>
#include <mutex>

using namespace vq;
using namespace vq::editor;

namespace {

QImage plain(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(200, 220, 240));
    return image;
}

struct RecordingHost final : EditorActionHost {
    QStringList badges;
    bool busy = false;
    int modesLeft = 0;
    void showOutcome(const QString& text, bool) override { badges.append(text); }
    bool finishPendingEdits() override { return true; }
    bool recognizing() const override { return busy; }
    void setRecognizing(bool running) override { busy = running; }
    QWidget* dialogParent() const override { return nullptr; }
    QPointF shareAnchor() const override { return {}; }
    void leaveEditingModes() override { ++modesLeft; }
    void refreshToolbar() override {}
    QString last() const { return badges.isEmpty() ? QString() : badges.last(); }
};

// A recogniser held at a gate until the test opens it, then answering what the test set.
struct GatedRecognizer {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool fail = false;
    QList<QRectF> answer;
    Qt::HANDLE thread = nullptr;

    SmartRedaction::Recognize function()
    {
        return [this](const QImage&, RecognitionCancellation*) {
            std::unique_lock guard(lock);
            thread = QThread::currentThreadId();
            changed.wait(guard, [this] { return open; });
            if (fail) {
                throw foundation::PirkError(QStringLiteral("recogniser broke"));
            }
            return answer;
        };
    }
    void release()
    {
        {
            std::lock_guard guard(lock);
            open = true;
        }
        changed.notify_all();
    }
};

void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

class SmartRedactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("zh-Hans")});
        document.setPasteboardWriter([this](const QImage& image) { copied.append(image); });
    }
    void TearDown() override
    {
        recognizer.release();
        settle();
        foundation::overrideUILanguagesForTesting(std::nullopt);
    }

    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    EditorDocument document{plain(200, 100)};
    RecordingHost host;
    GatedRecognizer recognizer;
    std::unique_ptr<SmartRedaction> redaction = std::make_unique<SmartRedaction>(document, host, recognizer.function());
    QList<QImage> copied;
};

} // namespace

TEST_F(SmartRedactionTest, MasksWhatTheRecogniserFindsOffTheMainThreadInOneUndoStep)
{
    recognizer.answer = {QRectF(10, 10, 100, 20), QRectF(20, 60, 40, 10)};
    redaction->toggle();
    EXPECT_TRUE(redaction->running());
    EXPECT_TRUE(host.busy);
    EXPECT_EQ(host.last(), QStringLiteral("正在识别数字和敏感信息 · 再点可取消"));
    recognizer.release();
    settle();

    EXPECT_NE(recognizer.thread, QThread::currentThreadId());
    EXPECT_FALSE(redaction->running());
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.last(), QStringLiteral("已智能打码 2 处 · 再点可取消"));
    EXPECT_EQ(document.history().entries().size(), 1);
    // Grown by 6 px left and right and 4 px up and down: 10,10 100x20 fills 4..115 x 6..33.
    const QImage shown = document.displayed();
    EXPECT_EQ(shown.pixel(4, 6), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(115, 33), qRgb(0, 0, 0));
    EXPECT_NE(shown.pixel(3, 6), qRgb(0, 0, 0));
    EXPECT_NE(shown.pixel(116, 34), qRgb(0, 0, 0));
    ASSERT_FALSE(copied.isEmpty());
    EXPECT_TRUE(isSameImage(copied.last(), shown));

    // Pressed again: the smart masks go in one undoable step.
    redaction->toggle();
    EXPECT_TRUE(document.state().smartRects.isEmpty());
    EXPECT_EQ(document.history().entries().size(), 2);
    EXPECT_EQ(host.last(), QStringLiteral("已取消智能打码，手动修改保留"));
    EXPECT_EQ(document.displayed().pixel(4, 6), qRgb(200, 220, 240));
}

TEST_F(SmartRedactionTest, AResultAfterACancelChangesNothing)
{
    recognizer.answer = {QRectF(10, 10, 50, 20)};
    redaction->toggle();
    redaction->toggle();
    EXPECT_FALSE(redaction->running());
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.last(), QStringLiteral("已取消智能识别"));
    const QImage before = document.displayed();
    const qsizetype badges = host.badges.size();
    recognizer.release();
    settle();
    EXPECT_TRUE(isSameImage(document.displayed(), before));
    EXPECT_TRUE(document.state().smartRects.isEmpty());
    EXPECT_TRUE(document.history().isEmpty());
    EXPECT_EQ(host.badges.size(), badges);
}

TEST_F(SmartRedactionTest, AnEditorClosedDuringRecognitionDropsTheResult)
{
    redaction->toggle();
    redaction.reset();
    recognizer.release();
    settle();
    EXPECT_TRUE(document.history().isEmpty());
}

TEST_F(SmartRedactionTest, NothingFoundAndFailuresAreSaid)
{
    struct Case {
        bool fail;
        const char* badge;
    };
    for (const Case c : {Case{false, "未发现数字或敏感信息，可手动补打码"}, Case{true, "识别失败，可手动打码"}}) {
        SCOPED_TRACE(c.badge);
        GatedRecognizer gate;
        gate.fail = c.fail;
        gate.release();
        SmartRedaction run(document, host, gate.function());
        run.toggle();
        settle();
        EXPECT_EQ(host.last(), QString::fromUtf8(c.badge));
        EXPECT_FALSE(host.busy);
        EXPECT_TRUE(document.history().isEmpty());
    }
}

TEST_F(SmartRedactionTest, MosaicStyleIsReadWhenTheRunStarts)
{
    preferences->setValue(EditorSettings::redactionStyleKey, QStringLiteral("mosaic"));
    recognizer.answer = {QRectF(10, 10, 100, 40)};
    redaction->toggle();
    preferences->setValue(EditorSettings::redactionStyleKey, QStringLiteral("black"));
    recognizer.release();
    settle();
    EXPECT_EQ(document.state().smartStyle, MaskStyle::mosaic);
}

// The picture recognised: the edited one without the user's shapes, with the masks made since.
TEST(SmartRedactionReading, ThePictureReadLeavesOutShapesButKeepsLaterMasks)
{
    EditorDocument document{plain(200, 100)};
    EXPECT_TRUE(isSameImage(recognitionImage(document.state()), document.state().source)) << "nothing drawn";
    const QColor red(232, 54, 44);
    ASSERT_TRUE(commitCanvasStroke(document, {QPointF(20, 20), QPointF(120, 60)}, editor::ToolId::box, red,
                                   editor::StrokeScales{}, foundation::MaskColor{})
                    .committed);
    ASSERT_TRUE(commitCanvasStroke(document, {QPointF(140, 30), QPointF(180, 50)}, editor::ToolId::solidMask, red,
                                   editor::StrokeScales{}, foundation::MaskColor{0, 0, 0})
                    .committed);
    const QImage read = recognitionImage(document.state());
    const QImage& source = document.state().source;
    ASSERT_EQ(read.size(), source.size());
    EXPECT_NE(source.pixel(20, 40), qRgb(200, 220, 240)) << "the box's left edge is in the picture";
    EXPECT_EQ(read.pixel(20, 40), qRgb(200, 220, 240)) << "and not in what is read";
    EXPECT_EQ(read.pixel(160, 40), qRgb(0, 0, 0)) << "the mask made after the box is read as it is";
    EXPECT_EQ(read.pixel(135, 27), qRgb(0, 0, 0)) << "with its grown edge";
}

// An invoice with a red box drawn across its e-mail line and its card number: recognition reads
// the picture under the user's shapes, so the box's strokes through the text cost no mask, and
// the masks land on the edited picture, box included.
TEST(SmartRedactionReading, ShapesDrawnOverTheTextDoNotHideItFromRecognition)
{
    QList<RenderedLine> lines;
    const QImage invoice =
        renderTextLines(QSize(1000, 380),
                        {"Invoice for May services", "Mail: alice@example.com", "Card 4111 1111 1111 1111",
                         "Phone 138 1234 5678", "Thank you for your order"},
                        {}, {latinFont(30)}, 20, 70, &lines);
    auto recognizer = std::make_shared<platform::TesseractTextRecognizer>();
    const QStringList languages{"zh-Hans", "en-US"};
    const auto recognize = [recognizer, languages](const QImage& image, RecognitionCancellation* cancellation) {
        return detectSensitiveRegions(*recognizer, image, cancellation, languages);
    };
    // Smart redaction of the document as the button runs it; what it shows afterwards.
    const auto redact = [&](EditorDocument& document) {
        RecordingHost host;
        SmartRedaction redaction(document, host, recognize);
        redaction.toggle();
        settle();
        EXPECT_FALSE(host.busy);
        return document.displayed();
    };

    EditorDocument clean{invoice};
    const QImage cleanMasked = redact(clean);
    const QList<QRectF> cleanRects = clean.state().smartRects;
    ASSERT_GE(cleanRects.size(), 3) << "the e-mail line, the card number and the phone line";

    // The box's top and bottom edges run through the e-mail and the card digits.
    EditorDocument boxed{invoice};
    const QPointF from(30, lines[1].box.center().y());
    const QPointF to(lines[2].box.right() + 30, lines[2].box.center().y());
    ASSERT_TRUE(commitCanvasStroke(boxed, {from, to}, editor::ToolId::box, QColor(232, 54, 44), editor::StrokeScales{},
                                   foundation::MaskColor{})
                    .committed);
    const QImage drawn = boxed.displayed();
    const QImage boxedMasked = redact(boxed);
    vq::test::keepRendered(drawn, QStringLiteral("smart-redaction-boxed-drawn.png"));
    vq::test::keepRendered(boxedMasked, QStringLiteral("smart-redaction-boxed-masked.png"));

    // Whatever the clean run masked is black in the boxed run's picture too.
    for (const QRectF& rect : cleanRects) {
        const QRect fill = maskFillRect(rect, invoice.size());
        int unmasked = 0;
        for (int y = fill.top(); y <= fill.bottom(); ++y) {
            for (int x = fill.left(); x <= fill.right(); ++x) {
                unmasked += boxedMasked.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
            }
        }
        EXPECT_EQ(unmasked, 0) << "left readable in " << fill.x() << "," << fill.y() << " " << fill.width() << "x"
                               << fill.height();
    }
    EXPECT_EQ(boxed.state().smartRects.size(), cleanRects.size());
    // Outside the masks the picture is the edited one, box and all.
    QList<QRect> fills;
    for (const QRectF& rect : boxed.state().smartRects) {
        fills.append(maskFillRect(rect, invoice.size()));
    }
    int changed = 0, boxLeft = 0;
    for (int y = 0; y < invoice.height(); ++y) {
        for (int x = 0; x < invoice.width(); ++x) {
            if (std::none_of(fills.begin(), fills.end(), [&](const QRect& r) { return r.contains(x, y); })) {
                changed += boxedMasked.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
                boxLeft += drawn.pixel(x, y) != invoice.pixel(x, y) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(changed, 0);
    EXPECT_GT(boxLeft, 100) << "the box's strokes between the masks";

    // Read again, the masked picture holds no digit run and no e-mail line.
    EXPECT_TRUE(detectSensitiveRegions(*recognizer, boxedMasked, nullptr, languages).isEmpty());
    EXPECT_TRUE(detectSensitiveRegions(*recognizer, cleanMasked, nullptr, languages).isEmpty());
}

TEST(MaskRestyle, RedrawsTheLastManualStrokeOnlyWhileItIsTheSource)
{
    auto preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Preferences> guard{preferences};
    QImage base(120, 80, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            base.setPixel(x, y, qRgb(x * 2, y * 3, 90));
        }
    }
    EditorDocument document(base);
    // A mosaic stroke as the canvas commits it.
    const QList<QRectF> rects{QRectF(20, 20, 40, 30)};
    QImage mosaic = bitmapHolding(base);
    drawMosaicMasks(mosaic, rects, base);
    document.pushUndo();
    editor::test::putState(document, [&](EditorState& s) { s.source = mosaic; });
    QList<QImage> copied;
    document.setPasteboardWriter([&copied](const QImage& image) { copied.append(image); });
    std::optional<MaskOperation> last = MaskOperation{base, rects, mosaic};

    const foundation::MaskColor red{255, 0, 0};
    bool redrew = false;
    ASSERT_TRUE(redrawMasks(document, last, MaskStyle::black, red, true, &redrew));
    EXPECT_TRUE(redrew);
    EXPECT_EQ(document.displayed().pixel(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(document.displayed().pixel(5, 5), base.pixel(5, 5));
    EXPECT_EQ(document.history().entries().size(), 2);
    ASSERT_TRUE(last);
    EXPECT_TRUE(isSameImage(last->after, document.state().source));
    EXPECT_EQ(copied.size(), 1);

    // Another edit replaced the source: nothing to redraw, nothing pushed.
    editor::test::putState(document, [&](EditorState& s) { s.source = base.copy(); });
    ASSERT_TRUE(redrawMasks(document, last, MaskStyle::mosaic, red, true, &redrew));
    EXPECT_FALSE(redrew);
    EXPECT_EQ(document.history().entries().size(), 2);
}

TEST(MaskRestyle, SmartMasksTakeTheNewStyleAndColour)
{
    auto preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Preferences> guard{preferences};
    EditorDocument document(plain(100, 60));
    document.setPasteboardWriter([](const QImage&) {});
    editor::test::putState(document, [&](EditorState& s) { s.smartRects = {QRectF(20, 20, 30, 10)}; });
    std::optional<MaskOperation> none;
    ASSERT_TRUE(redrawMasks(document, none, MaskStyle::black, foundation::MaskColor{0, 0, 255}, true));
    EXPECT_EQ(document.state().smartMaskColor, (foundation::MaskColor{0, 0, 255}));
    EXPECT_EQ(document.displayed().pixel(30, 25), qRgb(0, 0, 255));
    EXPECT_EQ(document.history().entries().size(), 1);
    // Without an undo entry (a colour-panel drag already pushed one).
    ASSERT_TRUE(redrawMasks(document, none, MaskStyle::black, foundation::MaskColor{0, 255, 0}, false));
    EXPECT_EQ(document.history().entries().size(), 1);
    EXPECT_EQ(document.displayed().pixel(30, 25), qRgb(0, 255, 0));
}
