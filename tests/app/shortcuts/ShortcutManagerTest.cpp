/*
 * Follows the manager through its states: loaded, started, paused, and guarding a key that is
 * still held down. Tests compare what the fake hot keys have registered with the list that
 * registrationsOf derives from a set of bindings. A refused change must leave the bindings, the
 * stored bytes, the registrations and the pause state as they were. The last tests move the fake
 * clock to follow the held-key guard.
 */
#include "ShortcutFixture.h"

using namespace vq;
using namespace vq::app;
using namespace vq::app::test;
using Registration = platform::FakeHotKeys::Registration;

namespace {

// Gives the registrations expected for a set, in the order of the places. An empty place is
// skipped without shifting the identifiers after it: with place 3 empty they run 1, 2, 3, 5 and on
// to 9.
QList<Registration> registrationsOf(const ShortcutBindings& bindings)
{
    QList<Registration> list;
    for (int i = 0; i < bindings.size(); ++i) {
        if (bindings[i]) {
            list.append({hotKeyId(*shortcutActionAt(i)), bindings[i]->keyCode, bindings[i]->modifiers});
        }
    }
    return list;
}

// Takes the set by value, so the caller's set stays as it was and can serve for comparison.
ShortcutBindings withBinding(ShortcutBindings bindings, int index, std::optional<ShortcutBinding> binding)
{
    bindings[index] = binding;
    return bindings;
}

} // namespace

using ShortcutManagerTest = ShortcutFixture;

// A hot-key identifier, a place in the bindings and an action name each other; none outside the
// nine, so a stray identifier or row index reaches no action.
TEST(ShortcutActions, PlacesAndHotKeyIdsMapToActionsAndBack)
{
    for (int i = 0; i < kShortcutActionCount; ++i) {
        const auto action = shortcutActionAt(i);
        ASSERT_TRUE(action);
        EXPECT_EQ(shortcutIndex(*action), i);
        EXPECT_EQ(actionForHotKeyId(hotKeyId(*action)), action);
    }
    EXPECT_EQ(hotKeyId(ShortcutAction::areaCapture), 1u);
    EXPECT_EQ(hotKeyId(ShortcutAction::fullScreenRecording), 9u);
    for (int outside : {-1, kShortcutActionCount}) {
        EXPECT_FALSE(shortcutActionAt(outside)) << outside;
    }
    // Identifiers start at 1, so 0 is outside, as is the action count plus one, 10.
    for (quint32 outside : {0u, quint32(kShortcutActionCount) + 1}) {
        EXPECT_FALSE(actionForHotKeyId(outside)) << outside;
    }
}

TEST_F(ShortcutManagerTest, StartRegistersUnderIdsOneToNineAndRecordsRefusals)
{
    hotKeys.holdElsewhere(8, kCtrlAlt); // another program holds Ctrl+Alt+C
    auto& m = makeManager();
    EXPECT_TRUE(hotKeys.registrations().isEmpty()); // loading registers nothing
    EXPECT_FALSE(m.isStarted());

    EXPECT_EQ(m.unavailableNote(), QString());
    m.start();
    EXPECT_TRUE(m.isStarted());
    EXPECT_EQ(m.unavailable(), QList<ShortcutAction>{ShortcutAction::screenColorPicking});
    EXPECT_EQ(m.unavailableNote(), foundation::localized("部分快捷键被占用，点击菜单右侧快捷键调整"));
    // Place 3 is Ctrl+Alt+C, the one held elsewhere. Its refusal doesn't stop the later places
    // from being registered.
    ShortcutBindings expected = withBinding(defaultShortcutBindings(), 3, std::nullopt);
    EXPECT_EQ(hotKeys.registrations(), registrationsOf(expected));
}

TEST_F(ShortcutManagerTest, AHotKeyLostAfterAKeyboardChangeBecomesUnavailable)
{
    hotKeys.holdElsewhere(8, kCtrlAlt);
    auto& m = makeManager();
    m.start();
    int changes = 0;
    QObject::connect(&m, &ShortcutManager::stateChanged, [&] { ++changes; });

    // Stands for a registration that worked at the start and is lost later, without a new call to
    // start.
    hotKeys.loseRegistration(hotKeyId(ShortcutAction::silenceShelf));
    EXPECT_EQ(m.unavailable(),
              (QList<ShortcutAction>{ShortcutAction::screenColorPicking,
                                     ShortcutAction::silenceShelf})); // ascending, so the tooltip and fields follow
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m.unavailableNote(), foundation::localized("部分快捷键被占用，点击菜单右侧快捷键调整"));

    hotKeys.loseRegistration(hotKeyId(ShortcutAction::silenceShelf)); // already known
    hotKeys.loseRegistration(42); // no action has it
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m.unavailable(),
              (QList<ShortcutAction>{ShortcutAction::screenColorPicking, ShortcutAction::silenceShelf}));
}

