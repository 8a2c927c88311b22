#pragma once

// A real editor window on the offscreen platform over the platform's fakes (one screen the size
// of Qt's, no compositor, preferences in memory), opened on a given picture; what it leaves
// behind (pool work, the motion cache, pasteboard items) is cleared after each test.
#include "editor/window/Editor.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewSurface.h"
#include "foundation/Pasteboard.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>

#include <memory>

namespace vq::editor::test {

struct EditorWindowFixture : ::testing::Test {
    std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();
    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::FakeCompositing> compositing = std::make_shared<platform::FakeCompositing>();
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    std::shared_ptr<platform::FakeDesktopAppearance> appearance = std::make_shared<platform::FakeDesktopAppearance>();
    platform::ScopedService<platform::Screens> screensGuard{screens};
    platform::ScopedService<platform::Clipboard> clipboardGuard{clipboard};
    platform::ScopedService<platform::Clock> clockGuard{clock};
    platform::ScopedService<platform::Compositing> compositingGuard{compositing};
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    platform::ScopedService<platform::DesktopAppearance> appearanceGuard{appearance};
    std::unique_ptr<Editor> editor;

    // Opens the editor on picture.
    void openEditor(const QImage& picture)
    {
        const QRect qt = QGuiApplication::primaryScreen()->geometry();
        screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, qt.width(), qt.height()))});
        compositing->setRunning(false);
        EditorOpenOptions options;
        options.image = picture;
        editor = std::make_unique<Editor>(options);
    }

    // A plain 640x400 picture of one colour.
    static QImage plainPicture()
    {
        QImage picture(640, 400, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(40, 120, 90));
        return picture;
    }

    void TearDown() override
    {
        editor.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        MotionImageCache::shared().purge();
        restorePasteboardItems({});
    }
};

} // namespace vq::editor::test
