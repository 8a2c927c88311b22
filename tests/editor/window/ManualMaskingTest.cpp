// Manual masking's mode and the look of the masks, on a real document with a host that records
// what the window is asked to do.
#include "editor/EditorDocument.h"
#include "editor/EditorSettings.h"
#include "editor/tools/CanvasStrokeCommit.h"
#include "editor/window/ManualMasking.h"
#include "editor/window/ManualMaskingHost.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::editor;

namespace {

// ManualMasking reaches the window through this interface alone, so counting the calls shows its
// whole effect on it. A test can change document and editable midway to take the document or the
// right to edit away.
struct RecordingMaskingHost final : ManualMaskingHost {
    EditorDocument* document = nullptr;
    bool editable = true;
    int prepared = 0;
    int panelsReleased = 0;
    int changes = 0;
    QColor shown;
    QStringList badges;
    EditorDocument* maskDocument() const override { return document; }
    bool masksEditable() const override { return editable; }
    void prepareMasking() override { ++prepared; }
    void releaseMaskPanel() override { ++panelsReleased; }
    void showMaskColor(const QColor& colour) override { shown = colour; }
    void maskingChanged() override { ++changes; }
    void maskingBadge(const QString& text, bool) override { badges.append(text); }
};

// At 120 x 80 the channels stay in range (119 * 2 = 238, 79 * 3 = 237). The pixel that the tests
// sample, (40, 35), is (80, 105, 90), which equals none of the mask colours used, so a redraw or
// an undo is visible there.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x * 2, y * 3, 90));
        }
    }
    return image;
}

struct ManualMaskingTest : ::testing::Test {
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    // Member order matters: the preferences come before the guard that installs them as the
    // service, and both before the document and the masking. Destruction runs the other way round,
    // so the service outlives its users.
    platform::ScopedService<platform::Preferences> guard{preferences};
    QImage base = gradient(120, 80);
    EditorDocument document{base, [](const QImage&) {}};
    RecordingMaskingHost host;
    ManualMasking masking{host};

    void SetUp() override
    {
        host.document = &document;
        // A solid style is stored first, so a test that later finds the mosaic style knows that
        // setStyle put it there.
        preferences->setValue(EditorSettings::redactionStyleKey, QStringLiteral("black"));
    }
    // A solid mask dragged over (20,20)-(60,50), committed as the canvas commits it.
    void drawMask()
    {
        const StrokeCommit result = commitCanvasStroke(document, {QPointF(20, 20), QPointF(60, 50)}, ToolId::solidMask,
                                                       Qt::red, StrokeScales{}, document.maskColor());
        ASSERT_TRUE(result.committed);
        // Handing over the committed operation is what gives the masking a last mask to redraw
        // when the look changes.
        masking.strokeCommitted(result.maskOperation);
    }
    qsizetype undoEntries() const { return document.history().entries().size(); }
};

} // namespace

TEST_F(ManualMaskingTest, ADragThroughTheColourPanelRedrawsTheLastMaskAsOneUndoEntry)
{
    drawMask();
    ASSERT_EQ(undoEntries(), 1);
    masking.panelReset();
    for (const foundation::MaskColor colour :
         {foundation::MaskColor{255, 0, 0}, foundation::MaskColor{0, 255, 0}, foundation::MaskColor{0, 0, 255}}) {
        // The last argument marks a colour from the panel. The mask itself is entry 1, red adds
        // entry 2, and green and blue replace that entry, so the count ends at 2 with blue
        // showing.
        masking.setColor(colour, false, true);
    }
    EXPECT_EQ(undoEntries(), 2) << "the whole drag is one step";
    // (40, 35) is the centre of the mask and (5, 5) lies outside it, so the redraw is shown to
    // stay within the mask.
    EXPECT_EQ(document.displayed().pixel(40, 35), qRgb(0, 0, 255));
    EXPECT_EQ(document.displayed().pixel(5, 5), base.pixel(5, 5));
    EXPECT_EQ(host.shown, QColor(0, 0, 255));
    EXPECT_TRUE(host.badges.isEmpty()) << "the panel's colours are not announced";

    // A colour from a menu is a step of its own, and said.
    masking.setColor(foundation::MaskColor{255, 255, 255}, true, false);
    EXPECT_EQ(undoEntries(), 3);
    EXPECT_EQ(document.displayed().pixel(40, 35), qRgb(255, 255, 255));
    EXPECT_EQ(host.badges.size(), 1);

    // The mosaic gives the panel up and redraws the same mask again.
    masking.setStyle(MaskStyle::mosaic);
    EXPECT_EQ(host.panelsReleased, 1);
    EXPECT_TRUE(redactionStyleIsMosaic());
    EXPECT_EQ(undoEntries(), 4);
    EXPECT_NE(document.displayed().pixel(40, 35), qRgb(255, 255, 255));
}

TEST_F(ManualMaskingTest, AfterAHistoryStepOrWhileNotEditableANewLookRedrawsNothing)
{
    drawMask();
    document.undo();
    // The masking has to be told about the undo. It then forgets its last operation, and a new
    // colour applies to later masks without redrawing the undone one.
    masking.historyStepped();
    masking.setColor(foundation::MaskColor{255, 0, 0}, false, false);
    EXPECT_EQ(document.displayed().pixel(40, 35), base.pixel(40, 35)) << "the undone mask does not come back";
    EXPECT_FALSE(masking.lastOperation());
    EXPECT_EQ(document.maskColor(), (foundation::MaskColor{255, 0, 0})) << "new masks still take the colour";

    host.editable = false;
    masking.setStyle(MaskStyle::mosaic);
    masking.nextSolidColor();
    EXPECT_FALSE(redactionStyleIsMosaic());
    EXPECT_EQ(document.maskColor(), (foundation::MaskColor{255, 0, 0}));
    // Editing is allowed again here, so the missing document alone is what stops the change.
    host.document = nullptr;
    host.editable = true;
    masking.setStyle(MaskStyle::mosaic); // the document is gone: nothing is touched
    EXPECT_FALSE(redactionStyleIsMosaic());
}

TEST_F(ManualMaskingTest, NextSolidColourStepsThroughThePresetsAndWraps)
{
    const auto& presets = foundation::maskColorPresets();
    // With a single preset, stepping on from the first would be the same as wrapping, and the
    // first two checks would prove nothing.
    ASSERT_GE(presets.size(), 2);
    document.setMaskColor(presets.first().color);
    masking.nextSolidColor();
    EXPECT_EQ(document.maskColor(), presets[1].color);
    document.setMaskColor(presets.last().color);
    masking.nextSolidColor();
    EXPECT_EQ(document.maskColor(), presets.first().color);
    document.setMaskColor(foundation::MaskColor{1, 2, 3});
    masking.nextSolidColor();
    EXPECT_EQ(document.maskColor(), presets.first().color) << "a custom colour starts the presets over";
}
