#pragma once

#include "island/IslandDrawContext.h"

namespace vq::island {

enum class RecordingForm : quint8 { floating, compactNotch, expandedNotch };
RecordingForm recordingForm(const IslandDrawContext& c, const RecordingState& s);
// The status dot's colour: blue while saving, amber while paused, else the alert red.
QColor recordingDotColor(const RecordingState& s);

void drawRecording(IslandDrawContext& c, const RecordingState& s);

} // namespace vq::island