TEST_F(ShortcutManagerTest, PauseUnregistersAndResumeRegistersOnlyWhenStarted)
{
    auto& m = makeManager();
    m.pause();
    m.resume(); // not started: nothing comes back
    // A resume before the start leaves the pause in force besides registering nothing.
    EXPECT_TRUE(m.isPaused());
    EXPECT_TRUE(hotKeys.registrations().isEmpty());

    m.start();
    m.pause();
    EXPECT_TRUE(m.isPaused());
    EXPECT_TRUE(m.ignoresHotKeys());
    EXPECT_TRUE(hotKeys.registrations().isEmpty());
    m.resume();
    EXPECT_FALSE(m.isPaused());
    EXPECT_EQ(hotKeys.registrations(), registrationsOf(defaultShortcutBindings()));
}

TEST_F(ShortcutManagerTest, ApplyStoresRegistersAndUnpauses)
{
    auto& m = makeManager();
    m.start();
    m.pause();
    // Key 40 is K, which no default uses, so the set is valid and the fake accepts each
    // registration.
    const auto changed = withBinding(defaultShortcutBindings(), 0, ShortcutBinding{40, kCtrlAlt});
    EXPECT_EQ(m.apply(changed), QString());
    EXPECT_EQ(m.bindings(), changed);
    EXPECT_FALSE(m.isPaused());
    EXPECT_EQ(hotKeys.registrations(), registrationsOf(changed));
    EXPECT_EQ(stored(), encodeShortcutBindings(changed));
    // A new manager reads it back.
    EXPECT_EQ(ShortcutManager(preferences, hotKeys).bindings(), changed);
}

TEST_F(ShortcutManagerTest, ApplyRefusesAnInvalidSetWithoutTouchingAnything)
{
    auto& m = makeManager();
    m.start();
    // Gives place 1 the combination of place 0, which validation refuses before any hot key is
    // touched.
    const auto duplicate = withBinding(defaultShortcutBindings(), 1, defaultShortcutBindings()[0]);
    EXPECT_EQ(m.apply(duplicate),
              foundation::localized("{0}与{1}重复使用 {2}。",
                                    {shortcutActionTitles()[1], shortcutActionTitles()[0], "Ctrl+Alt+S"}));
    EXPECT_EQ(m.bindings(), defaultShortcutBindings());
    EXPECT_FALSE(stored().has_value());
    // Start clears the registrations once before making its own; a second unregistering would mean
    // that the refused set had got past validation.
    EXPECT_EQ(hotKeys.unregisterCount(), 1); // only the one of start
}

TEST_F(ShortcutManagerTest, ApplyRollsBackWhenANewCombinationIsHeldElsewhere)
{
    // Both passes share the fakes but make a new manager, so the second starts from the defaults
    // again.
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "while paused" : "while running");
        hotKeys.holdElsewhere(40, kCtrlAlt);
        hotKeys.holdElsewhere(4, kCtrlAlt);
        auto& m = makeManager();
        m.start();
        if (paused) {
            m.pause();
        }
        // Two of the changed places are refused at once. The message has to list both titles,
        // place 2 before place 6, so the attempt can't end at the first refusal.
        auto changed = withBinding(defaultShortcutBindings(), 2, ShortcutBinding{40, kCtrlAlt});
        changed[6] = ShortcutBinding{4, kCtrlAlt};
        const QString message = m.apply(changed);
        EXPECT_EQ(message,
                  foundation::localized("{0}的快捷键无法注册，可能被系统或其他应用占用。\n",
                                        {shortcutActionTitles()[2] + QChar(0x3001) + shortcutActionTitles()[6]})
                      + foundation::localized("原快捷键设置已保留。"));
        EXPECT_EQ(m.bindings(), defaultShortcutBindings());
        // Refusals met while trying the new set must not be left behind as unavailable actions of
        // the kept set.
        EXPECT_TRUE(m.unavailable().isEmpty());
        EXPECT_EQ(m.isPaused(), paused);
        // A successful apply ends a pause, but a rolled-back one returns to it: nothing stays
        // registered in the paused pass, and the nine defaults are back in the running one.
        EXPECT_EQ(hotKeys.registrations(), paused ? QList<Registration>{} : registrationsOf(defaultShortcutBindings()));
        EXPECT_FALSE(stored().has_value());
    }
}

TEST_F(ShortcutManagerTest, RollbackSaysWhenTheKeptSetIsNotFullyAvailableEither)
{
    auto& m = makeManager();
    m.start();
    // The manager registered this at its start. Trying the new set gives it up, so when the old
    // set is registered again, place 2 is refused and the rollback comes back one short.
    hotKeys.holdElsewhere(3, kCtrlAlt); // full-screen capture's combination taken since start
    hotKeys.holdElsewhere(40, kCtrlAlt);
    const QString message = m.apply(withBinding(defaultShortcutBindings(), 0, ShortcutBinding{40, kCtrlAlt}));
    EXPECT_TRUE(message.endsWith(foundation::localized("原设置已保留，但部分快捷键目前也不可用，请调整后再保存。")));
    EXPECT_EQ(m.unavailable(), QList<ShortcutAction>{ShortcutAction::fullScreenCapture});
}

