// The timed capture's remembered choice, its staging rectangle and the geometry of its live frame.
#include "capture/timed/TimedCaptureSettings.h"
#include "capture/timed/TimedLiveFrame.h"
#include "capture/timed/TimedStagingModel.h"
#include "capture/timed/TimedStagingView.h"
#include "platform/Compositing.h"
#include "platform/FakeScreens.h"
#include "platform/Preferences.h"
#include "support/ShapedWindowPixels.h"

#include <QPainter>
#include <QVariantList>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::capture;
namespace p = vq::platform;

namespace {

// Scale 2, while the expected rectangles stay in points: the default below is the one a 1440 x 900
// display has at scale 1.
const p::ScreenInfo kDisplay = p::FakeScreens::display(11, {0, 0, 1440, 900}, 2.0);
// What loading falls back to on kDisplay whenever the saved rectangle is missing or unusable.
const QRectF kDefault(389, 243, 662, 414);

} // namespace

// A saved rectangle is used if it is four numbers, belongs to this display or names none, and
// leaves at least 32 points in each direction once clipped. In the other cases the default is
// returned.
TEST(TimedCaptureSettings, SelectionRectIsTheSavedOneOnlyWhenItFitsItsDisplay)
{
    // An invalid rect or an empty display means that key is not written at all, which differs from
    // storing an unusable value.
    struct Case {
        const char* name;
        QVariant rect;
        std::optional<qlonglong> display;
        QRectF expected;
    };
    // The order is x, y, width, height.
    const QVariantList saved{100.0, 50.0, 300.0, 200.0};
    // The id beyond 32 bits is 2^32 + 11, which would pass for display 11 if it were cut to 32
    // bits. The rectangle at (1300, 800) is clipped to 1440 - 1300 = 140 by 900 - 800 = 100 and
    // kept, while the one at x 1420 has 20 points left and is refused. The negative size runs back
    // from (400, 250) to (100, 50).
    const Case cases[] = {
        {"nothing saved", {}, std::nullopt, kDefault},
        {"saved here", saved, 11, QRectF(100, 50, 300, 200)},
        {"saved without a display", saved, std::nullopt, QRectF(100, 50, 300, 200)},
        {"another display's", saved, 12, kDefault},
        {"beyond 32 bits", saved, (qlonglong(1) << 32) + 11, kDefault},
        {"negative size turned around", QVariantList{400.0, 250.0, -300.0, -200.0}, 11, QRectF(100, 50, 300, 200)},
        {"partly outside: clipped", QVariantList{1300.0, 800.0, 400.0, 300.0}, 11, QRectF(1300, 800, 140, 100)},
        {"less than 32 left", QVariantList{1420.0, 10.0, 400.0, 300.0}, 11, kDefault},
        {"three numbers", QVariantList{1.0, 2.0, 300.0}, 11, kDefault},
        {"a string among them", QVariantList{1.0, QStringLiteral("2"), 300.0, 200.0}, 11, kDefault},
    };
    for (const Case& c : cases) {
        // Fresh preferences per case, so no key is left over from the one before.
        p::MemoryPreferences prefs;
        if (c.rect.isValid()) {
            prefs.setValue("timedCaptureSelectionRect", c.rect);
        }
        if (c.display) {
            prefs.setValue("timedCaptureDisplayID", *c.display);
        }
        EXPECT_EQ(loadTimedSelectionRect(kDisplay, prefs), c.expected) << c.name;
    }
}

TEST(TimedCaptureSettings, DefaultRectIsCentredAt46PercentWithinItsBounds)
{
    p::MemoryPreferences prefs;
    // 46 percent of 200 x 150 would be 92 x 69, so the lower bounds of 120 x 90 apply, centred at
    // (40, 30). On 3840 x 2160 it would be about 1766 x 994, so the upper bounds of 680 x 440
    // apply.
    EXPECT_EQ(loadTimedSelectionRect(p::FakeScreens::display(1, {0, 0, 200, 150}), prefs), QRectF(40, 30, 120, 90));
    EXPECT_EQ(loadTimedSelectionRect(p::FakeScreens::display(1, {0, 0, 3840, 2160}), prefs),
              QRectF(1580, 860, 680, 440));
}

