#include "recording/media/MediaLibraries.h"

#include <QThreadPool>

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vq::recording {

void loadMediaLibrariesInBackground()
{
    static std::atomic_bool started{false};
    if (started.exchange(true)) {
        return;
    }
    // The first call into each library loads it; a recording that calls one meanwhile waits for
    // the same load rather than doing it twice.
    QThreadPool::globalInstance()->start([] {
        (void)avutil_version();
        (void)swresample_version();
        (void)swscale_version();
        (void)avcodec_version();
        (void)avformat_version();
    });
}

} // namespace vq::recording
