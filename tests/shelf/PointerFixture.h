/*
 * Gives shelf tests a controller whose platform services are fakes the test can steer. The
 * constructor hands each fake to a guard and lays out the screen and pointer; a test then stores
 * records, calls open() and works through m_controller. Records have to be written before open()
 * if the new controller is to find them, and status() needs a controller to exist.
 */
#pragma once

#include "StoreFixture.h"

#include "platform/FakeClipboard.h"
#include "platform/FakeGlobalInputMonitor.h"
#include "platform/FakeHaptics.h"
#include "platform/FakePointer.h"
#include "platform/FakeScreens.h"
#include "platform/FakeSoundOutput.h"
#include "platform/FakeWorkspace.h"
#include "platform/Preferences.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfStatusView.h"

namespace vq::shelf::test {

// A shelf on one 1440 x 900 screen with a 24 pt top panel, a pointer the test moves and fake
// time: the pointer tick runs only when the test advances the clock.
class PointerFixture : public StoreFixture {
protected:
    PointerFixture()
        : m_screens(std::make_shared<platform::FakeScreens>()), m_pointer(std::make_shared<platform::FakePointer>()),
          m_presses(std::make_shared<platform::FakeGlobalInputMonitor>()),
          m_clipboard(std::make_shared<platform::FakeClipboard>()), m_screensGuard(m_screens),
          m_pointerGuard(m_pointer), m_pressesGuard(m_presses), m_clipboardGuard(m_clipboard),
          m_workspaceGuard(std::make_shared<platform::FakeWorkspace>()),
          m_soundGuard(std::make_shared<platform::FakeSoundOutput>()),
          m_hapticsGuard(std::make_shared<platform::FakeHaptics>())
    {
        platform::ScreenInfo screen = platform::FakeScreens::display(1, QRectF(0, 0, 1440, 900), 1.0);
        // The height is 900 - 24 = 876 from y = 0, so the panel takes the strip from 876 to 900.
        screen.visibleFrame = QRectF(0, 0, 1440, 876);
        m_screens->setScreens({screen});
        m_pointer->moveTo({720, 300});
    }

    // Records oldest first (the store keeps them newest first).
    QList<FilmRecord> storeImages(int n)
    {
        QList<FilmRecord> records;
        for (int i = 0; i < n; ++i) {
            // With n = 3 the calls pass 100, 101 and 102, and prepending leaves 102 first, the
            // order writeIndex() needs.
            records.prepend(writeImageRecord(40, 30, 100 + i));
        }
        writeIndex(records);
        QList<FilmRecord> oldestFirst(records.crbegin(), records.crend());
        return oldestFirst;
    }

    shelf::FilmShelfController& open()
    {
        // A second call builds the new controller before the old one is destroyed, so reset
        // m_controller first if the two must not overlap.
        m_controller = std::make_unique<shelf::FilmShelfController>(folder(), m_preferences);
        return *m_controller;
    }

    QString status() const { return m_controller->view().statusPill()->stringValue(); }

    std::shared_ptr<platform::FakeScreens> m_screens;
    std::shared_ptr<platform::FakePointer> m_pointer;
    std::shared_ptr<platform::FakeGlobalInputMonitor> m_presses;
    std::shared_ptr<platform::FakeClipboard> m_clipboard;
    platform::ScopedService<platform::Screens> m_screensGuard;
    platform::ScopedService<platform::Pointer> m_pointerGuard;
    platform::ScopedService<platform::GlobalInputMonitor> m_pressesGuard;
    platform::ScopedService<platform::Clipboard> m_clipboardGuard;
    platform::ScopedService<platform::Workspace> m_workspaceGuard;
    platform::ScopedService<platform::SoundOutput> m_soundGuard;
    platform::ScopedService<platform::Haptics> m_hapticsGuard;
    platform::MemoryPreferences m_preferences;
    // Declared last so that it is destroyed first, while the preferences and the guarded services
    // still exist.
    std::unique_ptr<shelf::FilmShelfController> m_controller;
};

} // namespace vq::shelf::test
