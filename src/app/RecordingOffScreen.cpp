/*
 * Decides from the recording's phase and area which windows leave the picture. Outside the filming
 * phases nothing hides and the island stays on the recorded screen. While filming, another display
 * is looked for first; only without one is the recorded area tested against the island's reach.
 */
#include "app/RecordingOffScreen.h"

#include <algorithm>

namespace vq::app {

namespace {

// The island's widest and tallest (its expanded recording controls and a toast), with room to spare.
constexpr double kIslandReachWidth = 640;
constexpr double kIslandReachHeight = 180;

bool films(recording::RecordingPhase phase)
{
    switch (phase) {
    case recording::RecordingPhase::starting:
    case recording::RecordingPhase::recording:
    case recording::RecordingPhase::pausing:
    case recording::RecordingPhase::paused: // still off: the resume films at once
    case recording::RecordingPhase::resuming:
        return true;
    default:
        return false;
    }
}

} // namespace

QRectF RecordingOffScreen::islandReach(const QRectF& screenFrame)
{
    const double width = std::min(kIslandReachWidth, screenFrame.width());
    const double height = std::min(kIslandReachHeight, screenFrame.height());
    // With y up, bottom() (y + height) is the screen's upper edge, so the reach hangs from there:
    // a 1440 x 900 frame at the origin gives x 400, y 720.
    return QRectF(screenFrame.center().x() - width / 2, screenFrame.bottom() - height, width, height);
}

RecordingOffScreen RecordingOffScreen::decide(recording::RecordingPhase phase, bool fullScreen, const QRectF& captured,
                                              const platform::ScreenRef& recorded,
                                              const QList<platform::ScreenRef>& screens)
{
    RecordingOffScreen placement;
    placement.islandScreen = recorded;
    if (!films(phase)) {
        return placement;
    }
    placement.hideShelf = true;
    // The first other display in list order wins. A null recorded screen matches none, so the
    // island hides below.
    for (const platform::ScreenRef& screen : screens) {
        if (screen && recorded && screen->displayNumber != recorded->displayNumber) {
            placement.islandScreen = screen;
            return placement;
        }
    }
    const QRectF reach = recorded ? islandReach(recorded->frame) : QRectF();
    placement.hideIsland = fullScreen || !recorded || captured.intersects(reach);
    return placement;
}

} // namespace vq::app
