/*
 * Base class of the shortcut tests, holding the fakes a manager works on. The manager reads its
 * stored bindings when it is constructed, so a test that needs particular stored data calls store
 * before makeManager.
 */
#pragma once

#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "app/shortcuts/ShortcutStorage.h"
#include "foundation/Localized.h"
#include "platform/FakeClock.h"
#include "platform/FakeHotKeys.h"
#include "platform/KeyCodes.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <memory>

namespace vq::app::test {

constexpr quint32 kCtrlAlt = platform::keymod::control | platform::keymod::option;

// Preferences, hot keys and time in memory, and a manager made on them on demand.
class ShortcutFixture : public ::testing::Test {
protected:
    // The manager works on the preferences and hot keys below, so it goes first.
    ~ShortcutFixture() override { manager.reset(); }

    ShortcutManager& makeManager()
    {
        // A second call destroys the earlier manager, and references to it become invalid.
        manager = std::make_unique<ShortcutManager>(preferences, hotKeys);
        return *manager;
    }
    void store(const QByteArray& json) { preferences.setValue(kShortcutsPreferenceKey, json); }
    std::optional<QByteArray> stored() const { return preferences.dataValue(kShortcutsPreferenceKey); }

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    // Installs the fake clock before a test can make a manager, so the manager's polling runs on
    // it.
    platform::ScopedService<platform::Clock> clockGuard{clock};
    platform::MemoryPreferences preferences;
    platform::FakeHotKeys hotKeys;
    std::unique_ptr<ShortcutManager> manager;
};

} // namespace vq::app::test
