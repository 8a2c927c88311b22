#include "capture/ShelfCaptureTarget.h"

#include "shelf/controller/FilmShelfController.h"

namespace vq {

bool ShelfCaptureTarget::isShelfEnabled() const
{
    return m_controller.isShelfEnabled();
}

bool ShelfCaptureTarget::isWindowVisible() const
{
    return m_controller.isWindowVisible();
}

void ShelfCaptureTarget::suspend()
{
    m_controller.suspend();
}

void ShelfCaptureTarget::endSuspension()
{
    m_controller.endSuspension();
}

bool ShelfCaptureTarget::isPaused() const
{
    return m_controller.isPaused();
}

void ShelfCaptureTarget::unpause()
{
    m_controller.setPaused(false);
    m_controller.schedulePointerTick(0.08);
}

FilmStore& ShelfCaptureTarget::store()
{
    return m_controller.store();
}

void ShelfCaptureTarget::showNewCard(const QUuid& id, const QImage& thumbnail)
{
    m_controller.showNewCard(id, thumbnail);
}

void ShelfCaptureTarget::reveal(double seconds)
{
    m_controller.reveal(seconds);
}

void ShelfCaptureTarget::showStatus(const QString& text, double seconds)
{
    m_controller.showStatus(text, seconds);
}

void ShelfCaptureTarget::playArrival(const QUuid& id)
{
    m_controller.playCaptureArrival(id);
}

void ShelfCaptureTarget::quietForIsland()
{
    m_controller.collapseQuietly();
}

} // namespace vq