TEST(TimedCaptureSettings, SavingKeepsOnlyUsableValues)
{
    p::MemoryPreferences prefs;
    // A rectangle too small after clipping is not written, so it cannot replace a usable one saved
    // earlier.
    saveTimedSelectionRect(kDisplay, prefs, QRectF(1430, 10, 100, 100)); // 10 points left on the display
    EXPECT_FALSE(prefs.contains("timedCaptureSelectionRect"));
    saveTimedSelectionRect(kDisplay, prefs, QRectF(1400, 10, 100, 100));
    // The clipped rectangle is what gets stored: 1440 - 1400 leaves 40 of the 100 points of width.
    EXPECT_EQ(prefs.value("timedCaptureSelectionRect")->toList(), (QVariantList{1400.0, 10.0, 40.0, 100.0}));
    // The display's id is saved along with the rectangle, since loading checks the two against
    // each other.
    EXPECT_EQ(prefs.integerValue("timedCaptureDisplayID"), 11);

    // Seconds other than the offered 3, 5 and 10 are ignored, not moved to the nearest choice.
    for (int seconds : {4, 0, -3}) {
        saveTimedCaptureSeconds(seconds, prefs);
        EXPECT_FALSE(prefs.contains("timedCaptureSeconds")) << seconds;
    }
    saveTimedCaptureSeconds(10, prefs);
    EXPECT_EQ(loadTimedCaptureSeconds(prefs), 10);
    saveTimedCaptureMode(TimedCaptureMode::full, prefs);
    EXPECT_EQ(prefs.stringValue("timedCaptureMode"), QStringLiteral("full"));
}

TEST(TimedCaptureSettings, SecondsAndModeReadAsTheirThreeAndTwoValues)
{
    // Whatever is not 3, 5 or 10 reads as 5, with no rounding and no dropping of the sign. A
    // string holding a number is accepted.
    const std::pair<QVariant, int> seconds[] = {
        {{}, 5},           {qlonglong(3), 3},        {qlonglong(7), 5}, {qlonglong(10), 10},
        {qlonglong(0), 5}, {QStringLiteral("3"), 3}, {qlonglong(-3), 5}};
    for (const auto& [stored, expected] : seconds) {
        p::MemoryPreferences prefs;
        if (stored.isValid()) {
            prefs.setValue("timedCaptureSeconds", stored);
        }
        EXPECT_EQ(loadTimedCaptureSeconds(prefs), expected) << stored.toString().toStdString();
    }
    // The stored word must match exactly: another case, a trailing space or a bool all read as
    // region.
    const std::pair<QVariant, TimedCaptureMode> modes[] = {{{}, TimedCaptureMode::region},
                                                           {QStringLiteral("full"), TimedCaptureMode::full},
                                                           {QStringLiteral("Full"), TimedCaptureMode::region},
                                                           {QStringLiteral("full "), TimedCaptureMode::region},
                                                           {true, TimedCaptureMode::region}};
    for (const auto& [stored, expected] : modes) {
        p::MemoryPreferences prefs;
        if (stored.isValid()) {
            prefs.setValue("timedCaptureMode", stored);
        }
        EXPECT_EQ(loadTimedCaptureMode(prefs), expected) << stored.toString().toStdString();
    }
}

// The staging rectangle on an 800 x 600 display, starting at (100, 100, 200, 150).
class TimedStaging : public ::testing::Test {
protected:
    TimedStagingModel model{QSizeF(800, 600), QRectF(100, 100, 200, 150), TimedCaptureMode::region};

