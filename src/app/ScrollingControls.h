#pragma once

#include "app/ShellSettings.h"

#include <QImage>
#include <QObject>
#include <QRectF>

#include <memory>
#include <optional>

namespace vq::capture {
class CaptureController;
struct CapturedScreen;
} // namespace vq::capture

namespace vq::scroll {
class CaptureSession;
class ScrollCaptureHUDController;
} // namespace vq::scroll

namespace vq::app {

class ShellPeers;

// The scrolling capture in the shell: it runs the session for a region the overlay hands over,
// routes the island's and the keys' requests to it (stop, cancel, pause, the automatic speed),
// follows display changes and sleep, and delivers the long image like any capture. The speed
// is kept in the preferences.
class ScrollingControls final : public QObject {
    Q_OBJECT
public:
    // Reads the stored speed. peers: where the toasts and the island are; none, no toasts.
    explicit ScrollingControls(ShellPeers* peers = nullptr);
    ~ScrollingControls() override;

    ScrollAutoSpeed speed() const { return m_speed; }
    // Stores the speed and announces it.
    void setSpeed(ScrollAutoSpeed speed);
    // Back to the default speed after the preferences were reset (nothing stored, nothing said).
    void forgetSpeed();

    // Starts a session for rect (points, top-down on entry's display) seeded with firstFrame; the
    // capture operation stays busy until the session delivers or is cancelled.
    // windowShadow: for a picked window, its long image is styled like a window capture.
    void start(capture::CaptureController& controller, const capture::CapturedScreen& entry, const QRectF& rect,
               const QImage& firstFrame, std::optional<bool> windowShadow = std::nullopt);
    bool hasSession() const;

    void requestStop();
    void requestCancel();
    void requestPauseToggle();

Q_SIGNALS:
    void stopRequested();
    void cancelRequested();
    void pauseToggleRequested();
    void speedChanged(ScrollAutoSpeed speed);

private:
    class Host;
    void followDisplays();
    void stopForScreenChange();

    ShellPeers* m_peers;
    ScrollAutoSpeed m_speed;
    std::unique_ptr<Host> m_host;
    bool m_followsDisplays = false;
};

} // namespace vq::app
