#include "shelf/controller/ThumbnailPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace vq::shelf {
namespace {

QThreadPool* g_thumbnailPool = nullptr;

// Decodes still running when the application ends finish while it still exists.
void drainThumbnailPool()
{
    if (g_thumbnailPool) {
        g_thumbnailPool->clear();
        g_thumbnailPool->waitForDone();
    }
}

} // namespace

QThreadPool& thumbnailPool()
{
    if (!g_thumbnailPool) {
        g_thumbnailPool = new QThreadPool(qApp);
        g_thumbnailPool->setThreadPriority(QThread::LowPriority);
        g_thumbnailPool->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        qAddPostRoutine(&drainThumbnailPool);
    }
    return *g_thumbnailPool;
}

} // namespace vq::shelf
