/*
 * Checks how hot key identifiers become calls on HotKeyActions. Presses enter through the fake hot
 * keys, pass the manager and reach the dispatcher, which calls the actions on a later turn of the
 * event loop; some tests call dispatch directly instead. RecordingActions turns each call into a
 * word, so order and arguments are compared in one list.
 */
#include "ShortcutFixture.h"

#include "app/shortcuts/HotKeyActions.h"
#include "app/shortcuts/HotKeyDispatcher.h"

#include <QCoreApplication>

using namespace vq;
using namespace vq::app;
using namespace vq::app::test;

namespace {

// Writes each call down as a word, so a test compares one list.
class RecordingActions : public HotKeyActions {
public:
    void startCapture(const foundation::CaptureRequest& request) override
    {
        calls << QString("capture %1").arg(int(request.kind));
    }
    void beginColorPicking() override { calls << "colour"; }
    void toggleRegionRecording() override { calls << "region recording"; }
    void toggleShelfPause(bool fromHotKey) override { calls << QString("shelf pause %1").arg(fromHotKey); }
    void beginTimedCapture() override { calls << "timed"; }
    void toggleFullScreenRecording() override { calls << "full-screen recording"; }
    QStringList calls;
};

} // namespace

class HotKeyDispatcherTest : public ShortcutFixture {
protected:
    HotKeyDispatcherTest() : dispatcher(makeManager(), actions) {}
    void pressDefault(int index)
    {
        // Takes only the key from the default binding and presses it with Ctrl+Alt. The events are
        // then processed, because the action does not run within the press.
        hotKeys.press(defaultShortcutBindings()[index]->keyCode, kCtrlAlt);
        QCoreApplication::processEvents();
    }

    // Declared before the dispatcher, which is handed it at construction.
    RecordingActions actions;
    HotKeyDispatcher dispatcher;
};

TEST_F(HotKeyDispatcherTest, EachIdentifierRunsItsActionAndOthersAreIgnored)
{
    // Identifiers are the action's index plus one, so 1 to 9 are valid, while 0 and 10 lie just
    // outside and add nothing to the list.
    for (quint32 id : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
        dispatcher.dispatch(id);
    }
    EXPECT_EQ(actions.calls,
              (QStringList{"capture 0", "capture 1", "capture 2", "colour", "region recording", "capture 4",
                           "shelf pause 1", "timed", "full-screen recording"}));
}

TEST_F(HotKeyDispatcherTest, APressRunsOnALaterTurnOfTheEventLoop)
{
    manager->start();
    hotKeys.press(1, kCtrlAlt);
    EXPECT_TRUE(actions.calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(actions.calls, QStringList{"capture 0"});
}

TEST_F(HotKeyDispatcherTest, PressesAreIgnoredWhilePausedOrWhileASavedKeyIsHeld)
{
    manager->start();
    manager->pause();
    dispatcher.dispatch(3);
    // Key 1 is reported as down before it is held, so resuming alone does not let the press
    // through.
    hotKeys.setKeyDown(1, true);
    manager->resume();
    manager->holdCapturedKey(1);
    pressDefault(0);
    EXPECT_TRUE(actions.calls.isEmpty());

    hotKeys.setKeyDown(1, false);
    // The release is noticed once the clock moves on, and then the same press runs its action.
    clock->advance(0.05);
    pressDefault(0);
    EXPECT_EQ(actions.calls, QStringList{"capture 0"});
}
