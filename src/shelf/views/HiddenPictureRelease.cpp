/*
 * Moves the callback into a delayed task, which marks itself done before running it.
 */
#include "shelf/views/HiddenPictureRelease.h"

namespace vq::shelf {

void HiddenPictureRelease::hidden(std::function<void()> release)
{
    m_task.after(kKeepSeconds, [this, release = std::move(release)] {
        m_task.done();
        release();
    });
}

} // namespace vq::shelf
