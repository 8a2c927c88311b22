/*
 * Declares the painters for the timed setup, recording setup and countdown, which only read their
 * state.
 */
#pragma once

#include "island/IslandDrawContext.h"

namespace vq::island {

void drawTimedSetup(IslandDrawContext& c, const TimedSetupState& s);
void drawRecordingSetup(IslandDrawContext& c, const RecordingSetupState& s);
void drawCountdown(IslandDrawContext& c, const CountdownState& s);

} // namespace vq::island
