#pragma once

#include "recording/ui/RecordingFrameRaster.h"
#include "recording/ui/RecordingFrameStyle.h"

#include <QWidget>

#include <optional>

namespace vq::recording {

// Draws the border of the recorded area: still while set up or saving, turning while live,
// dashed while paused. The angle is set by its owner's timer, so a hidden border costs nothing.
class RecordingFrameView : public QWidget {
    Q_OBJECT
public:
    explicit RecordingFrameView(bool fullScreen, QWidget* parent = nullptr);

    void setState(bool recording, bool paused);
    void setFullScreen(bool fullScreen);
    bool recording() const { return m_recording; }
    bool paused() const { return m_paused; }
    bool fullScreen() const { return m_fullScreen; }
    // The gradient's turn, in degrees.
    void setAngle(double degrees);
    // The style drawn last (kept when the view became too small for a ring).
    const std::optional<RecordingFrameStyle>& style() const { return m_style; }
    void refreshStyle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_recording = false;
    bool m_paused = false;
    bool m_fullScreen;
    double m_angle = 0;
    std::optional<RecordingFrameStyle> m_style;
    std::optional<RecordingFrameRaster> m_raster; // made at the next paint after any change
};

} // namespace vq::recording
