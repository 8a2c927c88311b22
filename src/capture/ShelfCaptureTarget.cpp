/*
 * Passes the capture side's shelf calls on to the film shelf controller, holding no state of its
 * own, so each answer is the controller's at that moment.
 */
#include "capture/ShelfCaptureTarget.h"

#include "shelf/controller/CaptureArrival.h"
#include "shelf/controller/FilmShelfController.h"

namespace vq::capture {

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
    // The pause is lifted first, then a pointer tick is asked for with a delay of 0.08.
    m_controller.setPaused(false);
    m_controller.schedulePointerTick(0.08);
}

void ShelfCaptureTarget::acceptCapture(const QImage& image, const std::optional<QByteArray>& png, bool quiet,
                                       std::function<void(const shelf::CaptureArrivalOutcome&)> done)
{
    // The arrival object is fetched from the controller for each capture, and done is moved on to
    // it, not called here.
    m_controller.captureArrival().acceptCapture(image, png, quiet, std::move(done));
}

void ShelfCaptureTarget::quietForIsland()
{
    m_controller.collapseQuietly();
}

} // namespace vq::capture
