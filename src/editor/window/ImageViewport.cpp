#include "editor/window/ImageViewport.h"

#include "editor/canvas/ImageCanvas.h"
#include "editor/window/MotionImageCache.h"
#include "foundation/Weakly.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace vq::editor {

ImageViewport::ImageViewport(ImageCanvas* canvas, QWidget* parent) : skin::FlippedView(parent), m_canvas(canvas)
{
    m_canvas->setParent(this);
    m_canvas->show();
    // The viewport owns the canvas: the answer is asked only while both live.
    m_canvas->setPanAllowed([this] { return m_geometry.canPan(); });
    connect(m_canvas, &ImageCanvas::panned, this, &ImageViewport::panBy);
    connect(m_canvas, &ImageCanvas::presentationBaseCleared, this, &ImageViewport::prewarmReduction);
    resetToImage();
}

double ImageViewport::backingScale() const
{
    if (const QWindow* w = window() ? window()->windowHandle() : nullptr) {
        return w->devicePixelRatio();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return screen->devicePixelRatio();
    }
    return 1;
}

void ImageViewport::resetToImage()
{
    prewarmReduction();
    if (m_geometry.resetToImage(m_canvas->image().size())) {
        fitToWindow();
    }
}

void ImageViewport::prewarmReduction()
{
    // Under a presentation base the image is not drawn (a stand-in still decoding, say): its
    // reduction waits until the image shows.
    if (m_canvas->presentationBase()) {
        return;
    }
    const QImage image = m_canvas->image();
    if (MotionImageCache::shared().contains(image)) {
        m_canvas->setReduction(MotionImageCache::shared().lookup(image));
        return;
    }
    const auto prewarm = vq::foundation::weakly(*m_canvas, [image](ImageCanvas& canvas) {
        if (canvas.image().cacheKey() != image.cacheKey()) {
            return; // replaced before its frame: the newer image has its own turn
        }
        MotionImageCache::shared().prewarm(image, vq::foundation::weakly(canvas, [image](ImageCanvas& shown) {
                                               if (shown.image().cacheKey() == image.cacheKey()) {
                                                   shown.setReduction(MotionImageCache::shared().lookup(image));
                                               }
                                           }));
    });
    // An edit's frame is drawn from the full image anyway; a reduction made beside it would
    // only slow that frame down.
    if (m_canvas->isVisible()) {
        m_canvas->afterNextFrame(prewarm);
    } else {
        prewarm();
    }
}

void ImageViewport::fitToWindow()
{
    m_geometry.setBackingScale(backingScale());
    m_geometry.setViewSize(QSizeF(std::max(width(), 1), std::max(height(), 1)));
    const bool changed = m_geometry.fitToWindow();
    apply();
    if (changed) {
        Q_EMIT zoomed(m_geometry.magnification());
    }
}

void ImageViewport::setZoom(double magnification, std::optional<QPointF> imagePoint, bool report)
{
    m_geometry.setZoom(magnification, imagePoint);
    apply();
    if (report) {
        Q_EMIT zoomed(m_geometry.magnification());
    }
}

void ImageViewport::panBy(double dx, double dy)
{
    m_geometry.panBy(dx, dy);
    apply();
}

void ImageViewport::apply()
{
    m_canvas->setGeometry(rect());
    m_canvas->setImageRect(m_geometry.imageRectInView());
    m_canvas->refreshCursor();
}

void ImageViewport::resizeEvent(QResizeEvent* event)
{
    skin::FlippedView::resizeEvent(event);
    m_geometry.setViewSize(QSizeF(std::max(width(), 1), std::max(height(), 1)));
    if (m_geometry.followsFit()) {
        fitToWindow();
    } else {
        // The zoom stays; the position is kept inside the image.
        m_geometry.panBy(0, 0);
        apply();
    }
}

void ImageViewport::wheelEvent(QWheelEvent* event)
{
    // The coasting after a flick on a touchpad zooms nothing.
    if (event->phase() == Qt::ScrollMomentum) {
        event->accept();
        return;
    }
    const bool precise = !event->pixelDelta().isNull();
    double dy = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    if (std::abs(dy) <= 0.0001) {
        event->ignore();
        return;
    }
    if (event->inverted()) {
        dy = -dy;
    }
    const QPointF inView = event->position();
    std::optional<QPointF> point;
    if (m_geometry.imageRectInView().contains(inView)) {
        point = m_geometry.imagePointAt(inView);
    }
    setZoom(m_geometry.magnification() * wheelZoomFactor(dy, precise), point, true);
    event->accept();
}

} // namespace vq::editor
