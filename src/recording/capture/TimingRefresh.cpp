/*
 * Picks which chunks ask for timing; until answered() resets the count, a due ask repeats on each
 * chunk.
 */
#include "recording/capture/TimingRefresh.h"

#include <cmath>

namespace vq::recording {

bool TimingRefresh::shouldAsk(bool waited, std::optional<double> sincePrevious)
{
    const bool irregular =
        !waited || !sincePrevious || *sincePrevious > 1.5 * m_chunk || *sincePrevious < 0.5 * m_chunk;
    // Short-circuiting counts steady chunks only: nine pass, the tenth asks.
    if (irregular || m_unsettled > 0 || ++m_sinceAsk >= kSteadyEvery) {
        if (m_unsettled > 0) {
            --m_unsettled;
        }
        return true;
    }
    return false;
}

void TimingRefresh::answered(std::optional<double> moved)
{
    m_sinceAsk = 0;
    // A missing answer unsettles like a moved one.
    if (!moved || std::abs(*moved) > kMoved) {
        m_unsettled = kUnsettledChunks;
    }
}

} // namespace vq::recording
