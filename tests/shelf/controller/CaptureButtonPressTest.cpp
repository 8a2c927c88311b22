/*
 * Drives the shelf's round buttons with synthetic mouse events and a clock moved by hand, then
 * checks the signals, the picker and the stored capture mode that follow. RoundButtonPress watches
 * one bare button in its own window and writes its signals into a list in order.
 * CapturePickerPress opens a shelf and follows the same press through the capture button to its
 * picker, the preferences and the controller's requests. Both go through send(), which delivers an
 * event at once, so time passes only where a test advances the clock. The stored form of the mode
 * is checked at the end, partly without a widget.
 */
#include "PointerFixture.h"

#include "shelf/controller/ShelfCaptureButton.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/views/CaptureModes.h"
#include "shelf/views/ShelfActionButton.h"
#include "skin/HUDLabel.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace vq::shelf {
namespace {

// Mouse events as the window system hands them to a widget: position in the widget, the
// window's position beside it, and the server's own time of the event.
void send(QWidget& target, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
          quint64 timestamp = 0)
{
    // Qt reports the buttons as they are after the event: a release leaves none held, while a move
    // keeps the left one down and names no button of its own.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
        : type == QEvent::MouseMove                                  ? Qt::MouseButtons(Qt::LeftButton)
                                                                     : Qt::MouseButtons(button);
    // With the round button at (50, 20) in its window, (13, 13) in the button becomes (63, 33)
    // here.
    const QPointF inWindow = target.mapTo(target.window(), at);
    QMouseEvent event(type, at, inWindow, target.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    // Tests that give no time leave 0 on both press and release, so the events say nothing of the
    // length of the press and the clock alone decides it.
    event.setTimestamp(timestamp);
    // sendEvent returns after the handlers have run, so a test can look at the signals on its next
    // line without an event loop.
    QCoreApplication::sendEvent(&target, &event);
}

// A round button inside a window, every signal written down in order.
class RoundButtonPress : public test::PointerFixture {
protected:
    RoundButtonPress()
    {
        m_window.resize(200, 100);
        // The window is the button's parent and deletes it, so m_button is a plain pointer.
        m_button = new ShelfActionButton(QStringLiteral("viewfinder"), QStringLiteral("capture"), QString(), &m_window);
        // The offset differs in x and y and is not zero, so a report in button coordinates could
        // not pass for one in window coordinates.
        m_button->move(50, 20);
        QObject::connect(m_button, &ShelfActionButton::triggered, [this] { calls << "click"; });
        QObject::connect(m_button, &ShelfActionButton::longPressDragMoved,
                         [this](QPointF p) { calls << QStringLiteral("moved %1,%2").arg(p.x()).arg(p.y()); });
        QObject::connect(m_button, &ShelfActionButton::longPressDragEnded,
                         [this](QPointF p) { calls << QStringLiteral("ended %1,%2").arg(p.x()).arg(p.y()); });
    }
    // Kept apart from the constructor because a listener changes the outcome: with nobody
    // connected to longPressed, even a press of 0.6 s ends as a click.
    void hearHold()
    {
        QObject::connect(m_button, &ShelfActionButton::longPressed, [this] { calls << "hold"; });
    }

    QWidget m_window;
    ShelfActionButton* m_button = nullptr;
    QStringList calls;
};

TEST_F(RoundButtonPress, APressIsAClickOrAHoldByHowLongItLastsAndWhereItWent)
{
    struct Case {
        const char* name;
        // A false here disconnects the hold for good, so such a case has to come after those that
        // need it.
        bool heard;
        // Seconds from press to release; at least 0.1, since the loop spends that much before the
        // pointer comes back.
        double heldFor;
        QPointF away; // where the pointer went meanwhile; (13, 13) stays in
        // In button coordinates, like away; (60, 13) lies outside, so that release gives no click.
        QPointF release;
        QStringList expected;
    };
    const QPointF in(13, 13);
    const Case cases[] = {
        {"quick press", true, 0.2, in, in, {"click"}},
        {"released outside", true, 0.2, in, {60, 13}, {}},
        {"held", true, 0.4, in, in, {"hold", "ended 63,33"}},
        {"left and came back before the hold", true, 0.6, {60, 13}, in, {"click"}},
        {"held without anyone hearing a hold", false, 0.6, in, in, {"click"}},
    };
    hearHold();
    for (const Case& c : cases) {
        if (!c.heard) {
            // Nothing connects the signal again in later rounds.
            QObject::disconnect(m_button, &ShelfActionButton::longPressed, nullptr, nullptr);
        }
        calls.clear();
        send(*m_button, QEvent::MouseButtonPress, in);
        // For cases that stay inside, this move goes nowhere. Going to (60, 13) gives up the hold:
        // the pointer is back after 0.1 s and rests for another 0.5 s, yet the result is a click.
        send(*m_button, QEvent::MouseMove, c.away);
        m_clock->advance(0.1);
        send(*m_button, QEvent::MouseMove, in);
        m_clock->advance(c.heldFor - 0.1);
        send(*m_button, QEvent::MouseButtonRelease, c.release);
        // Time for a hold timer left running to show itself: a late "hold" would land in calls
        // before the comparison.
        m_clock->advance(1.0);
        EXPECT_EQ(calls, c.expected) << c.name;
        EXPECT_FALSE(m_button->held()) << c.name;
    }
}

TEST_F(RoundButtonPress, AfterAHoldTheDragAndReleaseAreReportedInWindowCoordinatesWherever)
{
    hearHold();
    send(*m_button, QEvent::MouseButtonPress, {13, 13});
    // The two steps close in on the hold time: nothing at 0.37 s, the hold by 0.39 s.
    m_clock->advance(0.37);
    EXPECT_TRUE(calls.isEmpty());
    m_clock->advance(0.02);
    EXPECT_EQ(calls, QStringList{"hold"});
    EXPECT_TRUE(m_button->held());
    // Both moves are outside the button and still reported, with its place (50, 20) added: (-40,
    // 5) gives 10,25 and (120, 60) gives 170,80.
    send(*m_button, QEvent::MouseMove, {-40, 5});
    send(*m_button, QEvent::MouseMove, {120, 60});
    send(*m_button, QEvent::MouseButtonRelease, {120, 60});
    EXPECT_EQ(calls, (QStringList{"hold", "moved 10,25", "moved 170,80", "ended 170,80"}));
}

// A busy main thread may run the hold timer only after the button is up: the events' own times
// decide, as they do for the cards.
TEST_F(RoundButtonPress, TheEventTimesDecideWhenTheMainThreadIsLate)
{
    hearHold();
    m_pointer->setButtons(false, false); // the desktop has seen the release already
    // The times are in milliseconds. This press lasts 1100 - 1000 = 100 by its events, although
    // the clock moves half a second before the release is read, so it is a click.
    send(*m_button, QEvent::MouseButtonPress, {13, 13}, Qt::LeftButton, 1000);
    // The hold time has passed on the clock, but the pointer fixture says no button is down, so
    // the button waits for the release and its time.
    m_clock->advance(0.5);
    EXPECT_TRUE(calls.isEmpty()) << "the release on its way decides";
    send(*m_button, QEvent::MouseButtonRelease, {13, 13}, Qt::LeftButton, 1100);
    EXPECT_EQ(calls, QStringList{"click"});

    calls.clear();
    send(*m_button, QEvent::MouseButtonPress, {13, 13}, Qt::LeftButton, 5000);
    // Here the clock does not move at all. 5400 - 5000 = 400 ms is long enough, so the release
    // itself yields the hold and then its end, in that order.
    send(*m_button, QEvent::MouseButtonRelease, {13, 13}, Qt::LeftButton, 5400); // before the timer ran
    EXPECT_EQ(calls, (QStringList{"hold", "ended 63,33"}));
}

TEST_F(RoundButtonPress, ARightClickHoldsOnlyWhereAllowedAndADisabledButtonTakesNothing)
{
    hearHold();
    // Without the permission a right press does nothing, neither click nor hold.
    send(*m_button, QEvent::MouseButtonPress, {13, 13}, Qt::RightButton);
    EXPECT_TRUE(calls.isEmpty());
    m_button->setAllowsRightClickForLongPress(true);
    // Once allowed, a right press is a hold at once: the clock is not advanced between the press
    // and the check.
    send(*m_button, QEvent::MouseButtonPress, {13, 13}, Qt::RightButton);
    EXPECT_EQ(calls, QStringList{"hold"});

    calls.clear();
    m_button->setEnabled(false);
    send(*m_button, QEvent::MouseButtonPress, {13, 13});
    m_clock->advance(0.5);
    send(*m_button, QEvent::MouseButtonRelease, {13, 13});
    EXPECT_TRUE(calls.isEmpty());
    // The direct call obeys the same rule as the mouse: it returns false while the button is
    // disabled and true once it is enabled.
    EXPECT_FALSE(m_button->performLongPress());
    m_button->setEnabled(true);
    EXPECT_TRUE(m_button->performLongPress());
}

// The shelf's capture button and its picker, pressed as a hand does ---------------------------

class CapturePickerPress : public test::PointerFixture {
protected:
    // Has to run before onCapture() and holdCapture(), which reach the view through m_controller.
    // The layout is asked for outright, so the tests can map points between the buttons straight
    // away.
    FilmShelfView& openShelf()
    {
        storeImages(2);
        FilmShelfController& c = open();
        c.reveal(30);
        c.view().layoutShelf();
        return c.view();
    }
    // A point of another of the view's widgets, in the capture button's coordinates.
    QPointF onCapture(const QWidget& other, QPointF at = {11, 11})
    {
        ShelfActionButton& capture = *m_controller->view().captureButton();
        // Goes through window coordinates, so both widgets must share a window. The result may
        // well lie outside the capture button, which is what a drag away from it looks like.
        return capture.mapFrom(capture.window(), other.mapTo(other.window(), at));
    }
    // Leaves the button down: 0.4 s is past the hold time, and the test sends the release that
    // ends the gesture.
    void holdCapture()
    {
        send(*m_controller->view().captureButton(), QEvent::MouseButtonPress, {11, 11});
        m_clock->advance(0.4);
    }
};

TEST_F(CapturePickerPress, HoldingOpensThePickerAndReleasingOnAnOptionChoosesIt)
{
    FilmShelfView& v = openShelf();
    ShelfActionButton& capture = *v.captureButton();
    holdCapture();
    ASSERT_TRUE(v.capturePickerOpen());
    EXPECT_TRUE(capture.pickerActive()) << "its ring shows the picker is its own";
    // Region is in use when nothing is stored, and the picker offers the other two modes.
    EXPECT_EQ(v.captureOptionModes(),
              (QList<ShelfCaptureMode>{ShelfCaptureMode::longShot, ShelfCaptureMode::recordRegion}));
    ShelfActionButton& record = *v.captureOptionButtons()[1];

    // The moves go to the capture button, not the option under the pointer, because Qt keeps
    // sending mouse events to the widget that was pressed until the release.
    send(capture, QEvent::MouseMove, onCapture(record));
    EXPECT_TRUE(record.hot());
    EXPECT_FALSE(v.captureOptionButtons()[0]->hot());
    EXPECT_FALSE(v.actionHint()->isHidden());
    send(capture, QEvent::MouseButtonRelease, onCapture(record));

    EXPECT_FALSE(v.capturePickerOpen());
    EXPECT_FALSE(capture.pickerActive());
    // The choice is stored as a word at the release, before any capture is made.
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::captureMode.key), QStringLiteral("record"));
    EXPECT_EQ(capture.symbol(), QStringLiteral("record.circle"));
    EXPECT_EQ(status(), QStringLiteral("已切换为选区录屏"));

