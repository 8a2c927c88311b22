#pragma once

#include <functional>

namespace vq::png {

// Runs task(i) for every i in [0, count) on the global thread pool and returns when all are done.
// The calling thread takes tasks too, so this finishes even when every pool thread is busy or is
// itself waiting in here. task must not throw.
void parallelFor(int count, const std::function<void(int)>& task);

} // namespace vq::png
