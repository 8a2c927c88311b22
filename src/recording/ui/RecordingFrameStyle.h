#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace vq::recording {

// How the border around the recorded area looks for one state: a thin dark line under a ring of
// the brand gradient, turning while live, dashed while paused.
struct RecordingFrameStyle {
    double strokeWidth = 0; // the ring's
    double inset = 0; // from the window's edge to the ring's centre line
    QRectF ringRect; // the ring's centre line, in the window
    double cornerRadius = 0;
    bool dashed = false; // 8 on, 6 off
    double contrastAlpha = 0;
    double ringOpacity = 0;
    bool spins = false; // one turn in 5 s

    // Nothing when the window is too small to hold a ring (the view keeps what it showed).
    static std::optional<RecordingFrameStyle> make(QSizeF windowSize, bool fullScreen, bool recording, bool paused,
                                                   bool reduceMotion);
};

inline constexpr double kRecordingBorderMargin = 6.0; // the window around a region, per side
inline constexpr double kRecordingFrameTurnSeconds = 5.0;

} // namespace vq::recording
