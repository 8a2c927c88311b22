/*
 * Checks the undo and redo history, first as a bare stack with its limits on entries and bytes,
 * then through a document that commits, undoes, redoes and reverts. The fixture records the images
 * the document reports and those it hands to the pasteboard writer, so a test can tell what was
 * shown from what was copied. Two comparisons are used with different meanings: isSameImage asks
 * whether it is the very same image, which shows reuse, while == compares pixels, which is enough
 * for images that were rebuilt. An empty outcome means that a commit succeeded, or that an undo,
 * redo or revert had nothing to do.
 */
#include "editor/EditorDocument.h"
#include "editor/EditorHistory.h"
#include "foundation/PirkError.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "editor/DocumentEdits.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vq;
using namespace vq::editor;

namespace {

// An image whose rows take exactly `bytes` in all; Mono pixels are never touched, so the
// large ones cost address space only.
QImage imageOfBytes(qint64 bytes)
{
    // A Mono pixel is one bit, so 32,000 of them fill 4,000 bytes with no padding. Bytes must be a
    // multiple of 4,000: 100,000,000 gives 25,000 rows, and any remainder would be cut off.
    const int width = 32'000; // 4,000 bytes per row
    return QImage(width, int(bytes / 4000), QImage::Format_Mono);
}

QImage smallImage(QRgb color)
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Everything but the source keeps its default, so the cost of the state comes down to its image.
EditorState stateOf(const QImage& source)
{
    EditorState state;
    state.source = source;
    return state;
}

// Member order matters: the preferences service is in place before the document is constructed and
// goes away after it, and opened must be filled before the document takes it.
struct DocumentFixture : ::testing::Test {
    platform::ScopedService<platform::Preferences> preferences{std::make_shared<platform::MemoryPreferences>()};
    QImage opened = smallImage(qRgb(10, 20, 30));
    EditorDocument document{opened};
    QList<QImage> changed;
    int sessions = 0;
    QList<QImage> copies;
    bool failCopies = false;

    void SetUp() override
    {
        QObject::connect(&document, &EditorDocument::imageChanged,
                         [this](const QImage& image) { changed.append(image); });
        QObject::connect(&document, &EditorDocument::sessionChanged, [this] { ++sessions; });
        document.setPasteboardWriter([this](const QImage& image) {
            // Throwing is how a writer reports a failed copy. A failed image is not added to
            // copies, so that list holds successful copies only.
            if (failCopies) {
                throw foundation::PirkError(QStringLiteral("剪贴板写入失败，请重试复制"));
            }
            copies.append(image);
        });
    }

    // A committed smart mask, as smart redaction makes one.
    void commitMask(QRectF rect)
    {
        EditorState next = document.state();
        next.smartRects.append(rect);
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_FALSE(document.commit(next));
    }
};

} // namespace

TEST(EditorHistoryStack, KeepsTwentyEntriesAndTheByteBudgetButNeverFewerThanOne)
{
    EditorHistoryStack stack;
    QList<QImage> sources;
    for (int i = 0; i < 21; ++i) {
        sources.append(smallImage(qRgb(i, 0, 0)));
        stack.push(stateOf(sources.last()));
    }
    // The images are all of one size, so the total must be twenty times the cost of any one of
    // them, with the dropped entry's share taken off.
    ASSERT_EQ(stack.size(), 20);
    EXPECT_TRUE(isSameImage(stack.entries().first().source, sources[1])) << "the 21st push drops the oldest";
    EXPECT_EQ(stack.bytes(), 20 * EditorHistoryStack::byteCost(stateOf(sources[0])));

    EditorHistoryStack budget;
    budget.push(stateOf(imageOfBytes(100'000'000)));
    EXPECT_EQ(budget.bytes(), 100'000'000);
    const QImage second = imageOfBytes(100'000'000);
    budget.push(stateOf(second));
    ASSERT_EQ(budget.size(), 1) << "200,000,000 bytes are over the budget";
    EXPECT_TRUE(isSameImage(budget.entries().first().source, second));
    EXPECT_EQ(budget.bytes(), 100'000'000);

    // A single entry far over the budget still stays, because the newest step must remain
    // undoable. Taking it out must bring the count of bytes back to zero.
    EditorHistoryStack oversized;
    oversized.push(stateOf(imageOfBytes(300'000'000)));
    EXPECT_EQ(oversized.size(), 1);
    EXPECT_EQ(oversized.bytes(), 300'000'000);
    oversized.takeNewest();
    EXPECT_EQ(oversized.bytes(), 0);
}

