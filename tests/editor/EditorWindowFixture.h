#pragma once

// A real editor window on the offscreen platform over the platform's fakes (one screen the size
// of Qt's, no compositor, preferences in memory, a recogniser that answers what it is told),
// opened on a given picture; what it leaves behind (pool work, the motion cache, pasteboard items)
// is cleared after each test. A test that counts its preference writes names its own kind of
// memory preferences.
#include "editor/window/Editor.h"
#include "editor/window/MotionImageCache.h"
#include "editor/window/PreviewSurface.h"
#include "foundation/Pasteboard.h"
#include "platform/Compositing.h"
#include "platform/DesktopAppearance.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/FakeTextRecognizer.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace vq::editor::test {

template <class MemoryPreferencesKind = platform::MemoryPreferences>
struct BasicEditorWindowFixture : ::testing::Test {
    std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();
    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::FakeCompositing> compositing = std::make_shared<platform::FakeCompositing>();
    std::shared_ptr<MemoryPreferencesKind> preferences = std::make_shared<MemoryPreferencesKind>();
    std::shared_ptr<platform::FakeDesktopAppearance> appearance = std::make_shared<platform::FakeDesktopAppearance>();
    std::shared_ptr<platform::FakeTextRecognizer> recognizer = std::make_shared<platform::FakeTextRecognizer>();
    platform::ScopedService<platform::Screens> screensGuard{screens};
    platform::ScopedService<platform::Clipboard> clipboardGuard{clipboard};
    platform::ScopedService<platform::Clock> clockGuard{clock};
    platform::ScopedService<platform::Compositing> compositingGuard{compositing};
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    platform::ScopedService<platform::DesktopAppearance> appearanceGuard{appearance};
    platform::ScopedService<platform::TextRecognizer> recognizerGuard{recognizer};
    std::unique_ptr<Editor> editor;

    // The fake screen is where the offscreen platform's screen is, so both agree.
    void SetUp() override { useOnePlainScreen(); }

    void useOnePlainScreen()
    {
        const QRect qt = QGuiApplication::primaryScreen()->geometry();
        screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, qt.width(), qt.height()))});
        compositing->setRunning(false);
    }

    // Opens the fixture's editor on picture, on one plain screen; change adjusts the options.
    void openEditor(const QImage& picture, const std::function<void(EditorOpenOptions&)>& change = {})
    {
        useOnePlainScreen();
        editor = makeEditor(picture, change);
    }

    // An editor of the test's own, on the fakes as they stand (for a test that opens several, or
    // changes the screens or the compositor first).
    static std::unique_ptr<Editor> makeEditor(const QImage& picture,
                                              const std::function<void(EditorOpenOptions&)>& change = {})
    {
        EditorOpenOptions options;
        options.image = picture;
        if (change) {
            change(options);
        }
        return std::make_unique<Editor>(options);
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
        foundation::restorePasteboardItems({});
    }
};

using EditorWindowFixture = BasicEditorWindowFixture<>;

} // namespace vq::editor::test
