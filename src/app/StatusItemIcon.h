#pragma once

#include <QImage>

namespace vq::app {

// What the tray icon says of a recording: none runs, one is filmed, or it is paused.
enum class StatusRecordingMark { none, recording, paused };

// The tray icon at the given pixel size: the status logo in black for light panels or white for
// dark ones, with the accent dot in its top right corner while an update is available, and a red
// (recording) or amber (paused) dot in its bottom right corner while a recording runs.
QImage statusItemIcon(int size, bool darkPanel, bool badge, StatusRecordingMark recording = StatusRecordingMark::none);

} // namespace vq::app