    // Plays a whole gesture and returns what the release reports, which is empty when the
    // rectangle was left alone. The stop halfway checks that the end result follows from the press
    // point and the last position, not from adding up steps.
    std::optional<QRectF> dragFromTo(QPointF from, QPointF to)
    {
        model.press(from);
        model.drag((from + to) / 2);
        model.drag(to);
        return model.release(to);
    }
};

TEST_F(TimedStaging, DragsMoveResizeAndDrawWithinTheDisplay)
{
    // The reported flag is kept apart from the rectangle, because a gesture that changes nothing
    // must also report nothing.
    struct Case {
        const char* name;
        QPointF from, to;
        QRectF expected;
        bool reported;
    };
    // The move shifts by (30.4, -19.4) to (130.4, 80.6), rounded to (130, 81). The left grip keeps
    // the right edge at 300, so x stops at 300 - 32 = 268. Near the corner a 15 x 15 drag grows to
    // 32 from (775, 575) and is clipped at 800 x 600 to 25 x 25, so clipping comes after growing.
    // A drag 11 points wide draws nothing, while 20 x 15 is enough.
    const Case cases[] = {
        {"move", {200, 175}, {230.4, 155.6}, QRectF(130, 81, 200, 150), true},
        {"move stops at the edges", {200, 175}, {-500, 900}, QRectF(0, 450, 200, 150), true},
        {"right grip", {300, 175}, {420, 175}, QRectF(100, 100, 320, 150), true},
        {"left grip keeps 32 points", {100, 175}, {700, 175}, QRectF(268, 100, 32, 150), true},
        {"top-left grip stops at the display", {100, 100}, {-40, -40}, QRectF(0, 0, 300, 250), true},
        {"bottom grip keeps 32 points", {200, 250}, {200, 20}, QRectF(100, 100, 200, 32), true},
        {"new rectangle", {500, 400}, {450.2, 330.6}, QRectF(450, 331, 50, 69), true},
        {"new rectangle under 32 grows to 32", {500, 400}, {520, 415}, QRectF(500, 400, 32, 32), true},
        {"new rectangle at the corner is clipped", {790, 590}, {775, 575}, QRectF(775, 575, 25, 25), true},
        {"too small to draw", {500, 400}, {511, 430}, QRectF(100, 100, 200, 150), false},
        {"a click outside", {600, 500}, {600, 500}, QRectF(100, 100, 200, 150), false},
    };
    for (const Case& c : cases) {
        // Each case starts from the same rectangle, not from where the last drag left it.
        model = TimedStagingModel(QSizeF(800, 600), QRectF(100, 100, 200, 150), TimedCaptureMode::region);
        const auto report = dragFromTo(c.from, c.to);
        EXPECT_EQ(model.selectionRect(), c.expected) << c.name;
        EXPECT_EQ(report.has_value(), c.reported) << c.name;
        if (report) {
            EXPECT_EQ(*report, c.expected) << c.name;
        }
        // The release ends the drag even when it reported nothing.
        EXPECT_FALSE(model.dragging()) << c.name;
    }
}

TEST_F(TimedStaging, ArrowsMoveByOneOrTenAndStopAtTheEdges)
{
    // Five points from the left edge and five from the lowest y, 600 - 150 = 450, so a ten-point
    // step has to stop short.
    model = TimedStagingModel(QSizeF(800, 600), QRectF(5, 445, 200, 150), TimedCaptureMode::region);
    // Each step starts where the one before ended. Left with shift from x 4 stops at 0 instead of
    // going to -6, and the plain Down at 450 stays put.
    const std::tuple<int, bool, QPointF> steps[] = {
        {Qt::Key_Left, false, {4, 445}},  {Qt::Key_Left, true, {0, 445}},  {Qt::Key_Down, false, {0, 446}},
        {Qt::Key_Down, true, {0, 450}},   {Qt::Key_Down, false, {0, 450}}, {Qt::Key_Up, true, {0, 440}},
        {Qt::Key_Right, true, {10, 440}},
    };
    for (const auto& [key, shift, origin] : steps) {
        const auto reported = model.arrow(key, shift);
        ASSERT_TRUE(reported.has_value()); // reported even when it could not move
        EXPECT_EQ(reported->topLeft(), origin);
        EXPECT_EQ(reported->size(), QSizeF(200, 150));
    }
    // An empty result is reserved for keys that are not arrows, which tells the caller the key was
    // not used.
    EXPECT_FALSE(model.arrow(Qt::Key_A, false));
}

