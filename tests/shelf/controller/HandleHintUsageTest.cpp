/*
 * Checks how often the handle's gestures have been used, and that its hint disappears once each of
 * the four has been used three times. The first tests work on the stored map alone:
 * loadHintUsage() reads it, noteHintUsage() raises one count and isHandleHintRetired() judges the
 * result. The HandleHints fixture then opens a shelf and performs the gestures through the handle,
 * the menu and the stack drag, to see that the controller counts them and hides or restores the
 * hint.
 */
#include "PointerFixture.h"

#include "platform/Preferences.h"
#include "shelf/controller/StackDrag.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/HandleHintUsage.h"
#include "shelf/controller/ShelfHandleHints.h"
#include "shelf/views/ShelfHandle.h"
#include "skin/HUDLabel.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

// One key holds a map from gesture name to count.
const QString kKey = QStringLiteral("vorQuell.handleHintUsage.v1");

// Odd stored data must never fail, only count for less: a wrong type gives an empty map, an entry
// that is no number is skipped, and a negative count becomes 0.
TEST(HandleHintUsage, StoredCountsAreReadLeniently)
{
    struct Case {
        const char* what;
        QVariant stored;
        QMap<QString, int> read;
        bool retired;
    };
    // An int, a 64-bit integer and a double on purpose; each must read as 3.
    const QVariantMap allThree{{"collapse", 3}, {"quiet", 3LL}, {"dragAll", 3.0}, {"contextMenu", 3}};
    // All four gestures are needed to retire the hint, so three full counts with contextMenu
    // missing do not. Counts above 3 are read as they stand and are enough.
    const Case cases[] = {
        {"nothing stored", QVariant(), {}, false},
        {"not a dictionary", QVariant(QStringLiteral("3")), {}, false},
        {"negative read as 0, text skipped",
         QVariantMap{{"quiet", -2}, {"collapse", QStringLiteral("3")}},
         {{"quiet", 0}},
         false},
        {"every gesture three times, whatever the number type",
         allThree,
         {{"collapse", 3}, {"quiet", 3}, {"dragAll", 3}, {"contextMenu", 3}},
         true},
        {"a count of 7 is used up",
         QVariantMap{{"collapse", 7}, {"quiet", 3}, {"dragAll", 4}, {"contextMenu", 3}},
         {{"collapse", 7}, {"quiet", 3}, {"dragAll", 4}, {"contextMenu", 3}},
         true},
        {"one gesture missing",
         QVariantMap{{"collapse", 3}, {"quiet", 3}, {"dragAll", 3}},
         {{"collapse", 3}, {"quiet", 3}, {"dragAll", 3}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryPreferences preferences;
        // An invalid variant stands for a key that was never set.
        if (c.stored.isValid()) {
            preferences.setValue(kKey, c.stored);
        }
        EXPECT_EQ(loadHintUsage(preferences), c.read);
        EXPECT_EQ(isHandleHintRetired(loadHintUsage(preferences)), c.retired);
    }
}

TEST(HandleHintUsage, CountsStopAtThreeAndAnOverCountIsWrittenBackAsThree)
{
    platform::MemoryPreferences preferences;
    int writes = 0;
    QObject::connect(&preferences, &platform::Preferences::changed, [&] { ++writes; });
    // Five uses, but the fourth and fifth find the count at 3 and write nothing, hence three
    // change signals.
    for (int i = 0; i < 5; ++i) {
        noteHintUsage(preferences, HandleHintUse::quiet);
    }
    EXPECT_EQ(loadHintUsage(preferences), (QMap<QString, int>{{"quiet", 3}}));
    EXPECT_EQ(writes, 3) << "nothing is written once the count is at 3";
    EXPECT_FALSE(isHandleHintRetired(loadHintUsage(preferences))) << "three long presses and nothing else";

    // One more use of a gesture stored as 7 brings it down to 3 and writes the map back from what
    // could be read, which is how the text entry disappears.
    preferences.setValue(kKey, QVariantMap{{"collapse", 7}, {"quiet", QStringLiteral("x")}});
    noteHintUsage(preferences, HandleHintUse::collapse);
    EXPECT_EQ(preferences.value(kKey)->toMap().value("collapse").toLongLong(), 3);
    EXPECT_FALSE(preferences.value(kKey)->toMap().contains("quiet")) << "an entry that is no number is dropped";
}

// The controller counts the four gestures where they happen and retires the handle's hints.
class HandleHints : public test::PointerFixture {
protected:
    void SetUp() override
    {
        storeImages(2);
        open();
        m_pointer->moveTo({720, 900});
        m_clock->advance(0.4);
        ASSERT_TRUE(m_controller->revealState().revealed);
    }
    // A gesture not yet in the map counts as 0.
    int count(const char* key) { return m_controller->handleHints().usage().value(QString::fromLatin1(key), 0); }
    FilmShelfView& view() { return m_controller->view(); }
};

TEST_F(HandleHints, EachGestureIsCountedWhereItHappens)
{
    ShelfHandle& handle = *view().handle();
    QObject::connect(m_controller.get(), &FilmShelfController::pauseRequested, [] {});
    // The signal is emitted directly, so the count depends on what the controller does with it and
    // not on the timing of a press.
    Q_EMIT handle.hideRequested();
    EXPECT_EQ(count("quiet"), 1);

    m_controller->manageMenu().openHandle({720, 860});
    EXPECT_EQ(count("contextMenu"), 1);

    // True starts the drag and false ends it with the drop result; the count rises at the end, and
    // only for an accepted drop.
    m_controller->stackDrag().batchDragStateChanged(true, {});
    m_controller->stackDrag().batchDragStateChanged(false, Qt::CopyAction);
    EXPECT_EQ(count("dragAll"), 1);
    m_controller->stackDrag().batchDragStateChanged(true, {});
    m_controller->stackDrag().batchDragStateChanged(false, {});
    EXPECT_EQ(count("dragAll"), 1) << "a cancelled drag is not counted";

    const QUuid gesture = QUuid::createUuid();
    m_controller->setCardInteraction(gesture, true); // a card gesture keeps the shelf up
    Q_EMIT handle.activated();
    EXPECT_EQ(count("collapse"), 0) << "the click did not leave the shelf collapsed";
    m_controller->setCardInteraction(gesture, false);
    // The same click as before, now with nothing holding the shelf open: it collapses, and only
    // this one is counted.
    Q_EMIT handle.activated();
    EXPECT_FALSE(m_controller->revealState().revealed);
    EXPECT_EQ(count("collapse"), 1);
}

TEST_F(HandleHints, TheLastGestureRetiresTheHandlesHintAndRestoringDefaultsBringsItBack)
{
    // One use short of retirement. It is stored after the shelf was opened, so note() below has to
    // go by the current preferences and not by counts read earlier.
    m_preferences.setValue(kKey, QVariantMap{{"collapse", 3}, {"quiet", 3}, {"dragAll", 3}, {"contextMenu", 2}});
    const QPointF onHandle = QRectF(view().handle()->geometry()).center();
    // The second argument is a time in seconds. The first call begins the hover and the second,
    // 0.4 s on, finds it long enough to show the hint.
    view().updateActionHint(onHandle, 10.0);
    view().updateActionHint(onHandle, 10.4);
    ASSERT_TRUE(view().hintedHandle());
    ASSERT_FALSE(view().actionHint()->isHidden());

    m_controller->handleHints().note(HandleHintUse::contextMenu);
    EXPECT_TRUE(view().handleActionHintSuppressed());
    EXPECT_TRUE(view().actionHint()->isHidden()) << "the hint on screen goes at once";
    // The same hover again, with a longer wait of 0.5 s, to show that the hint is not merely
    // hidden for the moment.
    view().updateActionHint(onHandle, 11.0);
    view().updateActionHint(onHandle, 11.5);
    EXPECT_TRUE(view().actionHint()->isHidden());

    // Restoring the defaults removes the stored counts, and the open view must follow at once
    // without being built again.
    m_controller->restoreDefaults(false);
    EXPECT_FALSE(view().handleActionHintSuppressed());
    EXPECT_FALSE(m_preferences.contains(kKey));
}

} // namespace
} // namespace vq::shelf