TEST_F(DocumentFixture, PushEmptiesTheRedoStack)
{
    commitMask({1, 1, 5, 5});
    ASSERT_TRUE(document.undo());
    ASSERT_EQ(document.redoHistory().size(), 1);
    // The undo above left one state to redo. Recording a new undo entry starts another branch, so
    // that state must go, and its bytes with it.
    document.pushUndo();
    EXPECT_TRUE(document.redoHistory().isEmpty());
    EXPECT_EQ(document.redoHistory().bytes(), 0);
}

TEST_F(DocumentFixture, UndoBackToTheEntryStateShowsTheEntryImageWithoutRendering)
{
    commitMask({1, 1, 5, 5});
    commitMask({20, 10, 5, 5});
    // The first image reported is the one shown after the first mask; it serves below to tell a
    // fresh render from a reused image.
    const QImage afterFirst = changed[0];

    auto outcome = document.undo();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->badge, QStringLiteral("已撤销一步"));
    EXPECT_EQ(outcome->sound, foundation::FeedbackEvent::undo);
    EXPECT_FALSE(isSameImage(document.displayed(), afterFirst)) << "one step back is rendered anew";

    // The second undo reaches the state the document was opened with, so it can show the opened
    // image itself. The undo after that finds no entry and returns an empty outcome.
    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(isSameImage(document.displayed(), opened)) << "the entry display is reused";
    EXPECT_TRUE(document.isAtEntryState());
    EXPECT_TRUE(isSameImage(copies.last(), opened)) << "what is shown is on the clipboard";
    EXPECT_FALSE(document.undo()) << "empty history: nothing visible";

    ASSERT_TRUE(document.redo());
    EXPECT_EQ(document.state().smartRects.size(), 1);
    EXPECT_FALSE(isSameImage(document.displayed(), opened)) << "redo always renders";
}

TEST_F(DocumentFixture, EntryTestComparesTheSourceByIdentityAndIgnoresShapes)
{
    // putState adds no undo entry and leaves the shown image alone, so only the state differs from
    // the entry.
    editor::test::putState(document, [&](EditorState& s) {
        s.shapePresentation = ShapePresentation{smallImage(qRgb(1, 1, 1)), {}, {}};
    });
    EXPECT_TRUE(document.isAtEntryState());
    // copy() gives equal pixels in memory of their own, which is enough for the state to stop
    // counting as the entry.
    editor::test::putState(document, [&](EditorState& s) { s.source = opened.copy(); });
    EXPECT_FALSE(document.isAtEntryState()) << "equal pixels, another image";
}

TEST_F(DocumentFixture, SetDisplayedReportsANewImageOnlyOnceButTheSessionAlways)
{
    QList<bool> refreshes;
    QObject::connect(&document, &EditorDocument::displayChanged,
                     [&](const QImage&, bool imageChanged) { refreshes.append(imageChanged); });
    const QImage next = smallImage(qRgb(90, 90, 90));
    document.setDisplayed(next);
    // The second call passes the same image: imageChanged stays silent, while sessionChanged and
    // displayChanged still fire, the latter with false.
    document.setDisplayed(next);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(isSameImage(changed[0], next));
    EXPECT_EQ(sessions, 2);
    EXPECT_EQ(refreshes, QList<bool>({true, false}));
}

