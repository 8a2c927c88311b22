#pragma once

#include "platform/FakeClock.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeSoundOutput.h"
#include "platform/Preferences.h"

#include <QPointF>
#include <gtest/gtest.h>

#include <memory>

class QWidget;

namespace vq::test {

// Fake time, in-memory preferences, silent sound and haptics, and a count of adjust sounds for every toolbar test.
class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Clock> clockGuard{clock};
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    platform::ScopedService<platform::SoundOutput> soundGuard{std::make_shared<platform::FakeSoundOutput>()};
    platform::ScopedService<platform::Haptics> hapticsGuard{std::make_shared<platform::FakeHaptics>()};
    // Feedback plays requested since the test began (the toolbar's only one is "adjust").
    int adjustSounds() const;

private:
    quint64 m_feedbackBase = 0;
};

// Mouse events delivered straight to a widget, at points in its coordinates.
void mousePress(QWidget& widget, QPointF point, Qt::MouseButton button = Qt::LeftButton);
void mouseMove(QWidget& widget, QPointF point, Qt::MouseButtons buttons = Qt::LeftButton);
void mouseRelease(QWidget& widget, QPointF point, Qt::MouseButton button = Qt::LeftButton);
void mouseEnter(QWidget& widget, QPointF point);
void mouseLeave(QWidget& widget);

} // namespace vq::test
