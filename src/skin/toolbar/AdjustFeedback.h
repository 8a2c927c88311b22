#pragma once

#include <functional>

namespace vq {

// The "adjustment" feedback of the toolbar: a slider snapping to a detent or reset by a double
// click. The program routes it to its feedback sounds; with no handler installed it is silent.
void playAdjustFeedback();
// Installs the handler (nullptr removes it). Main thread.
void setAdjustFeedbackHandler(std::function<void()> handler);

} // namespace vq