TEST_F(DocumentFixture, AFailedRenderLeavesStateAndStacksAsTheyWere)
{
    commitMask({1, 1, 5, 5});
    commitMask({20, 10, 5, 5});
    // Another state can no longer be rendered (its source is beyond the bitmap limits).
    editor::test::putState(document, [&](EditorState& s) { s.source = QImage(40'001, 2, QImage::Format_Mono); });
    // This records the unrenderable state as the newest entry, the third after the two masks. A
    // good source is then put back, so that the document is sound until undo tries to go there.
    document.pushUndo();
    editor::test::putState(document, [&](EditorState& s) { s.source = opened; });
    const QImage shown = document.displayed();

    const auto outcome = document.undo();
    ASSERT_TRUE(outcome);
    // The target has to render before anything moves between the stacks, or a failure would lose
    // the entry and leave nothing to redo.
    EXPECT_TRUE(outcome->failure);
    EXPECT_EQ(outcome->badge, QStringLiteral("图片过大或无法分配内存"));
    EXPECT_EQ(document.history().size(), 3) << "nothing moved";
    EXPECT_TRUE(document.redoHistory().isEmpty());
    EXPECT_TRUE(isSameImage(document.displayed(), shown));

    // The same rule for a commit: the new state replaces the old one, and an entry is added, only
    // once it has rendered.
    EditorState broken = document.state();
    broken.source = QImage(40'001, 2, QImage::Format_Mono);
    broken.smartRects = {QRectF(0, 0, 1, 1)};
    const auto commitOutcome = document.commit(broken);
    ASSERT_TRUE(commitOutcome);
    EXPECT_TRUE(commitOutcome->failure);
    EXPECT_EQ(document.history().size(), 3) << "no undo entry for a commit that did not render";
    EXPECT_TRUE(isSameImage(document.state().source, opened));
}

TEST_F(DocumentFixture, UndoFirstLeavesACardPreviewWithoutTouchingTheHistory)
{
    commitMask({1, 1, 5, 5});
    // The card preview lies over the history rather than in it, so leaving it uses up an undo
    // without taking the mask's entry. The second undo then takes that entry.
    document.setCardTheme(CardTheme::dark);
    const auto outcome = document.undo();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->badge, QStringLiteral("已退出卡片预览"));
    EXPECT_FALSE(outcome->sound);
    EXPECT_EQ(document.cardTheme(), CardTheme::none);
    EXPECT_EQ(document.history().size(), 1);
    EXPECT_TRUE(document.redoHistory().isEmpty());
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(document.history().size(), 0);
}

TEST_F(DocumentFixture, RestoringTheOriginalCanBeUndoneAndRevertAllGoesBackToTheEntry)
{
    commitMask({1, 1, 5, 5});
    // The style is changed without an undo entry, so it belongs to the state that restoreOriginal
    // records, and undo brings it back with the mask.
    editor::test::putState(document, [&](EditorState& s) { s.smartStyle = MaskStyle::mosaic; });
    const auto restored = document.restoreOriginal();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->badge, QStringLiteral("已恢复未打码的原图"));
    EXPECT_TRUE(document.state().smartRects.isEmpty());
    EXPECT_EQ(document.state().smartStyle, MaskStyle::mosaic) << "style and colour are kept";
    // The newest entry is the state from before the restore, still with its mask.
    EXPECT_EQ(document.history().entries().last().smartRects.size(), 1);

    ASSERT_TRUE(document.undo());
    EXPECT_EQ(document.state().smartRects.size(), 1);
    EXPECT_EQ(platform::service<platform::Preferences>().value("redactionStyle")->toString(), "mosaic");

    // The revert itself must go through even when the copy fails: the outcome reports the failure,
    // yet the opened image is shown and both stacks are empty, including the redo left by the undo
    // above.
    failCopies = true;
    const auto reverted = document.revertAll();
    ASSERT_TRUE(reverted);
    EXPECT_TRUE(reverted->failure);
    EXPECT_EQ(reverted->badge, QStringLiteral("已全部撤销，复制失败，可点复制重试"));
    EXPECT_TRUE(isSameImage(document.displayed(), opened));
    EXPECT_TRUE(document.history().isEmpty());
    EXPECT_TRUE(document.redoHistory().isEmpty());
    EXPECT_FALSE(document.revertAll()) << "nothing left to revert";
}

TEST_F(DocumentFixture, NothingHappensWhileRecognitionRuns)
{
    commitMask({1, 1, 5, 5});
    // There is an entry to undo here, so the empty outcomes come from the busy flag and not from
    // an empty history.
    document.setBusy(true);
    EXPECT_FALSE(document.undo());
    EXPECT_FALSE(document.redo());
    EXPECT_FALSE(document.revertAll());
    EXPECT_FALSE(document.restoreOriginal());
    EXPECT_EQ(document.history().size(), 1);
}

TEST(RedactionStyle, OnlyTheExactWordMosaicReadsAsMosaic)
{
    platform::ScopedService<platform::Preferences> preferences{std::make_shared<platform::MemoryPreferences>()};
    auto& stored = platform::service<platform::Preferences>();
    // With nothing stored the answer is no, and the comparison is case sensitive, so the
    // capitalised word does not count either.
    EXPECT_FALSE(redactionStyleIsMosaic());
    stored.setValue("redactionStyle", QStringLiteral("Mosaic"));
    EXPECT_FALSE(redactionStyleIsMosaic());
    stored.setValue("redactionStyle", QStringLiteral("mosaic"));
    EXPECT_TRUE(redactionStyleIsMosaic());
}

namespace {

// The image comes in by value and setPixel detaches it, so the caller's image keeps its pixels.
// QRect's bottom and right are the last row and column inside, hence the <= in both loops.
QImage withSquare(QImage image, QRect square, QRgb color)
{
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            image.setPixel(x, y, color);
        }
    }
    return image;
}

} // namespace