// The rectangle is kept unchanged while full mode is on, so it is still there for region mode.
TEST_F(TimedStaging, FullModeIgnoresPointerAndArrows)
{
    model.setMode(TimedCaptureMode::full);
    EXPECT_FALSE(dragFromTo({200, 175}, {400, 300}));
    EXPECT_FALSE(model.arrow(Qt::Key_Left, false));
    EXPECT_EQ(model.selectionRect(), QRectF(100, 100, 200, 150));
    // This point is the top-left grip in region mode; in full mode it has no cursor of its own.
    EXPECT_EQ(model.cursorAt({100, 100}), Qt::ArrowCursor);
}

TEST(TimedLiveFrame, FrameBracketsAndBadgePlacement)
{
    // A region's border lies 2 points outside it, 100 - 2 = 98 and 32 + 4 = 36, so the line stays
    // off the captured area. Around a whole display there is no room outside, so it lies 1 point
    // inside.
    EXPECT_EQ(liveFrameBorderRect(QRectF(100, 100, 32, 32), true), QRectF(98, 98, 36, 36));
    EXPECT_EQ(liveFrameBorderRect(QRectF(0, 0, 1440, 900), false), QRectF(1, 1, 1438, 898));
    // The lengths fit a quarter of the short side less 3: (36 - 3) / 4 = 8.25 and (43 - 3) / 4 =
    // 10. For 18 that gives 3.75, under the 4 needed to draw a bracket.
    EXPECT_DOUBLE_EQ(liveFrameBracketLength(QSizeF(36, 36)), 8.25);
    EXPECT_DOUBLE_EQ(liveFrameBracketLength(QSizeF(43, 43)), 10);
    EXPECT_LT(liveFrameBracketLength(QSizeF(18, 200)), 4); // not drawn

    // Global y-up points; visible frame of a 1440 x 900 display under a 25-point top bar.
    const QRectF visible(0, 0, 1440, 875);
    const QSizeF badge(48, 24);
    // The badge sits 6 points above the region: 243 + 414 + 6 = 663.
    EXPECT_EQ(timedBadgeOrigin(QRectF(389.4, 243, 662, 414), badge, visible), QPointF(389, 663)); // above
    // Above would need 850 + 6 + 24 = 880, over the visible 875, so it moves inside the region's
    // top: 850 - 6 - 24 = 820.
    EXPECT_EQ(timedBadgeOrigin(QRectF(100, 500, 300, 350), badge, visible), QPointF(100, 820)); // inside the top
    // A 4-point margin is kept at the edge: x is held to 1440 - 48 - 4 = 1388.
    EXPECT_EQ(timedBadgeOrigin(QRectF(1420, 100, 20, 40), badge, visible), QPointF(1388, 146)); // right edge
    // Neither place fits in a visible frame as tall as the badge. Inside would give y = 20 - 6 -
    // 24 = -10, and the lower margin of 4 wins, as it does for x.
    EXPECT_EQ(timedBadgeOrigin(QRectF(-30, 0, 40, 20), badge, QRectF(0, 0, 1440, 24)), QPointF(4, 4));
}

