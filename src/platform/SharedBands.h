#pragma once

#include <functional>

class QThreadPool;

namespace vq::platform {

// How helpers join a banded job: only threads free now (a queued helper would come after the
// job is done), or queued on a pool of the job's own.
enum class BandHelpers { freeThreadsOnly, queued };

// Runs work(0) … work(count - 1), the calling thread together with up to `helpers` threads of
// `pool`. The caller takes bands too and waits only for those a helper has begun, so the job
// finishes even when the pool has no free thread (a caller on the pool itself, a machine of one
// core) or a helper is not scheduled for a while; a helper that starts after the job is done
// finds no band left and touches nothing.
void runSharedBands(int count, const std::function<void(int band)>& work, QThreadPool& pool, int helpers,
                    BandHelpers how);

} // namespace vq::platform
