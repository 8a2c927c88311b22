#pragma once

#include "skin/toolbar/ToolButtonDescriptors.h"

namespace vq::test {

// Buttons a unit above the toolbar would describe (shapes, a mask, a note, inspection tools),
// added for the toolbar's tests and gallery: "arrow", "rect", "pen", "mosaic", "note", "picker",
// "text" and "ruler".
const skin::ToolButtonDescriptors& sampleToolButtons();
// Adds them to the toolbar (once is enough).
void addSampleToolButtons();

} // namespace vq::test
