#pragma once

#include "platform/Clock.h"
#include "skin/FloatingWindow.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <optional>

namespace vq::app {

// The small dark panel that confirms a capture in one line when the island does not: below the
// captured area (or the pointer), never taking focus or clicks, fading out by itself. One panel
// at most; a new text replaces the one on screen. Main thread.
class CaptureToast {
public:
    CaptureToast() = default;
    ~CaptureToast();
    CaptureToast(const CaptureToast&) = delete;
    CaptureToast& operator=(const CaptureToast&) = delete;

    // anchor: the captured area in the global y-up space; none places the toast at the pointer.
    void show(const QString& text, const std::optional<QRectF>& anchor, double duration);
    void hide();

    skin::FloatingWindow* panel() const { return m_panel; }

private:
    void closePanel();

    QPointer<skin::FloatingWindow> m_panel;
    platform::Clock::TaskId m_dismiss = 0;
    platform::Clock::TaskId m_fadeEnd = 0;
};

} // namespace vq::app