// Where the caller says the change lies, only that is scanned, and the answer is the same as
// from a scan of the whole image.
TEST(EditorHistoryStack, DifferingRectBoundsTheChangedPixels)
{
    const QImage base = smallImage(qRgb(1, 2, 3));
    // The squares cover columns 3 to 4 and rows 20 to 21, and column 30 and row 4. Their bounds
    // are columns 3 to 30 and rows 4 to 21, which is QRect(3, 4, 28, 18).
    const QImage twoApart =
        withSquare(withSquare(base, QRect(3, 20, 2, 2), 0xff000000), QRect(30, 4, 1, 1), 0xff000000);
    // An empty within scans the whole image. Otherwise a change outside the area goes unreported,
    // as the case with an unchanged area shows, so callers must name an area that covers all they
    // changed. A difference in size overrides the area and gives the full 41 x 30.
    const struct {
        const char* name;
        QImage other;
        QRect within;
        QRect expected;
    } cases[] = {
        {"equal pixels in another image", base.copy(), {}, QRect()},
        {"one pixel", withSquare(base, QRect(7, 5, 1, 1), qRgb(9, 9, 9)), {}, QRect(7, 5, 1, 1)},
        {"the first and the last pixel",
         withSquare(withSquare(base, QRect(0, 0, 1, 1), 0xff000000), QRect(39, 29, 1, 1), 0xff000000),
         {},
         QRect(0, 0, 40, 30)},
        {"two apart", twoApart, {}, QRect(3, 4, 28, 18)},
        {"another size", smallImage(qRgb(1, 2, 3)).scaled(41, 30), {}, QRect(0, 0, 41, 30)},
        {"two apart, within a wider area", twoApart, QRect(1, 2, 35, 25), QRect(3, 4, 28, 18)},
        {"two apart, within exactly their bounds", twoApart, QRect(3, 4, 28, 18), QRect(3, 4, 28, 18)},
        {"within an area reaching past the image", twoApart, QRect(-10, -10, 100, 100), QRect(3, 4, 28, 18)},
        {"on the edges of the area",
         withSquare(withSquare(base, QRect(5, 6, 1, 1), 0xff000000), QRect(20, 15, 1, 1), 0xff000000),
         QRect(5, 6, 16, 10), QRect(5, 6, 16, 10)},
        {"one pixel, within an area where nothing changed", withSquare(base, QRect(7, 5, 1, 1), qRgb(9, 9, 9)),
         QRect(20, 20, 5, 5), QRect()},
        {"another size whatever the area", smallImage(qRgb(1, 2, 3)).scaled(41, 30), QRect(1, 1, 2, 2),
         QRect(0, 0, 41, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(differingRect(base, c.other, c.within), c.expected);
    }
}

// Each step of shapes drawn one after another keeps only the pixels it covered, and undo and redo
// bring back every image exactly; the opened image, kept anyway, is the one whole entry.
TEST_F(DocumentFixture, ShapeStepsKeepOnlyTheirCoveredPixelsAndUndoRebuildsEachImage)
{
    QList<QImage> shown{document.displayed()};
    // The fourth square lies wholly inside the second, columns 31 to 32 within 30 to 34 and rows
    // 21 to 22 within 20 to 25, so it changes no pixel.
    const QRect squares[] = {{2, 2, 4, 4}, {30, 20, 5, 6}, {10, 12, 3, 3}, {31, 21, 2, 2}};
    for (const QRect& square : squares) {
        EditorState next = document.state();
        next.source = withSquare(document.state().source, square, qRgb(200, 0, 0));
        ASSERT_FALSE(document.commit(next, nullptr, true));
        shown.append(document.displayed());
    }
    EXPECT_EQ(document.history().size(), 4);
    // Each commit records the state before it. The first entry is the opened image, kept whole;
    // the other three hold just the pixels their step replaced, 30, 9 and 0 of them, at 4 bytes
    // each.
    EXPECT_EQ(document.history().coveredCount(), 3) << "the opened image's entry stays whole";
    // The last square lies on red already: its step covers nothing.
    EXPECT_EQ(document.history().bytes(), EditorHistoryStack::byteCost(stateOf(opened)) + (5 * 6 + 3 * 3) * 4);

    for (int step = 3; step >= 0; --step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(document.undo());
        // Pixels are compared here, not identity, as these images are put together again from the
        // covered pixels.
        EXPECT_EQ(document.displayed(), shown[step]);
    }
    EXPECT_TRUE(isSameImage(document.displayed(), opened)) << "back at the start, the opened image itself";
    EXPECT_TRUE(document.isAtEntryState());
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(document.redo());
        EXPECT_EQ(document.displayed(), shown[step]);
    }
    // Undone again after the redo, over the rebuilt images.
    for (int step = 3; step >= 1; --step) {
        ASSERT_TRUE(document.undo());
        EXPECT_EQ(document.displayed(), shown[step]);
    }
    // A new step over a rebuilt image, then back.
    EditorState next = document.state();
    // After three undos only the first square is in place. This commit builds on an image that was
    // itself rebuilt, so its covered pixels must fit that one.
    next.source = withSquare(document.state().source, QRect(0, 25, 3, 3), qRgb(0, 0, 200));
    ASSERT_FALSE(document.commit(next, nullptr, true));
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(document.displayed(), shown[1]);
    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(isSameImage(document.displayed(), opened));
}
