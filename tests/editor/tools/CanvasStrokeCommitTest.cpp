// A finished canvas gesture burned into the document: one undo entry per shape or mask, clicks
// that mean nothing, notes under a mask, and the render that comes before any change.
#include "CanvasSupport.h"

#include "editor/EditorDocument.h"
#include "editor/EditorHistory.h"
#include "editor/tools/ShapeDrawing.h"
#include "editor/tools/CanvasStrokeCommit.h"
#include "editor/tools/ToolRegistry.h"
#include "foundation/PirkError.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <QUuid>

using namespace vq;
using namespace vq::editor;
using vq::editor::ToolId;

namespace {

// Sends gestures, given as point lists in image coordinates, through commitCanvasStroke and checks
// what they leave in an EditorDocument: pixels, notes, the shape record and the undo history. The
// fixture fixes the ink and mask colour, and puts a recorder in place of the pasteboard so that
// copied images can be compared with the displayed one. Cases that need unusual image sizes build
// their own document and switch the writer off. Inside a test the gestures build on one another,
// so a commit added in the middle shifts the history counts and undos after it.
const QColor kInk(0xE8, 0x36, 0x2C);

editor::StrokeScales boxScale(double scale)
{
    editor::StrokeScales scales;
    scales.set(ToolId::box, scale);
    return scales;
}

// Lists the same three tools that the registry's own test finds to have a stroke scale; a further
// stroked tool has to be added here too, or its shapes would be committed with an unset scale.
editor::StrokeScales allScales(double scale)
{
    editor::StrokeScales scales;
    for (const ToolId tool : {ToolId::arrow, ToolId::box, ToolId::pen}) {
        scales.set(tool, scale);
    }
    return scales;
}

struct StrokeFixture : ::testing::Test {
    // Declared ahead of the document, so it is constructed first and destroyed last, and the
    // in-memory preferences are in place for the document's whole life.
    platform::ScopedService<platform::Preferences> preferences{std::make_shared<platform::MemoryPreferences>()};
    // The reference image: the document starts from it, and undoing everything must lead back to
    // exactly these pixels.
    QImage opened = editor::test::canvasFixture(200, 100);
    EditorDocument document{opened};
    QList<QImage> copies;

    void SetUp() override
    {
        document.setPasteboardWriter([this](const QImage& image) { copies.append(image); });
    }

    StrokeCommit commit(const QList<QPointF>& points, ToolId tool, editor::StrokeScales scales = {})
    {
        return commitCanvasStroke(document, points, tool, kInk, scales, foundation::MaskColor{0x2C, 0x6C, 0xF2});
    }

    // Gives each note a fresh id, so a test can tell by id which note survived a mask. Without a
    // tip the note has no leader, and only its bubble can be hit.
    static annotations::NoteAnnotation noteAt(QPointF origin, std::optional<QPointF> tip = std::nullopt)
    {
        annotations::NoteAnnotation note;
        note.id = QUuid::createUuid();
        note.text = QStringLiteral("note");
        note.origin = origin;
        note.fontSize = 14;
        note.leaderColor = kInk;
        note.textColor = Qt::white;
        note.tip = tip;
        return note;
    }
};

struct ClickCase {
    ToolId tool;
    QList<QPointF> points;
    bool commits;
};

} // namespace

TEST_F(StrokeFixture, AClickMeansNothingExceptWithThePenAndTinyOrForeignGesturesAreIgnored)
{
    // For arrows, boxes and masks |dx| + |dy| must reach 4: (50,50) to (53,50) gives 3 and is
    // refused, while (50,50) to (52,52) gives 2 + 2 = 4 and commits. The ruler and stitch gestures
    // span 160 and are still refused, because those tools burn nothing here. A single point gives
    // an arrow no second end.
    const QList<ClickCase> cases = {
        {ToolId::arrow, {{50, 50}, {50, 50}}, false},      {ToolId::box, {{50, 50}, {50, 50}}, false},
        {ToolId::solidMask, {{50, 50}, {52, 51}}, false}, // |dx| + |dy| = 3
        {ToolId::mosaicMask, {{50, 50}, {53, 50}}, false}, {ToolId::ruler, {{10, 10}, {90, 90}}, false},
        {ToolId::stitch, {{10, 10}, {90, 90}}, false},     {ToolId::arrow, {{50, 50}}, false},
        {ToolId::pen, {{50, 50}, {50, 50}}, true},         {ToolId::box, {{50, 50}, {52, 52}}, true}, // 4 exactly
    };
    // All cases share one document, so the expected history size is a running count: 0 through the
    // seven refused gestures, then 1 for the pen and 2 for the box. A refused gesture that still
    // left an entry would show at its own case.
    qsizetype undoEntries = 0;
    for (const ClickCase& c : cases) {
        const StrokeCommit result = commit(c.points, c.tool);
        EXPECT_EQ(result.committed, c.commits) << editor::toolDescriptor(c.tool).logName.toStdString();
        undoEntries += c.commits ? 1 : 0;
        EXPECT_EQ(document.history().size(), undoEntries) << editor::toolDescriptor(c.tool).logName.toStdString();
    }
    // The pen's click is a dot of the stroke width.
    EXPECT_TRUE(editor::test::near(document.displayed().pixel(50, 50), kInk, 30));
}

