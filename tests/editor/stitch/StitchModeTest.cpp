// The editor's stitch mode over a fake window: live and committed settings, the colour cycle,
// undo, finishing and cancelling, and reordering by dragging.
#include "editor/stitch/StitchMode.h"
#include "foundation/AppFeedback.h"
#include "editor/stitch/StitchPresets.h"
#include "editor/stitch/StitchReorder.h"
#include "editor/stitch/StitchReorderOverlay.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/toolbar/SliderSettings.h"

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::editor;
using stitching::Direction;

namespace {

// Four of these stacked with the default gap of 10 measure 4 * 50 + 3 * 10 = 230 in height, the
// size that the tests expect for the opening stitch.
QImage solid(QColor colour)
{
    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The window as the test sees it: previews, rebases, copies, badges and dismissals are counted.
struct FakeStitchHost final : StitchModeHost {
    int transients = 0;
    // Each entry holds the image and the keepZoom flag, in call order; a false flag means that the
    // view is fitted anew.
    QList<std::pair<QImage, bool>> rebases;
    QList<QImage> copies;
    QStringList badges;
    int dismissals = 0;
    // Keyed by identifier, so a later call for the same slider replaces the earlier value and
    // title.
    QHash<QString, std::pair<double, QString>> sliders;
    std::optional<std::pair<QColor, QString>> swatch;

    void showTransient(const QImage&) override { ++transients; }
    void rebase(const QImage& image, bool keepZoom) override { rebases.append({image, keepZoom}); }
    void copy(const QImage& image) override { copies.append(image); }
    void showBadge(const QString& text, bool) override { badges.append(text); }
    void refreshToolbar() override {}
    void setSlider(const QString& identifier, double value, const QString& title) override
    {
        sliders.insert(identifier, {value, title});
    }
    void setSwatch(const QColor& colour, const QString& title) override { swatch = {colour, title}; }
    void presentMenu(skin::PirkMenuRows) override {}
    void dismissPopup() override {}
    void restoreFocus() override {}
    void openColorPanel(const QColor&) override {}
    void releaseColorPanel() override {}
    void setCursor(std::optional<Qt::CursorShape>) override {}
    void dismiss() override { ++dismissals; }
};

// The mode is given the overlay and the host, so both are declared before it and outlive it. The
// references such as rebases are short names for the host's own fields and have to come after
// host.
struct StitchModeTest : ::testing::Test {
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    StitchReorderOverlay overlay{nullptr};
    const QList<QImage> sources{solid(Qt::red), solid(Qt::green), solid(Qt::blue), solid(Qt::yellow)};
    FakeStitchHost host;
    int& transients = host.transients;
    QList<std::pair<QImage, bool>>& rebases = host.rebases;
    QList<QImage>& copies = host.copies;
    QStringList& badges = host.badges;
    int preferenceReports = 0;
    int& dismissals = host.dismissals;
    std::unique_ptr<StitchMode> mode;

    void SetUp() override
    {
        mode = std::make_unique<StitchMode>(&overlay, host);
        // The mode is both sender and context, so the connection ends with it and the lambda
        // cannot run on a fixture that is already gone.
        QObject::connect(
            mode.get(), &StitchMode::preferenceChanged, mode.get(),
            [this](Direction, qint64, qint64, const skin::StitchBackgroundColor&) { ++preferenceReports; });
        StitchRequest request;
        request.images = sources;
        // Only the size of this picture is used. It matches what composing the sources gives, with
        // the items starting at 0, 60, 120 and 180.
        mode->begin(QImage(100, 230, QImage::Format_ARGB32), request);
        mode->syncOverlay();
    }

    // A missing key gives no value, which is different from a stored empty text. The tests use
    // this to show that nothing was written.
    std::optional<QString> stored(const QString& key) const
    {
        const auto value = preferences->value(key);
        return value ? std::optional<QString>(value->toString()) : std::nullopt;
    }

    // Press at the middle of item index, then drags and releases (image and window points alike).
    void drag(int index, QList<double> ys)
    {
        // The press lands 10 pixels below the item's top. With the opening layout, drag(1, ...)
        // therefore starts at y = 70, and every distance in the tests counts from there.
        const QPointF start(50, mode->draft()->itemFrames[index].top() + 10);
        ASSERT_TRUE(mode->handlePointer(QEvent::MouseButtonPress, start, start));
        QPointF at = start;
        for (double y : ys) {
            at = QPointF(50, y);
            mode->handlePointer(QEvent::MouseMove, at, at);
        }
        // The release is at the last move's point, or at the press itself when no moves are given.
        mode->handlePointer(QEvent::MouseButtonRelease, at, at);
    }

    // Each source is one flat colour, so a single pixel identifies it and the list of colours is
    // the order of the items.
    QList<QRgb> order() const
    {
        QList<QRgb> colours;
        for (const QImage& image : mode->draft()->sourceImages) {
            colours.append(image.pixel(0, 0));
        }
        return colours;
    }
};

TEST_F(StitchModeTest, sliderDragPreviewsAndWritesOnceOnRelease)
{
    // The draft starts at a gap of 10, so each of the 26 values from 11 to 36 is a change and
    // gives one preview. The last argument marks the call as live: it is shown but neither stored
    // nor reported.
    for (int value = 11; value <= 36; ++value) {
        mode->setGap(value, false, true);
    }
    EXPECT_EQ(transients, 26);
    EXPECT_FALSE(stored(skin::kStitchGapSetting.key));
    EXPECT_EQ(preferenceReports, 0);
    EXPECT_TRUE(rebases.isEmpty());

    // The end of the drag stores all three settings together, including the two that were not
    // touched, and rebases once on the final image.
    mode->commitDrag();
    EXPECT_EQ(stored(skin::kStitchGapSetting.key), QStringLiteral("36"));
    EXPECT_EQ(stored(skin::kStitchBorderSetting.key), QStringLiteral("0"));
    EXPECT_EQ(stored(skin::kStitchBackgroundColorSetting.key), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(preferenceReports, 1);
    ASSERT_EQ(rebases.size(), 1);
    // 200 pixels of items and 108 of gaps make 308.
    EXPECT_EQ(rebases[0].first.height(), 4 * 50 + 3 * 36);
    mode->commitDrag(); // nothing pending any more
    EXPECT_EQ(preferenceReports, 1);
}

TEST_F(StitchModeTest, presetRowWithTheCurrentValueStillCommits)
{
    // With the last argument false the change is committed at once: it rebases and reports without
    // a separate commitDrag().
    mode->setGap(60, true, false);
    badges.clear();
    mode->setGap(60, true, false);
    // The second call brings the value that the draft already has, and still counts as a full
    // commit, so the user gets an answer to the choice.
    EXPECT_EQ(rebases.size(), 2);
    EXPECT_EQ(preferenceReports, 2);
    EXPECT_EQ(badges, QStringList{QStringLiteral("拼图间距：{0}px").replace("{0}", "60")});
    // A live call with the value it has does nothing.
    mode->setGap(60, false, true);
    EXPECT_EQ(transients, 0);
}

TEST_F(StitchModeTest, colourButtonCyclesAndStoresItsText)
{
    // The steps listed run from 246, 243, 235 to 76, 83, 94, then 18, 20, 24, then transparent,
    // and from there back to white. A colour outside the presets also leads to white.
    const struct {
        skin::StitchBackgroundColor from;
        skin::StitchBackgroundColor next;
        QString text;
    } cases[] = {
        {{18, 52, 86, 255}, skin::StitchBackgroundColor::white(), "#FFFFFF"}, // no preset: the first
        {{0, 0, 0, 0}, skin::StitchBackgroundColor::white(), "#FFFFFF"}, // transparent wraps
        {{246, 243, 235, 255}, {76, 83, 94, 255}, "#4C535E"},
        {{76, 83, 94, 255}, {18, 20, 24, 255}, "#121418"},
        {{18, 20, 24, 255}, skin::StitchBackgroundColor::transparent(), "transparent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextStitchColor(c.from), c.next);
        mode->setBackgroundColor(c.next, true, false);
        // An opaque colour is stored as upper-case hex, for example 76, 83, 94 as 4C, 53, 5E. The
        // fully transparent one is stored as a word.
        EXPECT_EQ(stored(skin::kStitchBackgroundColorSetting.key), c.text);
    }
    // A colour that is not a preset is named by its hex text: 18, 52 and 86 are 12, 34 and 56.
    EXPECT_EQ(stitchColorName({18, 52, 86, 255}), QStringLiteral("#123456"));
    EXPECT_EQ(stitchColorName(skin::StitchBackgroundColor::transparent()), QStringLiteral("透明"));
}

TEST_F(StitchModeTest, undoGoesBackToTheOpeningOrderAndDefaults)
{
    mode->setGap(40, false, false);
    mode->setBorder(24, false, false);
    mode->setBackgroundColor(skin::StitchBackgroundColor::transparent(), false, false);
    // Gap and border are changed by now, so the first item starts at 24 and the press is at y =
    // 34. Moving down to 200 carries it past at least the second item.
    drag(0, {120, 200});
    ASSERT_NE(order().first(), sources[0].pixel(0, 0));

    // Undo does not step back through the four changes. One call restores the order and all the
    // settings, and stores the defaults too.
    mode->undo();
    const StitchDraft& d = *mode->draft();
    EXPECT_EQ(order(), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)}));
    EXPECT_EQ(d.gapPx, 10);
    EXPECT_EQ(d.borderPx, 0);
    EXPECT_EQ(d.backgroundColor, skin::StitchBackgroundColor::white());
    EXPECT_EQ(stored(skin::kStitchGapSetting.key), QStringLiteral("10"));
    EXPECT_EQ(rebases.last().first.size(), QSize(100, 230));
    EXPECT_EQ(badges.last(), QStringLiteral("已恢复初始顺序与默认边距"));

    // Again, at the defaults: the badge only, with nothing composed, stored or played.
    const qsizetype rebased = rebases.size();
    const int reports = preferenceReports;
    // The counter is shared by the whole process and earlier tests may have raised it, so it is
    // compared with its own earlier value, not with zero.
    const quint64 sounds = foundation::AppFeedback::shared().playRequestCount();
    badges.clear();
    mode->undo();
    EXPECT_EQ(badges, QStringList{QStringLiteral("已恢复初始顺序与默认边距")});
    EXPECT_EQ(rebases.size(), rebased);
    EXPECT_EQ(preferenceReports, reports);
    EXPECT_EQ(foundation::AppFeedback::shared().playRequestCount(), sounds);
}

TEST_F(StitchModeTest, cancelFromTheShelfCallsItsCancelAndNeverRetracts)
{
    int cancels = 0;
    int retractsDropped = 0;
    // This flag decides what cancel() does: with it the window is dismissed, and without it the
    // editor stays open on the first stitch.
    mode->setFromShelf(true);
    QObject::connect(mode.get(), &StitchMode::shelfStitchCancelled, mode.get(), [&cancels] { ++cancels; });
    QObject::connect(mode.get(), &StitchMode::retractDropped, mode.get(), [&retractsDropped] { ++retractsDropped; });
    mode->setGap(20, false, true); // a pending live change is not kept
    mode->cancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(retractsDropped, 1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(mode->active());
    EXPECT_FALSE(stored(skin::kStitchGapSetting.key));
}

TEST_F(StitchModeTest, cancelWithoutTheShelfShowsTheFirstStitchAgain)
{
    // This commits a stitch of 200 + 3 * 20 = 260 pixels in height, so the return to 230 below
    // shows that cancelling undoes committed changes as well.
    mode->setGap(20, false, false);
    mode->cancel();
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(rebases.last().first.size(), QSize(100, 230));
    EXPECT_FALSE(rebases.last().second);
    EXPECT_EQ(badges.last(), QStringLiteral("已取消拼图"));
}

TEST_F(StitchModeTest, finishFromTheShelfCopiesAndClosesWithoutCancelling)
{
    int cancels = 0;
    mode->setFromShelf(true);
    QObject::connect(mode.get(), &StitchMode::shelfStitchCancelled, mode.get(), [&cancels] { ++cancels; });
    // The border is still live when finish() is called. Finishing has to commit it first, or the
    // copy would lack it and nothing would be stored.
    mode->setBorder(12, false, true);
    mode->finish();
    // Closing after a finish must not emit the cancel signal, or the shelf would treat a completed
    // stitch as abandoned.
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(dismissals, 1);
    ASSERT_EQ(copies.size(), 1);
    // A border of 12 on both sides turns 100 x 230 into 124 x 254.
    EXPECT_EQ(copies[0].size(), QSize(124, 254));
    EXPECT_EQ(stored(skin::kStitchBorderSetting.key), QStringLiteral("12"));
}

TEST_F(StitchModeTest, directionChangeRefitsAndSaysSo)
{
    mode->setDirection(Direction::vertical); // already vertical, nothing pending
    EXPECT_TRUE(rebases.isEmpty());
    mode->setDirection(Direction::horizontal);
    ASSERT_EQ(rebases.size(), 1);
    // The picture goes from 100 x 230 to 430 x 50, so the old zoom is of no use and is not kept.
    EXPECT_FALSE(rebases[0].second);
    EXPECT_EQ(rebases[0].first.size(), QSize(4 * 100 + 3 * 10, 50));
    EXPECT_EQ(badges.last(), QStringLiteral("横向拼图 · 拼图间距：10px"));
}

TEST_F(StitchModeTest, reorderingByDragging)
{
    const QList<QRgb> start = order();
    // Under the threshold (3 points): a click, nothing moves, nothing said.
    drag(1, {73});
    // The press is at 70 and the move ends at 73. A distance of exactly 3 still counts as a click.
    EXPECT_EQ(order(), start);
    EXPECT_TRUE(badges.isEmpty());
    EXPECT_FALSE(overlay.draggingIndex());

    // The second item dragged to the end in one fast move passes two items.
    drag(1, {200});
    // The dragged item is taken out and put in at the end, and the others close up in their old
    // order. A single event from 70 to 200 must do this without intermediate moves.
    EXPECT_EQ(order(), (QList<QRgb>{start[0], start[2], start[3], start[1]}));
    // Badge positions count from one, so index 1 is called the second item and index 3 the fourth
    // position.
    EXPECT_EQ(badges.last(), QStringLiteral("已将第 2 张移至第 4 位"));
    // The earlier click reported nothing; only this drop did.
    EXPECT_EQ(preferenceReports, 1);

    // Away and back: the order changed twice, the settings are stored, no "moved" badge.
    badges.clear();
    drag(0, {100, 10});
    // The press was at y = 10 and the drag came back there, so the final order equals the one
    // before it.
    EXPECT_EQ(order(), (QList<QRgb>{start[0], start[2], start[3], start[1]}));
    EXPECT_TRUE(badges.isEmpty());
    EXPECT_EQ(preferenceReports, 2);
}

TEST_F(StitchModeTest, aStitchStillComposingTakesNothingButCancelUntilItArrives)
{
    // This request has a picture and frames but no source images, which is what puts the mode into
    // composing. The frames come from the draft before it.
    StitchRequest waiting;
    waiting.picture = solid(Qt::gray);
    waiting.frames = mode->draft()->itemFrames;
    mode->begin(QImage(100, 230, QImage::Format_ARGB32), waiting);
    ASSERT_TRUE(mode->composing());
    int cancels = 0;
    mode->setFromShelf(true);
    QObject::connect(mode.get(), &StitchMode::shelfStitchCancelled, mode.get(), [&cancels] { ++cancels; });

    // A true result means that the mode has consumed the action. Even ids such as annot and wm
    // must be swallowed, or the editor would act on a picture that is about to be replaced.
    for (const char* id : {"stitchHorizontal", "stitchColor", "done", "copy", "save", "annot", "wm"}) {
        EXPECT_TRUE(mode->performToolbarAction(QString::fromLatin1(id))) << id << " reached the editor";
    }
    // These calls are ignored without effect, as the unchanged counts below show.
    mode->finish();
    mode->undo();
    // The point lies inside the first item, so the refusal comes from composing and not from a
    // miss.
    EXPECT_FALSE(mode->handlePointer(QEvent::MouseButtonPress, {50, 20}, {50, 20}));
    EXPECT_TRUE(mode->composing());
    EXPECT_TRUE(rebases.isEmpty());
    EXPECT_TRUE(copies.isEmpty());
    EXPECT_EQ(preferenceReports, 0);
    EXPECT_EQ(mode->draft()->itemFrames, waiting.frames) << "the overlay numbers the items meanwhile";

    // The composition arrives: it is the baseline (and on the clipboard) and editing works.
    StitchRequest request;
    request.images = sources;
    const QImage composed(100, 230, QImage::Format_ARGB32);
    mode->composed(composed, request);
    EXPECT_FALSE(mode->composing());
    ASSERT_EQ(rebases.size(), 1);
    // Equal cache keys mean the same pixel data, so the delivered picture is used as it is and not
    // composed a second time.
    EXPECT_EQ(rebases[0].first.cacheKey(), composed.cacheKey());
    drag(1, {200});
    EXPECT_EQ(badges.last(), QStringLiteral("已将第 2 张移至第 4 位"));

    // Cancelled while composing: the shelf's cancel, and the window goes.
    mode->begin(QImage(100, 230, QImage::Format_ARGB32), waiting);
    ASSERT_TRUE(mode->composing());
    // Cancel is the one toolbar action that works while composing, so the user is never stuck
    // waiting.
    EXPECT_TRUE(mode->performToolbarAction(QStringLiteral("stitchCancel")));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(mode->active());
}

TEST(StitchReorder, floatingItemStaysInsideTheStitch)
{
    const QRectF frame(0, 60, 100, 50);
    // The item follows the pointer minus the grab offset, here 5 - 10 = -5, and is held at the top
    // edge 0.
    EXPECT_EQ(stitchFloatingFrame(frame, {50, 5}, {0, 10}, {100, 230}, Direction::vertical).top(), 0);
    // 400 - 10 = 390 is too far down; the lowest top that keeps a 50-pixel item within 230 is 180.
    EXPECT_EQ(stitchFloatingFrame(frame, {50, 400}, {0, 10}, {100, 230}, Direction::vertical).top(), 180);
    // The item is as wide as the stitch, so it has no room to move sideways, however far the
    // pointer goes.
    EXPECT_EQ(stitchFloatingFrame(frame, {500, 80}, {10, 20}, {100, 230}, Direction::vertical).left(), 0);
}

} // namespace

TEST_F(StitchModeTest, theToolbarShowsTheDraftsSpacingAndColourElseTheStoredOnes)
{
    mode->setGap(24, false, true); // live: in the draft, not stored
    // The live setGap() may already have set the sliders. Clearing them proves that the values
    // below come from syncControls().
    host.sliders.clear();
    mode->syncControls();
    EXPECT_EQ(host.sliders.value("stitchGap"),
              std::make_pair(24.0, QStringLiteral("拼图间距：24px · 拖动调节 / 右键选档（双击回 10px）")));
    EXPECT_EQ(host.sliders.value("stitchBorder").first, 0.0);
    ASSERT_TRUE(host.swatch);
    // Value and colour are both read from the draft, so the toolbar agrees with the picture on
    // screen during a live change.
    EXPECT_EQ(host.swatch->first, mode->draft()->backgroundColor.color());

    // Without a draft: what is stored.
    preferences->setValue(skin::kStitchGapSetting.key, 30);
    preferences->setValue(skin::kStitchBorderSetting.key, 12);
    FakeStitchHost idleHost;
    // This mode never begins a stitch and so has no draft. It has its own host, which keeps its
    // slider values apart from those of the first mode.
    StitchMode idle(&overlay, idleHost);
    idle.syncControls();
    EXPECT_EQ(idleHost.sliders.value("stitchGap").first, 30.0);
    EXPECT_EQ(idleHost.sliders.value("stitchBorder"),
              std::make_pair(12.0, QStringLiteral("边框边距：12px · 拖动调节 / 右键选档（双击回 0px）")));
    ASSERT_TRUE(idleHost.swatch);
    // No colour was stored by this test, so the expected value is whatever the shared reader
    // returns for a missing setting.
    EXPECT_EQ(idleHost.swatch->first, skin::storedStitchBackgroundColor().color());
}
