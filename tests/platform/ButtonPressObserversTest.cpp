#include "platform/ButtonPressObservers.h"
#include "platform/FakeGlobalInputMonitor.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>

using namespace vq::platform;
using Button = GlobalInputMonitor::Button;

TEST(ButtonPressObservers, SelectsOnTheFirstObservationAndDeselectsAfterTheLast)
{
    QList<bool> selections;
    auto observers = std::make_shared<ButtonPressObservers>([&](bool on) { selections.append(on); });
    QList<int> seen;
    auto first = observers->observe([&](Button) { seen.append(1); });
    auto second = observers->observe([&](Button) { seen.append(2); });
    EXPECT_EQ(selections, QList<bool>{true});
    observers->deliver(Button::left);
    EXPECT_EQ(seen, (QList<int>{1, 2}));
    first.reset();
    EXPECT_EQ(selections, QList<bool>{true});
    second.reset();
    EXPECT_EQ(selections, (QList<bool>{true, false}));
}

TEST(ButtonPressObservers, AHandlerMayEndObservationsWhileAPressIsDelivered)
{
    auto observers = std::make_shared<ButtonPressObservers>();
    std::unique_ptr<GlobalInputMonitor::Observation> first, second;
    QList<int> seen;
    first = observers->observe([&](Button) {
        seen.append(1);
        first.reset(); // its own
        second.reset(); // and the next one, which then hears nothing
    });
    second = observers->observe([&](Button) { seen.append(2); });
    observers->deliver(Button::right);
    EXPECT_EQ(seen, QList<int>{1});
    EXPECT_TRUE(observers->empty());
}

// A popup's observation can outlive the monitor it came from when a test or the program replaces
// the service: ending it afterwards touches nothing.
TEST(ButtonPressObservers, AnObservationMayOutliveItsMonitor)
{
    auto monitor = std::make_shared<FakeGlobalInputMonitor>();
    auto observation = monitor->observeButtonPresses([](Button) {});
    EXPECT_EQ(monitor->observerCount(), 1);
    monitor.reset();
    observation.reset();
}

// The click that opened a menu may be read from the desktop only after the menu began observing:
// a press no later than the observation's start is not the menu's.
TEST(ButtonPressObservers, PressesFromBeforeAnObservationBeganAreNotHandedToIt)
{
    auto observers = std::make_shared<ButtonPressObservers>();
    QList<int> seen;
    auto earlier = observers->observe([&](Button) { seen.append(1); });
    auto menu = observers->observe([&](Button) { seen.append(2); }, 5000u);
    auto wrapped = observers->observe([&](Button) { seen.append(3); }, 0xFFFFFFF0u);
    observers->deliver(Button::right, 5000u);
    EXPECT_EQ(seen, (QList<int>{1, 3})) << "the clock wrapped since 0xFFFFFFF0";
    seen.clear();
    observers->deliver(Button::left, 5001u);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    seen.clear();
    observers->deliver(Button::left);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3})) << "a press of unknown time counts";
}
