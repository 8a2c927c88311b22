#pragma once

#include "platform/FrameTicker.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace vq::skin {
class FloatingWindow;
} // namespace vq::skin

namespace vq::recording {

class RecordingFrameView;
class RegionRecorder;

// The click-through window around the recorded area that holds the frame view, following its
// session's geometry and phase. X11 cannot leave a window out of the recorded picture, so the
// window is shaped to the band outside the area: nothing of it is ever inside the frames. A
// full-screen session's border would lie on the recorded display itself: it marks the display
// while the session is set up and goes when the recording begins. Main thread.
class RecordingBorderWindow final : public QObject {
    Q_OBJECT
public:
    explicit RecordingBorderWindow(RegionRecorder& recorder, QObject* parent = nullptr);
    ~RecordingBorderWindow() override;

    void show();
    void hide();
    bool isVisible() const;
    skin::FloatingWindow* window() const { return m_window.get(); }
    RecordingFrameView* view() const;

private:
    void follow();
    void place();
    void spin(bool on);

    RegionRecorder& m_recorder;
    std::unique_ptr<skin::FloatingWindow> m_window;
    QPointer<RecordingFrameView> m_view;
    bool m_wanted = false;
    platform::FrameTicker::Subscription m_spin;
    double m_spinStartedAt = 0;
};

} // namespace vq::recording