TEST_F(StrokeFixture, EachShapeIsOneUndoStepBurnedAtItsPlaceAndRecordedForTheScreen)
{
    const StrokeCommit arrow = commit({{20, 50}, {180, 50}}, ToolId::arrow);
    ASSERT_TRUE(arrow.committed);
    ASSERT_TRUE(arrow.outcome);
    EXPECT_EQ(arrow.outcome->badge, "已标注 · ⌘Z 可撤销");
    EXPECT_EQ(arrow.outcome->sound, foundation::FeedbackEvent::commit);
    // Only a mask reports a maskOperation; a shape is recorded in the state's shapePresentation
    // instead.
    EXPECT_FALSE(arrow.maskOperation);
    EXPECT_TRUE(editor::test::near(document.displayed().pixel(150, 50), kInk, 30));
    // Ten pixels above the shaft the image must be untouched, which catches an arrow drawn too
    // thick or in the wrong place.
    EXPECT_EQ(document.displayed().pixel(150, 40), opened.pixel(150, 40));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(isSameImage(copies.last(), document.displayed()));

    ASSERT_TRUE(commit({{40, 20}, {160, 80}}, ToolId::box, boxScale(2.4)).committed);
    // The record gathers shapes rather than replacing them: after the arrow and the box it holds
    // both over one base, with the box last and carrying its own scale.
    ASSERT_TRUE(document.state().shapePresentation);
    EXPECT_TRUE(isSameImage(document.state().shapePresentation->base, opened))
        << "the base is the image before the first shape";
    ASSERT_EQ(document.state().shapePresentation->shapes.size(), 2);
    EXPECT_DOUBLE_EQ(document.state().shapePresentation->shapes.last().strokeScale, 2.4);
    // 2.4 x 3 = 7.2 pixels wide, centred on x = 40.
    EXPECT_TRUE(editor::test::near(document.displayed().pixel(37, 50), kInk, 30));
    EXPECT_EQ(document.history().size(), 2);

    // A mask after shapes widens the record, so its patch covers the vector shapes on screen.
    ASSERT_TRUE(commit({{100, 30}, {150, 70}}, ToolId::solidMask).committed);
    // The record takes the gesture's plain rectangle, 150 - 100 = 50 wide and 70 - 30 = 40 high,
    // without the growth applied to the burned pixels.
    EXPECT_EQ(document.state().shapePresentation->rects, QList<QRectF>{QRectF(100, 30, 50, 40)});

    // The first undo takes back the mask and the second the box, so the record shrinks to the
    // arrow alone; the third empties it.
    document.undo();
    document.undo();
    EXPECT_EQ(document.state().shapePresentation->shapes.size(), 1);
    document.undo();
    EXPECT_TRUE(isSameImage(document.displayed(), opened)) << "three undos bring the opened image back";
    EXPECT_TRUE(document.history().isEmpty());
}