    // The next click captures in the chosen mode.
    int recordings = 0;
    QObject::connect(m_controller.get(), &FilmShelfController::regionRecordingRequested, [&] { ++recordings; });
    send(capture, QEvent::MouseButtonPress, {11, 11});
    send(capture, QEvent::MouseButtonRelease, {11, 11});
    EXPECT_EQ(recordings, 1);
}

TEST_F(CapturePickerPress, AReleaseOverTheCaptureButtonKeepsThePickerAndElsewhereClosesIt)
{
    FilmShelfView& v = openShelf();
    ShelfActionButton& capture = *v.captureButton();
    holdCapture();
    ShelfActionButton& first = *v.captureOptionButtons()[0];
    send(capture, QEvent::MouseMove, onCapture(first));
    // Back on the capture button the option loses its highlight, so the release that follows
    // chooses nothing.
    send(capture, QEvent::MouseMove, {13, 16});
    EXPECT_FALSE(first.hot());
    send(capture, QEvent::MouseButtonRelease, {13, 16});
    ASSERT_TRUE(v.capturePickerOpen()) << "released on the capture button: choose by clicking";
    EXPECT_TRUE(v.actionHint()->isHidden());

    // Let go, then click an option.
    send(first, QEvent::MouseButtonPress, {11, 11});
    send(first, QEvent::MouseButtonRelease, {11, 11});
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::captureMode.key), QStringLiteral("long"));

    holdCapture();
    ASSERT_TRUE(v.capturePickerOpen());
    // A point away from the options and the capture button. "long" from the first half has to
    // survive, which is how the test sees that closing chose nothing.
    send(capture, QEvent::MouseMove, {-120, 60});
    send(capture, QEvent::MouseButtonRelease, {-120, 60});
    EXPECT_FALSE(v.capturePickerOpen());
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::captureMode.key), QStringLiteral("long")) << "nothing chosen";
}

