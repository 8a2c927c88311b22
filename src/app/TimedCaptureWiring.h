#pragma once

#include "capture/timed/TimedCapture.h"

#include <memory>

namespace vq::capture {
class CaptureController;
class CaptureHost;
} // namespace vq::capture

namespace vq::app {

class ShellPeers;

// The timed capture inside the shell: the flow over the capture controller, with the island the
// shell has (its timed set-up and countdown states) and the desktop's Esc key and compositor.
class TimedCaptureWiring final : public capture::TimedCaptureIsland {
public:
    TimedCaptureWiring(ShellPeers& peers, capture::CaptureController& controller, capture::CaptureHost& host);
    ~TimedCaptureWiring() override;

    capture::TimedCapture& timed() { return *m_timed; }

    // TimedCaptureIsland.
    void setTimedSetup(const std::optional<capture::TimedSetupInfo>& setup, bool animated) override;
    void setCountdown(const std::optional<capture::TimedCountdownInfo>& countdown, bool animated) override;
    bool hasTimedSetup() const override;
    bool hasCountdown() const override;
    void dismissCapturedActions() override;
    void showToast(const QString& text, const QString& symbol, const platform::ScreenRef& screen) override;

private:
    ShellPeers& m_peers;
    std::unique_ptr<capture::TimedCapture> m_timed;
};

} // namespace vq::app
