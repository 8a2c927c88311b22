#include "recording/ui/RecordingFrameView.h"

#include "skin/Motion.h"

#include <QPaintEvent>
#include <QPainter>

namespace vq::recording {

RecordingFrameView::RecordingFrameView(bool fullScreen, QWidget* parent) : QWidget(parent), m_fullScreen(fullScreen)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshStyle();
}

void RecordingFrameView::setState(bool recording, bool paused)
{
    if (m_recording != recording || m_paused != paused) {
        m_recording = recording;
        m_paused = paused;
        refreshStyle();
    }
}

void RecordingFrameView::setFullScreen(bool fullScreen)
{
    if (m_fullScreen != fullScreen) {
        m_fullScreen = fullScreen;
        refreshStyle();
    }
}

void RecordingFrameView::setAngle(double degrees)
{
    m_angle = degrees;
    // A turn changes the ring alone: the window's inside (a whole screen when it records one) is
    // neither drawn nor sent again.
    if (m_raster) {
        update(m_raster->region());
    } else {
        update();
    }
}

void RecordingFrameView::refreshStyle()
{
    if (auto style = RecordingFrameStyle::make(size(), m_fullScreen, m_recording, m_paused, skin::reducedMotion())) {
        m_style = style;
    }
    m_raster.reset();
    update();
}

void RecordingFrameView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshStyle();
}

void RecordingFrameView::paintEvent(QPaintEvent* event)
{
    if (!m_style) {
        return;
    }
    // A move to a screen of another scale draws the border anew at that scale.
    const double ratio = devicePixelRatioF();
    if (!m_raster || m_raster->pixelRatio() != ratio) {
        m_raster.emplace(*m_style, size(), ratio, m_fullScreen ? 0.0 : kRecordingBorderMargin);
    }
    m_raster->turnTo(m_angle);
    QPainter painter(this);
    m_raster->paint(painter, event->region());
}

} // namespace vq::recording