// The badge's window is shaped to every pixel its pill touches; without a compositor each of them
// is painted opaque (a clear one would show black).
TEST(TimedLiveFrame, TheBadgeKeepsItsSoftEdgeAndShowsNoClearPixelWithoutACompositor)
{
    for (const bool compositor : {false, true}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(compositor ? "composited" : "plain") + (dark ? " dark" : " light"));
            auto compositing = std::make_shared<p::FakeCompositing>();
            // Set before the overlay exists, so it meets this state from the start when it builds
            // and shows its badge.
            compositing->setRunning(compositor);
            p::ScopedService<p::Compositing> compositingGuard{compositing};
            TimedLiveFrameOverlay overlay;
            overlay.show(std::make_shared<p::ScreenInfo>(kDisplay), 5, true, dark, QRectF(400, 300, 200, 100));
            ASSERT_TRUE(overlay.badgePanel());
            const QImage picture = overlay.badgePanel()->grab().toImage();
            // Compares the painted pixels with the window's mask, since what lies outside the mask
            // is cut off on the screen.
            const vq::test::ShapeFaults faults = vq::test::shapeFaults(picture, overlay.badgePanel()->mask());
            EXPECT_EQ(faults.drawnOutside, 0);
            // Checks both ways: without a compositor no pixel inside the shape may be clear, and
            // with one there must be some, or the soft edge would be lost.
            EXPECT_EQ(faults.clearInside == 0, !compositor);
        }
    }
}

// Rendered on a grey picture: the shade outside the rectangle, the clear hole, the grips, the
// label above; and the badge of a 10-second countdown. Kept as PNGs to look at.
TEST(TimedStagingDrawing, ShadeHoleGripsAndBadge)
{
    QImage background(800, 500, QImage::Format_ARGB32_Premultiplied);
    background.fill(QColor(200, 200, 200));
    // The view measures 800 x 500 points at scale 2, and the hole runs from (200, 150) to (600,
    // 350).
    TimedStagingView view(QSizeF(800, 500), QRectF(200, 150, 400, 200), TimedCaptureMode::region, 2.0, background);
    QImage image(800, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved and read.
        QPainter painter(&image);
        view.paintContent(painter);
    }
    image.save(QStringLiteral("timed-staging-region.png"));
    // The label counts pixels, not points: 400 x 2 by 200 x 2.
    EXPECT_EQ(view.sizeLabelText(), QStringLiteral("800 × 400 px"));
    EXPECT_NEAR(image.pixelColor(400, 250).red(), 199, 2); // the hole shows the picture
    // Black at 0.44 leaves 0.56 of the grey: 199 * 0.56 is about 111.
    EXPECT_NEAR(image.pixelColor(100, 100).red(), qRound(199 * 0.56), 3); // black 0.44 over it
    // The middle of the hole's left edge, at y 150 + 200 / 2 = 250.
    EXPECT_EQ(image.pixelColor(200, 250), QColor(Qt::white)); // the left grip
    // This point lies 15 points above the hole's top edge; bare shade there would be near 111, far
    // under 230.
    EXPECT_GT(image.pixelColor(210, 135).red(), 230); // the light label pill above

    TimedCountdownBadgeView badge;
    badge.resize(48, 24);
    badge.setSecondsLeft(10);
    QImage pill(48, 24, QImage::Format_ARGB32_Premultiplied);
    // Cleared first, so a pixel the badge does not paint keeps alpha 0, which the corner check
    // below relies on.
    pill.fill(Qt::transparent);
    {
        QPainter painter(&pill);
        badge.paintContent(painter, QSizeF(48, 24));
    }
    pill.save(QStringLiteral("timed-badge.png"));
    EXPECT_EQ(badge.text(), QStringLiteral("10s"));
    // The dot is centred on the pill's height, so y 12 of 24 passes through it.
    EXPECT_EQ(pill.pixelColor(12, 12).rgb(), QColor(0x18A296).rgb()); // the dot
    EXPECT_EQ(qAlpha(pill.pixel(0, 0)), 0); // round ends
}