TEST_F(CapturePickerPress, AClickOnTheCaptureButtonClosesAnOpenPickerOrCaptures)
{
    FilmShelfView& v = openShelf();
    ShelfActionButton& capture = *v.captureButton();
    int regions = 0;
    QObject::connect(m_controller.get(), &FilmShelfController::regionShotRequested, [&] { ++regions; });
    holdCapture();
    send(capture, QEvent::MouseButtonRelease, {11, 11});
    ASSERT_TRUE(v.capturePickerOpen());
    send(capture, QEvent::MouseButtonPress, {11, 11});
    // This click is used up by closing the picker, so no region shot is asked for; the same click
    // repeated below captures.
    send(capture, QEvent::MouseButtonRelease, {11, 11});
    EXPECT_FALSE(v.capturePickerOpen());
    EXPECT_EQ(regions, 0);
    send(capture, QEvent::MouseButtonPress, {11, 11});
    send(capture, QEvent::MouseButtonRelease, {11, 11});
    EXPECT_EQ(regions, 1);
}

// A screen reader's user reaches the hold as the button's second action, named after the mode
// the picker offers first.
TEST_F(CapturePickerPress, TheHoldIsAnAccessibleActionNamedAfterTheFirstOffer)
{
    FilmShelfView& v = openShelf();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(v.captureButton());
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_EQ(accessible->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), QStringLiteral("滚动长截图")}));
    // The action is called by its visible name and opens the picker without a mouse event or any
    // time passing.
    accessible->actionInterface()->doAction(QStringLiteral("滚动长截图"));
    EXPECT_TRUE(v.capturePickerOpen());
    QAccessibleInterface* option = QAccessible::queryAccessibleInterface(v.captureOptionButtons()[1]);
    ASSERT_TRUE(option && option->actionInterface());
    option->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::captureMode.key), QStringLiteral("record"));
    // With record in use, region has become the first offer and the action's name follows.
    // value(1) gives an empty string if the second action is missing, so the check fails without
    // reading past the list.
    EXPECT_EQ(accessible->actionInterface()->actionNames().value(1), QStringLiteral("框选截图"));
}

