// A key grabbed on a connection of its own while an object lives.
#include "platform/FakeHotKeys.h"
#include "platform/KeyCodes.h"
#include "platform/KeyGrab.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace vq::platform;

TEST(KeyGrab, HoldsTheKeyWhileItLivesAndMayEndFromInsideAPress)
{
    auto connection = std::make_shared<FakeHotKeys>();
    QObject context;
    int presses = 0;
    std::unique_ptr<KeyGrab> grab;
    grab = KeyGrab::grab(connection, kEscapeKeyCode, &context, [&] {
        ++presses;
        grab.reset(); // the press ends the grab, as a cancelled countdown does
    });
    ASSERT_TRUE(grab);
    EXPECT_EQ(connection->registrations(), (QList<FakeHotKeys::Registration>{{1, kEscapeKeyCode, 0}}));
    connection->press(kEscapeKeyCode, keymod::shift); // another combination: not the grab's
    EXPECT_EQ(presses, 0);
    connection->press(kEscapeKeyCode, 0);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(grab);
    EXPECT_TRUE(connection->registrations().isEmpty());
    EXPECT_EQ(connection->unregisterCount(), 1);
    // The connection outlives the press that ended the grab, and goes after it.
    QPointer<FakeHotKeys> watched(connection.get());
    connection.reset();
    EXPECT_TRUE(watched);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(watched);
}

TEST(KeyGrab, NothingWithoutAConnectionOrWhenAnotherProgramHoldsTheKey)
{
    QObject context;
    EXPECT_FALSE(KeyGrab::grab(nullptr, kEscapeKeyCode, &context, [] {}));
    auto taken = std::make_shared<FakeHotKeys>();
    taken->holdElsewhere(kEscapeKeyCode, 0);
    EXPECT_FALSE(KeyGrab::grab(taken, kEscapeKeyCode, &context, [] {}));
    // The offscreen platform has no X server to grab keys on.
    EXPECT_EQ(makeKeyGrabConnection(), nullptr);
}
