#pragma once

#include <functional>

class QThreadPool;

namespace vq::foundation::png {

// Runs task(i) for every i in [0, count) on the pool (the global one when none is given) and
// returns when all are done. The calling thread takes tasks too, so this finishes even when every
// pool thread is busy or is itself waiting in here. task must not throw.
void parallelFor(int count, const std::function<void(int)>& task, QThreadPool* pool = nullptr);

} // namespace vq::foundation::png