TEST_F(StrokeFixture, AMaskOverANotesBubbleOrLeaderBurnsItInAndUndoBringsTheNoteBack)
{
    const annotations::NoteAnnotation bubble = noteAt({20, 20});
    const annotations::NoteAnnotation leader = noteAt({130, 10}, QPointF(150, 90)); // its leader runs down to (150, 90)
    // Starts at y = 70, well below the mask that ends at y = 30, so this note has to stay
    // editable.
    const annotations::NoteAnnotation elsewhere = noteAt({20, 70});
    // The notes go in through a commit of their own, which makes the first history entry. The undo
    // at the end therefore returns to a document with three notes and not to the bare image.
    EditorState withNotes = document.state();
    withNotes.notes = {bubble, leader, elsewhere};
    ASSERT_FALSE(document.commit(withNotes));
    ASSERT_EQ(document.history().size(), 1);

    const QSizeF size = opened.size();
    // The probe covers y from 75 to 85 near x = 150, far below the bubble that starts at y = 10,
    // so only a test against the leader's line can find this note.
    EXPECT_EQ(notesUnderMask(document.state().notes, QRectF(140, 75, 20, 10), size).size(), 1) << "the leader alone";
    const StrokeCommit masked = commit({{25, 22}, {60, 30}}, ToolId::solidMask);
    ASSERT_TRUE(masked.committed);
    EXPECT_EQ(masked.outcome->badge, "已打码 · 可撤销");
    // The two notes left keep their order, which moves the one with the leader to the front.
    ASSERT_EQ(document.state().notes.size(), 2);
    EXPECT_EQ(document.state().notes.first().id, leader.id);
    // The masked note lives in the pixels now: the mask's colour covers the grown rectangle.
    EXPECT_TRUE(editor::test::near(document.state().source.pixel(22, 20), QColor(0x2C, 0x6C, 0xF2), 0));
    ASSERT_TRUE(masked.maskOperation);
    // The operation stores the gesture itself, 60 - 25 = 35 by 30 - 22 = 8. The pixel checked
    // above, (22, 20), lies 3 left of and 2 above that rectangle and is covered only because the
    // burned area is grown.
    EXPECT_EQ(masked.maskOperation->rects, QList<QRectF>{QRectF(25, 22, 35, 8)});
    EXPECT_FALSE(isSameImage(masked.maskOperation->before, opened))
        << "the image before the mask holds the burned note";

    document.undo();
    EXPECT_EQ(document.state().notes.size(), 3) << "undo gives the editable note back";
    EXPECT_TRUE(isSameImage(document.state().source, opened));
}

TEST_F(StrokeFixture, AMosaicPixelatesTheGrownRectangle)
{
    ASSERT_TRUE(commit({{40, 20}, {160, 80}}, ToolId::mosaicMask).committed);
    const QImage& masked = document.state().source;
    EXPECT_NE(masked.pixel(100, 50), opened.pixel(100, 50));
    EXPECT_EQ(masked.pixel(100, 50), masked.pixel(101, 51)) << "flat blocks";
    // Lies 30 pixels left of the gesture, beyond the growth.
    EXPECT_EQ(masked.pixel(10, 50), opened.pixel(10, 50));
}

