#include "recording/media/AudioTimeline.h"

#include <algorithm>

namespace vq::recording {

AudioPlacement AudioTimeline::place(std::optional<int64_t> stampedStart, int frames)
{
    AudioPlacement placement;
    if (frames <= 0) {
        return placement;
    }
    if (stampedStart) {
        const int64_t drift = *stampedStart - m_end;
        // The first stamp places the track exactly; later ones only when it strayed.
        const int64_t allowed = m_stamped ? m_tolerance : 0;
        if (drift > allowed) {
            placement.silence = drift;
        } else if (drift < -allowed) {
            placement.skip = int(std::min<int64_t>(-drift, frames));
        }
        // A chunk wholly before the start sets nothing: the next one places the track.
        m_stamped = m_stamped || placement.skip < frames;
    }
    m_end += placement.silence + (frames - placement.skip);
    return placement;
}

} // namespace vq::recording
