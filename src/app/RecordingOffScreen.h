#pragma once

#include "platform/ScreenInfo.h"
#include "recording/RecordingPhase.h"

#include <QList>
#include <QRectF>

namespace vq::app {

// Where the program's windows go while a recording films the screen. A grab of the screen cannot
// leave a window out, so they keep off the recorded picture: the island moves to a display that is
// not recorded, or, with none, hides while it would stand in the recorded area (always in a
// full-screen recording), and the shelf hides; the tray icon carries the recording meanwhile.
struct RecordingOffScreen {
    bool hideIsland = false;
    bool hideShelf = false;
    platform::ScreenRef islandScreen; // where the island shows the recording when it shows

    // captured: the recorded area in global y-up points, on the recorded screen.
    static RecordingOffScreen decide(recording::RecordingPhase phase, bool fullScreen, const QRectF& captured,
                                     const platform::ScreenRef& recorded, const QList<platform::ScreenRef>& screens);
    // Where the island can stand on a screen, grown to its widest and tallest (y-up).
    static QRectF islandReach(const QRectF& screenFrame);
};

} // namespace vq::app