TEST_F(StrokeFixture, AShapeThatCannotBeDrawnChangesNothing)
{
    // A side beyond the bitmap factory's 40,000 pixels: the burn fails before anything moves.
    const QImage tooTall(1, 40'001, QImage::Format_Mono);
    EditorDocument tall(tooTall);
    tall.setPasteboardWriter(nullptr);
    // The pen accepts even a click, so the gesture cannot be the reason for the refusal; the
    // image's height is.
    const StrokeCommit result = commitCanvasStroke(tall, {{0, 0}, {1, 100}}, ToolId::pen, kInk, {}, {});
    EXPECT_FALSE(result.committed);
    // A failed burn must still report an outcome, flagged as a failure, so that the user gets a
    // message.
    ASSERT_TRUE(result.outcome);
    EXPECT_TRUE(result.outcome->failure);
    EXPECT_EQ(result.outcome->badge, "图片过大或无法分配内存");
    EXPECT_TRUE(tall.history().isEmpty());
    EXPECT_TRUE(isSameImage(tall.state().source, tooTall));
    EXPECT_FALSE(tall.state().shapePresentation);
}

TEST_F(StrokeFixture, AStrokeLowOnAnImageTallerThanThePainterReachesIsBurnedIn)
{
    // Exactly 40,000 rows are still accepted, unlike the 40,001 above, yet they exceed the 32,768
    // at which the drawing is split into bands.
    QImage tall(100, 40'000, QImage::Format_ARGB32_Premultiplied);
    tall.fill(Qt::white);
    // Hides the fixture's document of the same name; everything below works on the tall image.
    EditorDocument document(tall);
    document.setPasteboardWriter(nullptr);
    ASSERT_TRUE(commitCanvasStroke(document, {{10, 39'000}, {90, 39'000}}, ToolId::pen, kInk, {}, {}).committed);
    // 40,000 / 180 = 0.55, so the stroke is 3 pixels wide around y = 39,000.
    EXPECT_TRUE(editor::test::near(document.state().source.pixel(50, 39'000), kInk, 10));
    EXPECT_TRUE(editor::test::near(document.state().source.pixel(50, 38'990), Qt::white, 0));
    // Across the band edge at 32,768 too.
    ASSERT_TRUE(commitCanvasStroke(document, {{50, 32'700}, {50, 32'800}}, ToolId::pen, kInk, {}, {}).committed);
    // Row 32,767 is the last before the band edge and 32,769 lies just past it, so a band that is
    // skipped or shifted shows at one of the two.
    EXPECT_TRUE(editor::test::near(document.state().source.pixel(50, 32'767), kInk, 10));
    EXPECT_TRUE(editor::test::near(document.state().source.pixel(50, 32'769), kInk, 10));
}

// A shape's commit compares only the area the shape can reach to find the pixels its undo step
// keeps: every pixel any tool changes lies inside that area, whatever its width and wherever it
// lies (across an edge, thick, short, long), and undo brings back each image exactly.
TEST_F(StrokeFixture, AShapeChangesNothingBeyondItsBoundsAndEachUndoIsExact)
{
    const QImage image = editor::test::canvasFixture(400, 300);
    const struct {
        const char* name;
        ShapeAnnotation shape;
    } cases[] = {
        {"arrow, widest", {{{20, 150}, {380, 150}}, ToolId::arrow, kInk, 3}},
        {"arrow, short and slanted", {{{200, 100}, {214, 118}}, ToolId::arrow, kInk, 3}},
        {"box, widest", {{{40, 30}, {360, 270}}, ToolId::box, kInk, 3}},
        {"box across the corner", {{{-30, -20}, {50, 40}}, ToolId::box, kInk, 1}},
        {"box, thin, its inside far from its sides", {{{10, 10}, {390, 290}}, ToolId::box, kInk, 0.4}},
        {"pen, widest, closed", {{{100, 100}, {300, 90}, {310, 220}, {90, 210}, {100, 100}}, ToolId::pen, kInk, 3}},
        {"pen, thin, off the right edge", {{{350, 20}, {420, 60}, {390, 280}}, ToolId::pen, kInk, 0.4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = drawShapeIntoBitmap(image, c.shape);
        // The drawn image may come back in another pixel format. Converting the original first
        // keeps a mere format difference from counting as a change.
        const QRect changed = differingRect(image.convertToFormat(drawn.format()), drawn);
        // Without any change the scan below would have nothing to look at and would pass for the
        // wrong reason.
        ASSERT_FALSE(changed.isEmpty());
        // A shape may report several rectangles. Their union is what counts, so a changed pixel in
        // a gap between them is caught as outside.
        QRegion areas;
        for (const QRect& area : shapeChangeAreas(c.shape, image.size())) {
            areas += area;
        }
        // Every changed pixel, not only the rectangle around them.
        const QImage original = image.convertToFormat(drawn.format());
        int outside = 0;
        // Scanning this rectangle is enough, as nothing differs beyond it.
        for (int y = changed.top(); y <= changed.bottom(); ++y) {
            for (int x = changed.left(); x <= changed.right(); ++x) {
                outside += drawn.pixel(x, y) != original.pixel(x, y) && !areas.contains(QPoint(x, y));
            }
        }
        EXPECT_EQ(outside, 0);
    }

    EditorDocument big(image);
    big.setPasteboardWriter(nullptr);
    QList<QImage> shown{big.displayed()};
    for (const auto& c : cases) {
        // Only the points and the tool come from the case here; every shape is committed at scale
        // 3, whatever its own scale says.
        ASSERT_TRUE(commitCanvasStroke(big, c.shape.points, c.shape.tool, kInk, allScales(3), {}).committed) << c.name;
        shown.append(big.displayed());
    }
    EXPECT_GT(big.history().coveredCount(), 0) << "small shapes keep patches";
    // Seven commits leave eight images in the list. The first undo must give index 6, the one
    // before the last commit, and the seventh index 0, the opened image.
    for (qsizetype step = shown.size() - 2; step >= 0; --step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(big.undo());
        EXPECT_EQ(big.displayed(), shown[step]);
    }
}