// The stored mode ------------------------------------------------------------------------------

TEST(CaptureModeStorage, WordsAndTheNumbersOfEarlierBuildsReadBack)
{
    using M = ShelfCaptureMode;
    // Each stored value is read twice, with recording on offer and without, because "record" and 2
    // fall back to region when it is not.
    struct Case {
        std::optional<QVariant> stored;
        M withRecording;
        M without;
    };
    // Words must match exactly, so "Long" is region, and the text "2" is not taken for the number
    // 2. An unknown number such as 7, or a bool, gives region too.
    const Case cases[] = {
        {std::nullopt, M::region, M::region},
        {QVariant(QStringLiteral("region")), M::region, M::region},
        {QVariant(QStringLiteral("long")), M::longShot, M::longShot},
        {QVariant(QStringLiteral("record")), M::recordRegion, M::region},
        {QVariant(QStringLiteral("Long")), M::region, M::region},
        {QVariant(QStringLiteral("2")), M::region, M::region},
        {QVariant(qlonglong(1)), M::longShot, M::longShot},
        {QVariant(qlonglong(2)), M::recordRegion, M::region},
        {QVariant(qlonglong(7)), M::region, M::region},
        {QVariant(true), M::region, M::region},
    };
    for (const Case& c : cases) {
        platform::MemoryPreferences preferences;
        // Empty means the key is never set, which differs from a stored value that cannot be read.
        if (c.stored) {
            preferences.setValue(ShelfSettings::captureMode.key, *c.stored);
        }
        const QString name = c.stored ? c.stored->toString() : QStringLiteral("(none)");
        EXPECT_EQ(ShelfCaptureButton::storedMode(preferences, true), c.withRecording) << name.toStdString();
        EXPECT_EQ(ShelfCaptureButton::storedMode(preferences, false), c.without) << name.toStdString();
    }
    // Each mode the button offers must survive being written as a word and read back.
    for (const M mode : {M::region, M::longShot, M::recordRegion}) {
        EXPECT_EQ(captureModeFromName(captureModeName(mode)), mode);
    }
    // The capture kinds the button does not offer count as region, and are stored so.
    for (const M other : {M::full, M::screenRuler}) {
        EXPECT_EQ(effectiveCaptureMode(true, other), M::region);
        EXPECT_EQ(captureModeName(other), QStringLiteral("region"));
    }
}

TEST_F(CapturePickerPress, AnEarlierBuildsNumberIsRewrittenAsItsWordOnTheFirstCapture)
{
    // Stored before the shelf opens, so the button shows the long shot's symbol from the number
    // alone; the capture below then replaces 1 with "long".
    m_preferences.setValue(ShelfSettings::captureMode.key, qlonglong(1));
    FilmShelfView& v = openShelf();
    EXPECT_EQ(v.captureButton()->symbol(), QStringLiteral("scroll"));
    int longShots = 0;
    QObject::connect(m_controller.get(), &FilmShelfController::longShotRequested, [&] { ++longShots; });
    send(*v.captureButton(), QEvent::MouseButtonPress, {11, 11});
    send(*v.captureButton(), QEvent::MouseButtonRelease, {11, 11});
    EXPECT_EQ(longShots, 1);
    EXPECT_EQ(m_preferences.stringValue(ShelfSettings::captureMode.key), QStringLiteral("long"));
}

} // namespace
} // namespace vq::shelf