TEST_F(ShortcutManagerTest, AnUnchangedUnavailableCombinationDoesNotStopASave)
{
    hotKeys.holdElsewhere(8, kCtrlAlt);
    auto& m = makeManager();
    m.start();
    // Place 3 was refused before and isn't changed here, so its second refusal doesn't count
    // against the save. The changed place 0 registers normally.
    const auto changed = withBinding(defaultShortcutBindings(), 0, ShortcutBinding{40, kCtrlAlt});
    EXPECT_EQ(m.apply(changed), QString());
    EXPECT_EQ(m.bindings(), changed);
    EXPECT_EQ(m.unavailable(), QList<ShortcutAction>{ShortcutAction::screenColorPicking});
    EXPECT_TRUE(stored().has_value());
}

TEST_F(ShortcutManagerTest, ResetForgetsTheStoredSetAndRegistersOnlyWhenStarted)
{
    // Nine nulls are a valid stored set with no shortcuts at all, so the defaults seen after the
    // reset come from the reset and not from a failed read.
    store(R"([null,null,null,null,null,null,null,null,null])");
    auto& m = makeManager();
    hotKeys.holdElsewhere(1, kCtrlAlt);
    m.resetToDefaults();
    EXPECT_FALSE(stored().has_value());
    EXPECT_EQ(m.bindings(), defaultShortcutBindings());
    // Ctrl+Alt+S is held elsewhere, but a manager that isn't started tries no registration and so
    // learns of no refusal.
    EXPECT_TRUE(m.unavailable().isEmpty());
    EXPECT_TRUE(hotKeys.registrations().isEmpty());

    m.start();
    m.pause();
    m.resetToDefaults();
    EXPECT_FALSE(m.isPaused());
    // The same reset on a started manager does register, ends the pause and records the refusal of
    // place 0.
    EXPECT_EQ(m.unavailable(), QList<ShortcutAction>{ShortcutAction::areaCapture});
}

TEST_F(ShortcutManagerTest, HeldKeyGuardEndsWhenTheKeyIsUpOrAfterFourSeconds)
{
    auto& m = makeManager();
    m.start();

    hotKeys.setKeyDown(1, true);
    // From here hot keys are ignored, so that the combination just recorded doesn't fire its
    // action while the key is still down.
    m.holdCapturedKey(1);
    EXPECT_TRUE(m.ignoresHotKeys());
    clock->advance(1.0);
    EXPECT_EQ(m.capturedKey(), std::optional<quint16>(1));
    hotKeys.setKeyDown(1, false);
    // The guard learns of the release by polling; 0.04 seconds must be enough for the next poll to
    // see the key up.
    clock->advance(0.04);
    EXPECT_FALSE(m.capturedKey().has_value());
    EXPECT_EQ(clock->pendingCount(), 0);

    // A key whose release is never seen: given up after 4 seconds.
    hotKeys.setKeyDown(40, true);
    m.holdCapturedKey(40);
    clock->advance(3.9);
    EXPECT_TRUE(m.capturedKey().has_value());
    // The total is now 4.05 seconds, past the limit of 4, with the key still reported down.
    clock->advance(0.15);
    EXPECT_FALSE(m.capturedKey().has_value());
    EXPECT_EQ(clock->pendingCount(), 0);

    // A key-up of another key does not end it; its own key-up does, at once.
    m.holdCapturedKey(40);
    m.releaseCapturedKey(1);
    EXPECT_TRUE(m.capturedKey().has_value());
    m.releaseCapturedKey(40);
    EXPECT_FALSE(m.ignoresHotKeys());
    EXPECT_EQ(clock->pendingCount(), 0);
}

// The guard polls on the clock it started on and stops there, even when the clock service is
// replaced meanwhile (as tests and the program's start-up do).
TEST_F(ShortcutManagerTest, HeldKeyGuardStopsOnTheClockItStartedOn)
{
    auto& m = makeManager();
    hotKeys.setKeyDown(40, true);
    // The manager was not started: the guard works without registrations.
    m.holdCapturedKey(40);
    ASSERT_EQ(clock->pendingCount(), 1);
    {
        auto other = std::make_shared<platform::FakeClock>(5000.0);
        platform::ScopedService<platform::Clock> replaced(other);
        // Released while the other clock is the current service. A cancel sent to the current
        // service would miss the poll, which would stay pending on the first clock.
        m.releaseCapturedKey(40);
        EXPECT_EQ(other->pendingCount(), 0);
    }
    EXPECT_EQ(clock->pendingCount(), 0) << "the poll went on after the guard ended";
    EXPECT_FALSE(m.ignoresHotKeys());
}
