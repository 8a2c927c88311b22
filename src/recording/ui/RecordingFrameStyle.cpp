/*
 * Works out every measure and opacity of the border from the window's size and the session's
 * state, and hands back a whole style or nothing.
 */
#include "recording/ui/RecordingFrameStyle.h"

#include <algorithm>

namespace vq::recording {

std::optional<RecordingFrameStyle> RecordingFrameStyle::make(QSizeF windowSize, bool fullScreen, bool recording,
                                                             bool paused, bool reduceMotion)
{
    RecordingFrameStyle style;
    const bool live = recording && !paused;
    if (fullScreen) {
        style.strokeWidth = live ? 2.8 : 2.2;
        style.inset = style.strokeWidth / 2 + 1;
    } else {
        style.strokeWidth = live ? 2.4 : 2.0;
        // The ring's inner edge lies half a point outside the recorded area.
        style.inset = std::max(kRecordingBorderMargin - 0.5 - style.strokeWidth / 2, 2.0);
    }
    const QRectF ring =
        QRectF(QPointF(0, 0), windowSize).adjusted(style.inset, style.inset, -style.inset, -style.inset);
    // Live around a region the inset is 6 - 0.5 - 1.2 = 4.3, so the window must be over 12.6
    // points each way.
    if (!(ring.width() > 4 && ring.height() > 4)) {
        return std::nullopt;
    }
    style.ringRect = ring;
    // A tenth of the shorter side up to the cap: around a region, 20 points give 2 and 35 or more
    // give 3.5.
    style.cornerRadius = std::min({ring.width() / 10, ring.height() / 10, fullScreen ? 10.5 : 3.5});
    style.dashed = paused;
    style.contrastAlpha = live ? 0.32 : paused ? 0.24 : 0.26;
    style.ringOpacity = live ? 1.0 : paused ? 0.78 : 0.95;
    style.spins = live && !reduceMotion;
    return style;
}

} // namespace vq::recording
